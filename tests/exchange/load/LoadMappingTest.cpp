#include "exchange/load/LoadMapping.h"

#include "support/Assertions.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <QFile>

#include <set>

using exchange::LoadMapping;

TEST(LoadMapping, TakesFileDeleteKeyAndLabelByNameAndTheColumnsInTheOrderWritten)
{
    // Keys deliberately out of alphabetical order, and FILE, CHAVEDEL and INFIMPORT not in the
    // first three places: a column must never be taken for one of them, nor they for a column.
    const auto mapping = LoadMapping::parse(R"({"VERSAO":"1.2.3.4","CONF":[
        {"ZETA":[{"Z_COL":"ZK","INFIMPORT":"Pre#231;os","FILE":"ZETA_FILE","A_COL":"AK","CHAVEDEL":"CD"}]},
        {"ALFA":[{"FILE":"ALFA","CHAVEDEL":"X","INFIMPORT":"A"}]}]})");
    ASSERT_OK(mapping);
    EXPECT_EQ(mapping->version, "1.2.3.4");
    ASSERT_EQ(mapping->tables.size(), 2u);
    const auto& zeta = mapping->tables[0];
    EXPECT_EQ(zeta.table, "ZETA");
    EXPECT_EQ(zeta.file, "ZETA_FILE");
    EXPECT_EQ(zeta.deleteKey, "CD");
    EXPECT_EQ(zeta.label, "Pre#231;os");
    ASSERT_EQ(zeta.columns.size(), 2u);
    EXPECT_EQ(zeta.columns[0], std::make_pair(QString("Z_COL"), QString("ZK")));
    EXPECT_EQ(zeta.columns[1], std::make_pair(QString("A_COL"), QString("AK")));
    EXPECT_TRUE(mapping->tables[1].columns.empty());
}

TEST(LoadMapping, RefusesBrokenFiles)
{
    for (const char* text : {"", "[1]", R"({"CONF":{}})", R"({"CONF":[{"T":[]}]})", R"({"CONF":[{"T":[{"FILE":"T"}]}]})",
                             R"({"CONF":[{"T":[{"FILE":"","CHAVEDEL":"A","INFIMPORT":"B"}]}]})", R"({"CONF":[)"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(LoadMapping::parse(text).ok());
    }
}

// The shipped mapping: every table once, every column once, the version in the form the request
// file reads (seven characters right after "VERSAO":").
TEST(LoadMapping, ShippedMappingIsWellFormed)
{
    const QString path = QStringLiteral(TESSORA_SOURCE_DIR "/deploy/CONF.json");
    const auto mapping = LoadMapping::read(path);
    ASSERT_OK(mapping);
    EXPECT_EQ(mapping->version.size(), 7);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("\"VERSAO\":\"" + mapping->version.toUtf8() + "\""));
    std::set<QString> tables;
    for (const auto& table : mapping->tables) {
        EXPECT_TRUE(tables.insert(table.table).second) << table.table.toStdString();
        std::set<QString> columns;
        bool deleteKeyMapped = false;
        for (const auto& [column, key] : table.columns) {
            EXPECT_TRUE(columns.insert(column).second) << table.table.toStdString() << "." << column.toStdString();
            deleteKeyMapped = deleteKeyMapped || key == table.deleteKey;
        }
        EXPECT_TRUE(deleteKeyMapped) << table.table.toStdString();
    }
    EXPECT_TRUE(tables.count("PARAM_PE"));
    EXPECT_TRUE(tables.count("PROGRAMAS"));
}
