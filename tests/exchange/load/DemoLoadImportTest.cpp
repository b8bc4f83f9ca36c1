#include "exchange/load/JsonDataImport.h"

#include "SchemaTables.h"
#include "core/cipher/PriceCipher.h"
#include "platform/db/Statement.h"
#include "platform/os/Settings.h"
#include "platform/ui/WaitPanel.h"
#include "support/TempDatabase.h"
#include "tools/demoload/DemoLoad.h"

#include <gtest/gtest.h>

#include <QFile>

// A small demo load, as the server would send it, imported into a fresh database with the
// shipped schema file and mapping: every table ends with exactly the rows that were sent.
TEST(DemoLoadImport, EveryTableHoldsTheRowsSent)
{
    testing_support::TempDatabase db;
    platform::ui::RecordingWaitPanel panel;
    createSchemaTables(db, loadTableNames());
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/CONF.json"), db.folder().file("CONF.json")));

    const auto mapping = exchange::LoadMapping::read(db.folder().file("CONF.json"));
    ASSERT_TRUE(mapping.ok());
    platform::os::Settings settings(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/settings.conf"));
    auto tables = core::PriceCipherTables::fromSettings(settings);
    ASSERT_TRUE(tables.ok());
    const core::PriceCipher cipher(std::move(tables).value());
    tools::DemoLoadWriter writer(*mapping, tools::DemoLoadSize::scaled(0.01));
    writer.setCipher(&cipher, tools::DemoLoadWriter::defaultEncipheredTables());
    ASSERT_TRUE(writer.write(db.folder().file("receber/tudo")).ok());

    const auto report = exchange::JsonDataImport(db.connection(), db.transaction()).run();
    ASSERT_EQ(report.tables.size(), mapping->tables.size());
    for (const auto& outcome : report.tables) {
        SCOPED_TRACE(outcome.table.toStdString());
        EXPECT_TRUE(outcome.imported) << outcome.error.toStdString();
        platform::db::Statement count(db.connection(), db.transaction(), "SELECT COUNT(*) FROM " + outcome.table);
        count.execute();
        EXPECT_EQ(count.field(0).asInt64(), writer.rowCounts().at(outcome.table));
        EXPECT_EQ(outcome.rowsInserted, writer.rowCounts().at(outcome.table));
    }
    platform::db::Statement text(db.connection(), db.transaction(),
                                 "SELECT COUNT(*) FROM CLIENTE WHERE RAZAO LIKE '%Ã%' OR RAZAO LIKE '%\"%' OR RAZAO LIKE '%''%'");
    text.execute();
    EXPECT_GT(text.field(0).asInt64(), 0);
}
