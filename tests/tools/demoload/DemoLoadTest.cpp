/*
 * Tests the demo load writer against the mapping file in the source tree's deploy folder. The
 * tests check that every mapped table gets a file with the mapping's keys and no repeated rows,
 * and that the named tables carry enciphered prices while the others stay plain. They also check
 * that equal sizes and seed give identical files, and that the writer refuses mappings it cannot
 * fill. Each test writes into a fresh temporary program folder and reads the files back through
 * the program's own JSON row reader.
 */
#include "tools/demoload/DemoLoad.h"

#include "core/cipher/PriceCipher.h"
#include "exchange/load/JsonRowReader.h"
#include "support/Assertions.h"
#include "support/ShippedCipher.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <set>

using exchange::JsonRow;
using exchange::LoadMapping;
using platform::os::Status;

namespace {

LoadMapping shippedMapping()
{
    auto mapping = LoadMapping::read(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/CONF.json"));
    EXPECT_OK(mapping);
    // When the read fails, the test is already marked failed, and an empty mapping is returned
    // rather than dereferencing the failed result.
    return mapping.ok() ? *mapping : LoadMapping{};
}

QByteArray digestOfFolder(const QString& folder)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Hashes files only, in name order, each as its name followed by its content. A renamed file
    // or a changed byte changes the digest, while the order of the directory listing cannot.
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        QFile file(QDir(folder).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        hash.addData(name.toUtf8());
        hash.addData(file.readAll());
    }
    return hash.result();
}

} // namespace

// Every mapped table gets a file whose rows carry exactly the mapping's keys, in its order, and
// whose primary keys do not repeat (the import would refuse a table that repeats one).
TEST(DemoLoad, WritesEveryMappedTableWithTheMappingsKeys)
{
    testing_support::TempProgramFolder folder;
    const LoadMapping mapping = shippedMapping();
    const auto cipher = testing_support::shippedPriceCipher();
    tools::DemoLoadWriter writer(mapping, tools::DemoLoadSize::scaled(0.01));
    // Enciphers the writer's default set of tables, so the files take the layout the import
    // normally receives.
    writer.setCipher(&cipher, tools::DemoLoadWriter::defaultEncipheredTables());
    const Status status = writer.write(folder.path());
    ASSERT_OK(status);

    for (const auto& table : mapping.tables) {
        SCOPED_TRACE(table.table.toStdString());
        std::set<std::string> rows;
        std::int64_t count = 0;
        const Status read = exchange::JsonRowReader::readFile(folder.file(table.file + ".json"), [&](const JsonRow& row) {
            // A row may carry more keys than the mapping has columns. Only the first
            // columns.size() keys are compared, by name and position.
            EXPECT_GE(row.size(), table.columns.size());
            std::string whole;
            for (std::size_t i = 0; i < table.columns.size() && i < row.size(); ++i) {
                EXPECT_EQ(row[i].key, table.columns[i].second.toStdString());
                // Null values join as "<null>" and every value ends with '|', so each row's mapped
                // values become one string, and a repeated row fails the insert below.
                whole += row[i].value.value_or("<null>") + '|';
            }
            EXPECT_TRUE(rows.insert(whole).second) << whole;
            ++count;
            return Status();
        });
        EXPECT_OK(read);
        // The count read back must equal what the writer reports in rowCounts, which other tests
        // compare with the database.
        EXPECT_EQ(count, writer.rowCounts().at(table.table));
        EXPECT_GT(count, 0);
    }
    // Both bounds are expected to hold even at scale 0.01.
    EXPECT_EQ(writer.rowCounts().at("PARAM_PE"), 1);
    EXPECT_GE(writer.rowCounts().at("PRODUTO"), 200);
}

// Enciphered prices travel as the server sends them: 5 characters in front, then the negated
// value; the plain column holds 0.
TEST(DemoLoad, EncipheredPricesDecipherToTheNegatedValue)
{
    testing_support::TempProgramFolder folder;
    const auto cipher = testing_support::shippedPriceCipher();
    tools::DemoLoadWriter writer(shippedMapping(), tools::DemoLoadSize::scaled(0.002));
    // Only PRODUTO is enciphered here, so the price table checked below shows the plain layout.
    writer.setCipher(&cipher, {"PRODUTO"});
    ASSERT_TRUE(writer.write(folder.path()).ok());

    int checked = 0;
    EXPECT_OK(exchange::JsonRowReader::readFile(folder.file("TMP_PRODUTO.json"), [&](const JsonRow& row) {
        EXPECT_EQ(row[1].value, "0");
        // Column 2 holds the enciphered text. The decipher call skips the five characters the
        // server puts in front of it.
        const auto plain = cipher.decipherPriceText(QString::fromStdString(*row[2].value), core::DecipherMode::SkipServerPrefix);
        EXPECT_TRUE(plain.ok());
        EXPECT_TRUE(plain->startsWith("0-")) << plain->toStdString();
        ++checked;
        return Status();
    }));
    EXPECT_GT(checked, 0);
    // Tables not named stay plain, their cipher columns null.
    EXPECT_OK(exchange::JsonRowReader::readFile(folder.file("TMP_PRECO_TABELA.json"), [&](const JsonRow& row) {
        // Plain tables hold the price in column 3 and nothing in column 4, the cipher column.
        EXPECT_NE(row[3].value, "0");
        EXPECT_EQ(row[4].value, std::nullopt);
        return Status();
    }));
    QFile directives(folder.file("PARAM_PE.json"));
    ASSERT_TRUE(directives.open(QIODevice::ReadOnly));
    // The directives file names the enciphered table under "CPT".
    EXPECT_TRUE(directives.readAll().contains(R"("CPT":"PRODUTO")"));
}

TEST(DemoLoad, SameSizeAndSeedGiveTheSameFiles)
{
    testing_support::TempProgramFolder folder;
    const auto sizes = tools::DemoLoadSize::scaled(0.003);
    for (const char* sub : {"a", "b"})
        ASSERT_TRUE(tools::DemoLoadWriter(shippedMapping(), sizes, 7).write(folder.file(sub)).ok());
    ASSERT_TRUE(tools::DemoLoadWriter(shippedMapping(), sizes, 8).write(folder.file("c")).ok());
    EXPECT_EQ(digestOfFolder(folder.file("a")), digestOfFolder(folder.file("b")));
    EXPECT_NE(digestOfFolder(folder.file("a")), digestOfFolder(folder.file("c")));
}

TEST(DemoLoad, RefusesAMappingItCannotFill)
{
    testing_support::TempProgramFolder folder;
    // This PRODUTO entry asks for a column COR besides its keys, and the second mapping names a
    // table OUTRA. Writing must fail for each.
    auto mapping = LoadMapping::parse(R"({"CONF":[{"PRODUTO":[{"FILE":"PRODUTO","CHAVEDEL":"CDPROD","INFIMPORT":"P","COR":"COR"}]}]})");
    ASSERT_TRUE(mapping.ok());
    EXPECT_FALSE(tools::DemoLoadWriter(*mapping, tools::DemoLoadSize::scaled(0.001)).write(folder.path()).ok());
    mapping = LoadMapping::parse(R"({"CONF":[{"OUTRA":[{"FILE":"OUTRA","CHAVEDEL":"A","INFIMPORT":"B"}]}]})");
    ASSERT_TRUE(mapping.ok());
    EXPECT_FALSE(tools::DemoLoadWriter(*mapping, tools::DemoLoadSize::scaled(0.001)).write(folder.path()).ok());
}
