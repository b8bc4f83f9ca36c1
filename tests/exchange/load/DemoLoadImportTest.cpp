/*
 * Imports a small demo load into a fresh database and checks it against what the load writer sent.
 * The schema tables are created first, then an enciphered load is written to receber/tudo under
 * the database folder, where the import reads it. Each table's outcome is compared with the
 * writer's row counts. The price columns named by the CPT directive are then decoded. Finally they
 * are compared, code by code, with the same load written unenciphered.
 */
#include "exchange/load/JsonDataImport.h"

#include "SchemaTables.h"
#include "core/cipher/PriceCipher.h"
#include "exchange/load/JsonRowReader.h"
#include "exchange/load/PriceColumnDecoder.h"
#include "platform/db/Statement.h"
#include "platform/ui/WaitPanel.h"
#include "support/Assertions.h"
#include "support/ShippedCipher.h"
#include "support/TempDatabase.h"
#include "tools/demoload/DemoLoad.h"

#include <gtest/gtest.h>

#include <QFile>

#include <map>

// A small demo load, as the server would send it, imported into a fresh database with the
// shipped schema file and mapping: every table ends with exactly the rows that were sent, and the
// enciphered prices decode to the prices of the same load sent in the clear.
TEST(DemoLoadImport, EveryTableHoldsTheRowsSent)
{
    testing_support::TempDatabase db;
    platform::ui::RecordingWaitPanel panel;
    createSchemaTables(db, loadTableNames());
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/CONF.json"), db.folder().file("CONF.json")));

    const auto mapping = exchange::LoadMapping::read(db.folder().file("CONF.json"));
    ASSERT_TRUE(mapping.ok());
    const core::PriceCipher cipher = testing_support::shippedPriceCipher();
    tools::DemoLoadWriter writer(*mapping, tools::DemoLoadSize::scaled(0.01));
    writer.setCipher(&cipher, tools::DemoLoadWriter::defaultEncipheredTables());
    ASSERT_TRUE(writer.write(db.folder().file("receber/tudo")).ok());

    const auto report = exchange::JsonDataImport(db.connection(), db.transaction()).run();
    // One outcome per table in the mapping, so a table skipped by the import fails here.
    ASSERT_EQ(report.tables.size(), mapping->tables.size());
    for (const auto& outcome : report.tables) {
        SCOPED_TRACE(outcome.table.toStdString());
        EXPECT_TRUE(outcome.imported) << outcome.error.toStdString();
        platform::db::Statement count(db.connection(), db.transaction(), "SELECT COUNT(*) FROM " + outcome.table);
        count.execute();
        EXPECT_EQ(count.field(0).asInt64(), writer.rowCounts().at(outcome.table));
        EXPECT_EQ(outcome.rowsInserted, writer.rowCounts().at(outcome.table));
    }
    // At least one company name must keep an Ã, a double quote or a single quote (doubled inside
    // the SQL literal) through the import.
    platform::db::Statement text(db.connection(), db.transaction(),
                                 "SELECT COUNT(*) FROM CLIENTE WHERE RAZAO LIKE '%Ã%' OR RAZAO LIKE '%\"%' OR RAZAO LIKE '%''%'");
    text.execute();
    EXPECT_GT(text.field(0).asInt64(), 0);

    // Decoding, as the load routine runs it with the directive CPT of the load.
    platform::db::Statement cpt(db.connection(), db.transaction(), "SELECT CPT FROM PARAM_PE");
    cpt.execute();
    const QString cptText = cpt.field(0).asString();
    cpt.close();
    EXPECT_TRUE(cptText.contains("PRODUTO"));
    exchange::PriceColumnDecoder decoder(db.connection(), db.transaction(), cipher);
    const auto decoded = decoder.decipherTmpPriceColumns(cptText);
    ASSERT_OK(decoded);
    // The count exceeds the product rows alone, so tables other than TMP_PRODUTO named in CPT were
    // decoded too.
    EXPECT_GT(decoder.rowsDecoded(), writer.rowCounts().at("TMP_PRODUTO"));
    // A second pass over the same directive decodes no rows, so already decoded rows are not
    // deciphered twice.
    ASSERT_TRUE(decoder.decipherTmpPriceColumns(cptText).ok());
    EXPECT_EQ(decoder.rowsDecoded(), 0);

    // Same scale and no cipher; it is written outside receber/tudo, so it is never imported.
    tools::DemoLoadWriter plainWriter(*mapping, tools::DemoLoadSize::scaled(0.01));
    ASSERT_TRUE(plainWriter.write(db.folder().file("plain")).ok());
    std::map<std::string, platform::os::Money> sent;
    EXPECT_OK(exchange::JsonRowReader::readFile(db.folder().file("plain/TMP_PRODUTO.json"), [&](const exchange::JsonRow& row) {
        // Column 0 is the product code and column 1 the price in plain text, keyed by the code's
        // text.
        sent[*row[0].value] = *platform::os::Money::parsePlain(QString::fromStdString(*row[1].value));
        return platform::os::Status();
    }));
    platform::db::Statement prices(db.connection(), db.transaction(), "SELECT COD_PROD, PRECO, UPDATED FROM TMP_PRODUTO");
    int compared = 0;
    for (prices.execute(); !prices.eof(); prices.next(), ++compared) {
        // The code comes back as an integer and is turned back into text to find its sent price;
        // at() throws on a code that was not sent.
        EXPECT_EQ(prices.field(1).asMoney(), sent.at(std::to_string(prices.field(0).asInteger())));
        // Each decoded row is expected to be marked UPDATED = 1.
        EXPECT_EQ(prices.field(2).asInteger(), 1);
    }
    // Equal counts, together with the lookups above, mean every sent product was imported exactly
    // once.
    EXPECT_EQ(compared, int(sent.size()));
}
