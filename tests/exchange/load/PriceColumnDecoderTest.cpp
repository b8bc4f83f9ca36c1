/*
 * Checks PriceColumnDecoder, which takes a semicolon-separated list of table names. For each named
 * TMP_ table it deciphers the text columns whose names are the plain column's name with a leading
 * C, writes the number with its sign reversed into the plain column, and sets UPDATED to 1. The
 * fixture builds four temporary tables and makes cipher text the way the server sends it, both
 * through the cipher and by hand. Each decode runs a new decoder inside the fixture's open
 * transaction. The tests cover skipping rows already decoded, the kit table's rule of negating all
 * three values, rollback of the table that hits a damaged text, and which number forms are
 * accepted.
 */
#include "exchange/load/PriceColumnDecoder.h"

#include "SchemaTables.h"
#include "core/cipher/PriceCipher.h"
#include "platform/db/Statement.h"
#include "support/ShippedCipher.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

using exchange::PriceColumnDecoder;
using platform::db::Statement;

namespace {

class PriceColumnDecoderTest : public ::testing::Test
{
protected:
    // db is declared before cipher, so the database exists when the constructor body creates the
    // tables in it.
    PriceColumnDecoderTest() : cipher(testing_support::shippedPriceCipher())
    {
        createSchemaTables(db, {"TMP_PRODUTO", "TMP_COND_PROD", "TMP_LIMITE_PROD_VENDA", "TMP_KIT_PROMOCAO_PRODUTO"});
    }

    // As the server sends it: five characters in front of the cipher text.
    QString serverText(const QString& plain) { return QStringLiteral("SRV01") + *cipher.encipherPriceText(plain); }

    // A server that enciphers the number alone, without the cipher's leading "0".
    QString serverTextWithoutZero(const QString& plain)
    {
        const auto& t = cipher.tables();
        // The first three key symbols give the three key indices. The result is laid out as the
        // prefix, the code of the third index, one table cell per plain character, then the codes
        // of the second and first indices.
        const QString key = t.keySymbols().left(3);
        const int k[3] = {t.plainIndex(key[0]), t.plainIndex(key[1]), t.plainIndex(key[2])};
        QString text = QStringLiteral("SRV01") + t.symbolCode(k[2]);
        for (qsizetype p = 0; p < plain.size(); ++p)
            text += t.cell(t.plainIndex(plain[p]), k[p % 3]);
        return text + t.symbolCode(k[1]) + t.symbolCode(k[0]);
    }

    // cipherTexts[i] is bound to parameter :Ci, so the SQL must name its parameters C0, C1, and so
    // on, in that order.
    void insert(const QString& sql, const QStringList& cipherTexts)
    {
        Statement statement(db.connection(), db.transaction(), sql);
        for (int i = 0; i < cipherTexts.size(); ++i)
            statement.param(QStringLiteral("C%1").arg(i)).setString(cipherTexts[i]);
        statement.execute();
    }

    QStringList rows(const QString& sql) { return db.rows(sql); }

    platform::os::Status decode(const QString& cpt) { return PriceColumnDecoder(db.connection(), db.transaction(), cipher).decipherTmpPriceColumns(cpt); }

    testing_support::TempDatabase db;
    core::PriceCipher cipher;
};

} // namespace

TEST_F(PriceColumnDecoderTest, DecodesTheNamedTablesOnceEach)
{
    insert("INSERT INTO TMP_PRODUTO (COD_PROD, PRECO, CPRECO) VALUES (1, 0, :C0)", {serverText("-12.34")});
    insert("INSERT INTO TMP_PRODUTO (COD_PROD, PRECO, CPRECO) VALUES (2, 0, :C0)", {serverText("7")});
    insert("INSERT INTO TMP_COND_PROD (COD_COND, COD_PRODUTO, ST_CONFIG, DESCONTO, CDESCONTO) VALUES (1, 1, 0, 0, :C0)", {serverText("-5.5")});
    insert("INSERT INTO TMP_LIMITE_PROD_VENDA (CD_CLI, CD_FIL, CD_COND, CD_PROD, CQTD_MIN, CQTD_MAX) VALUES (1, 1, 1, 1, :C0, :C1)",
           {serverText("-10"), serverText("-120")});

    // "produto" and "PRODUTO" both name TMP_PRODUTO, which is still decoded only once, and the
    // unknown NAO_EXISTE does not make the run fail.
    ASSERT_TRUE(decode("produto;PRODUTO;LIMITE_PROD_VENDA;NAO_EXISTE").ok());
    // The sign is reversed: "-12.34" gives 12.3400 and "7" gives -7.0000.
    EXPECT_EQ(rows("SELECT COD_PROD, CAST(PRECO AS VARCHAR(20)), UPDATED FROM TMP_PRODUTO ORDER BY 1"),
              QStringList({"1|12.3400|1", "2|-7.0000|1"}));
    EXPECT_EQ(rows("SELECT QTD_MIN, QTD_MAX, UPDATED FROM TMP_LIMITE_PROD_VENDA"), QStringList({"10|120|1"}));
    // COND_PROD was not named, so its DESCONTO stays 0 and UPDATED stays null.
    EXPECT_EQ(rows("SELECT CAST(DESCONTO AS VARCHAR(20)), UPDATED FROM TMP_COND_PROD"), QStringList({"0.0000|<null>"}));

    // A second run leaves decoded rows alone, even when their plain column changed since.
    db.exec("UPDATE TMP_PRODUTO SET PRECO = 99 WHERE COD_PROD = 1;");
    PriceColumnDecoder again(db.connection(), db.transaction(), cipher);
    ASSERT_TRUE(again.decipherTmpPriceColumns("PRODUTO;COND_PROD").ok());
    // Only the COND_PROD row counts. The PRODUTO rows already have UPDATED set to 1 and are
    // skipped, which is why PRECO keeps 99.
    EXPECT_EQ(again.rowsDecoded(), 1);
    EXPECT_EQ(rows("SELECT CAST(PRECO AS VARCHAR(20)) FROM TMP_PRODUTO WHERE COD_PROD = 1"), QStringList({"99.0000"}));
    EXPECT_EQ(rows("SELECT CAST(DESCONTO AS VARCHAR(20)), UPDATED FROM TMP_COND_PROD"), QStringList({"5.5000|1"}));
}

// A kit row with any enciphered value has all three values negated, also the ones that arrived
// plain (the server writes them as negatives too); a row with none stays as received, undecoded.
TEST_F(PriceColumnDecoderTest, KitRowsWithAnyEncipheredValueNegateAllThree)
{
    insert("INSERT INTO TMP_KIT_PROMOCAO_PRODUTO (CD_COND, CD_KIT, CD_PROD, BONIFICADO, PERC_DESC, PRECO_PARTIDA, CPRECO_PARTIDA) "
           "VALUES (1, 1, 1, 0, 5, 0, :C0)", {serverText("-3.25")});
    insert("INSERT INTO TMP_KIT_PROMOCAO_PRODUTO (CD_COND, CD_KIT, CD_PROD, BONIFICADO, PERC_DESC, PRECO_PARTIDA, PERCENT_PRECO, "
           "CPERC_DESC, CPERCENT_PRECO) VALUES (1, 1, 3, 0, 0, -7.5, 0, :C0, :C1)", {serverText("-2"), serverText("-40")});
    db.exec("INSERT INTO TMP_KIT_PROMOCAO_PRODUTO (CD_COND, CD_KIT, CD_PROD, BONIFICADO, PERC_DESC) VALUES (1, 1, 2, 0, 8);");
    ASSERT_TRUE(decode("KIT_PROMOCAO_PRODUTO").ok());
    // In row 1, plain PERC_DESC 5 becomes -5, PRECO_PARTIDA gets 3.25 from "-3.25", and the
    // missing PERCENT_PRECO stays null. Row 2 has no cipher text and is left as stored. In row 3,
    // the plain -7.5 becomes 7.5, and "-2" and "-40" become 2 and 40.
    EXPECT_EQ(rows("SELECT CD_PROD, CAST(PERC_DESC AS VARCHAR(20)), CAST(PRECO_PARTIDA AS VARCHAR(20)), "
                   "CAST(PERCENT_PRECO AS VARCHAR(20)), UPDATED FROM TMP_KIT_PROMOCAO_PRODUTO ORDER BY 1"),
              QStringList({"1|-5.0000|3.2500|<null>|1", "2|8.0000|<null>|<null>|<null>", "3|2.0000|7.5000|40.0000|1"}));

    // Decoded rows are not negated again.
    ASSERT_TRUE(decode("KIT_PROMOCAO_PRODUTO").ok());
    EXPECT_EQ(rows("SELECT CAST(PERC_DESC AS VARCHAR(20)) FROM TMP_KIT_PROMOCAO_PRODUTO ORDER BY CD_PROD"),
              QStringList({"-5.0000", "8.0000", "2.0000"}));
}

// A damaged text stops the decoding: its table goes back as it was, the tables before it keep
// their decoded rows, the ones after it wait for the next run.
TEST_F(PriceColumnDecoderTest, ADamagedTextStopsWithTheTableAndItsStatements)
{
    insert("INSERT INTO TMP_COND_PROD (COD_COND, COD_PRODUTO, ST_CONFIG, DESCONTO, CDESCONTO) VALUES (1, 1, 0, 0, :C0)", {serverText("-1")});
    insert("INSERT INTO TMP_PRODUTO (COD_PROD, PRECO, CPRECO) VALUES (1, 0, :C0)", {serverText("-2")});
    QString damaged = serverText("-3");
    // Index 12 lies past the five-character prefix, inside the cipher text. Swapping A and B there
    // always changes the character, so deciphering fails.
    damaged[12] = damaged[12] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    insert("INSERT INTO TMP_PRODUTO (COD_PROD, PRECO, CPRECO) VALUES (2, 0, :C0)", {damaged});
    insert("INSERT INTO TMP_LIMITE_PROD_VENDA (CD_CLI, CD_FIL, CD_COND, CD_PROD, CQTD_MIN) VALUES (1, 1, 1, 1, :C0)", {serverText("-4")});

    // COND_PROD comes first and succeeds, PRODUTO fails on row 2, and LIMITE_PROD_VENDA is never
    // reached.
    const auto status = decode("COND_PROD;PRODUTO;LIMITE_PROD_VENDA");
    ASSERT_FALSE(status.ok());
    // The error names the table, the select and update statements, and the key of the failing row.
    EXPECT_TRUE(status.error().startsWith("Erro tabela PRODUTO;\rSelectSQL: SELECT RDB$DB_KEY")) << status.error().toStdString();
    EXPECT_TRUE(status.error().contains("ModifySQL: UPDATE TMP_PRODUTO SET PRECO=:PRECO,UPDATED=1"));
    EXPECT_TRUE(status.error().contains("COD_PROD=2"));
    EXPECT_EQ(rows("SELECT UPDATED FROM TMP_COND_PROD"), QStringList({"1"}));
    // Row 1 deciphers correctly but is still set back, because the whole table is undone and not
    // only the damaged row.
    EXPECT_EQ(rows("SELECT COD_PROD, UPDATED FROM TMP_PRODUTO ORDER BY 1"), QStringList({"1|<null>", "2|<null>"}));
    EXPECT_EQ(rows("SELECT UPDATED FROM TMP_LIMITE_PROD_VENDA"), QStringList({"<null>"}));
}

// The number may come with or without the cipher's leading "0"; anything else that is not a
// plain number is refused.
TEST_F(PriceColumnDecoderTest, AcceptsTheNumberWithOrWithoutTheLeadingZero)
{
    // Rows 1 and 2 hold the same number with and without the leading zero, and both must decode to
    // 12.3400.
    insert("INSERT INTO TMP_PRODUTO (COD_PROD, PRECO, CPRECO) VALUES (1, 0, :C0)", {serverTextWithoutZero("-12.34")});
    insert("INSERT INTO TMP_PRODUTO (COD_PROD, PRECO, CPRECO) VALUES (2, 0, :C0)", {serverText("-12.34")});
    insert("INSERT INTO TMP_PRODUTO (COD_PROD, PRECO, CPRECO) VALUES (3, 0, :C0)", {serverTextWithoutZero("7")});
    insert("INSERT INTO TMP_LIMITE_PROD_VENDA (CD_CLI, CD_FIL, CD_COND, CD_PROD, CQTD_MIN, CQTD_MAX) VALUES (1, 1, 1, 1, :C0, :C1)",
           {serverTextWithoutZero("-10"), serverText("-120")});
    ASSERT_TRUE(decode("PRODUTO;LIMITE_PROD_VENDA").ok());
    EXPECT_EQ(rows("SELECT COD_PROD, CAST(PRECO AS VARCHAR(20)) FROM TMP_PRODUTO ORDER BY 1"),
              QStringList({"1|12.3400", "2|12.3400", "3|-7.0000"}));
    EXPECT_EQ(rows("SELECT QTD_MIN, QTD_MAX FROM TMP_LIMITE_PROD_VENDA"), QStringList({"10|120"}));

    // The table is emptied on each pass, so each decode sees only the one malformed number and
    // must fail on it.
    for (const char* bad : {"-", "0-", "--1", "1.", ".5", "1.2.3", "00-5", "1-"}) {
        SCOPED_TRACE(bad);
        db.exec("DELETE FROM TMP_PRODUTO;");
        insert("INSERT INTO TMP_PRODUTO (COD_PROD, PRECO, CPRECO) VALUES (1, 0, :C0)", {serverTextWithoutZero(QString::fromLatin1(bad))});
        EXPECT_FALSE(decode("PRODUTO").ok());
    }
    db.exec("DELETE FROM TMP_LIMITE_PROD_VENDA;");
    // PRODUTO's PRECO accepts -12.34 above, yet "-1.5" in the LIMITE_PROD_VENDA quantity column is
    // refused.
    insert("INSERT INTO TMP_LIMITE_PROD_VENDA (CD_CLI, CD_FIL, CD_COND, CD_PROD, CQTD_MIN) VALUES (1, 1, 1, 1, :C0)", {serverText("-1.5")});
    EXPECT_FALSE(decode("LIMITE_PROD_VENDA").ok());
}
