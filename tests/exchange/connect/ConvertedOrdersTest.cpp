/*
 * Checks the steps that take converted order files into the database: splitting text on a
 * separator, dropping repeated item lines within one order, and ImportConvertedOrders, which reads
 * a fixed-column order file into PEDIDO and PEDIDO_ITEM. The fixture takes the first two products
 * and the first customer of the demo database, so the records are built from keys that exist, and
 * header() writes the three lines that open an order. Results are checked through the returned
 * counts and rejected lines and through direct queries on the orders, the ID counter and, when
 * prices are enciphered, the deciphered texts.
 */
#include "exchange/connect/ConvertedOrders.h"

#include "../../orders/DemoOrderFolder.h"
#include "core/cipher/PriceCipher.h"
#include "platform/os/Formats.h"
#include "platform/db/Statement.h"

#include <gtest/gtest.h>

using exchange::ImportConvertedOrders;

TEST(ConvertedOrders, SplitToListKeepsInnerEmptyPieces)
{
    struct Case { const char* text; QStringList pieces; };
    // A trailing empty piece is dropped, an inner one is kept, and empty text gives no pieces.
    const Case cases[] = {{"a|b|", {"a", "b"}}, {"a||b", {"a", "", "b"}}, {"", {}}, {"a", {"a"}}};
    for (const Case& c : cases) {
        QStringList list;
        exchange::SplitToList(QString::fromLatin1(c.text), u'|', list);
        EXPECT_EQ(list, c.pieces) << c.text;
    }
}

TEST(ConvertedOrders, RepeatedItemLinesOfOneOrderGoBeforeTheConversion)
{
    testing_support::TempProgramFolder folder;
    // Repeats are removed only within one order: the first order's three identical lines become
    // one, the two lines that differ only by their KIT tail both stay, and the second order keeps
    // its own copy of a line it shares with the first.
    folder.write("ped/A.PED",
                 "1header\r\n7000000001200010\r\n7000000001200010\r\n7000000001200010\r\n7000000001300010KIT0000000009\r\n"
                 "7000000001300010\r\n8\r\n1header\r\n7000000001200010\r\n8\r\n");
    folder.write("ped/B.PED", "1header\r\n7000000001200010\r\n8\r\n");
    // Takes a wildcard pattern and rewrites every matching file; B.PED has no repeats and comes
    // back unchanged.
    ASSERT_TRUE(exchange::RemoveDuplicatePedItems(folder.file("ped/*.PED")));
    EXPECT_EQ(folder.read("ped/A.PED"),
              "1header\r\n7000000001200010\r\n7000000001300010KIT0000000009\r\n7000000001300010\r\n8\r\n1header\r\n"
              "7000000001200010\r\n8\r\n");
    EXPECT_EQ(folder.read("ped/B.PED"), "1header\r\n7000000001200010\r\n8\r\n");
}

class ConvertedImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_cipher = &m_demo.priceCipher();
        m_directives = m_demo.directives();
        // Each row comes back with its fields joined by '|', which section() splits again.
        const QStringList first = m_demo.rows("SELECT FIRST 2 COD_PROD, EAN13 FROM PRODUTO ORDER BY COD_PROD");
        ASSERT_EQ(first.size(), 2);
        m_product = first[0].section('|', 0, 0);
        m_other = first[1].section('|', 0, 0);
        m_ean = first[1].section('|', 1, 1);
        m_customer = m_demo.scalar("SELECT FIRST 1 COD_CLI FROM CLIENTE ORDER BY COD_CLI");
    }

    QString header(const QString& number) const
    {
        return "1" + m_customer.rightJustified(8, '0') + "00000001  000028\r\n2" + number + "-v1.0\r\n30000000001\r\n";
    }

    DemoOrderFolder m_demo;
    const core::PriceCipher* m_cipher = nullptr;
    core::TDiretivas m_directives;
    QString m_product, m_other, m_ean, m_customer;
};

TEST_F(ConvertedImportTest, NewOrdersAreStoredPricedAndTheirLinesGetTheDiscount)
{
    const qint64 before = m_demo.scalar("SELECT MAX(ID) FROM ID").toLongLong();
    // B2 is already present as a temporary order, so the file's second order is skipped and only
    // one counts as imported.
    m_demo.exec(QStringLiteral("INSERT INTO PEDIDO (ID, PEDORIGINA, TMP) VALUES ('IMP-B2', 'B2', 'S')"));
    // The key the counter gives next is taken: the order is stored under the repaired counter.
    m_demo.exec(QStringLiteral("INSERT INTO PEDIDO (ID) VALUES ('%1')").arg(QString::number(before + 1).rightJustified(8, '0')));
    // First order: the first product by its code padded to 10 with quantity 3, a 13-digit code no
    // product has, and the second product by a 13-wide code with quantity 1000 and TCP1.
    const QString file = header("A1") + "7" + m_product.rightJustified(10, '0') + "00003" + m_product.leftJustified(10) + "\r\n"
                         + "7" + QString("7890000000000").rightJustified(13) + "0000002TCP2\r\n"
                         + "7" + m_other.rightJustified(13, '0') + "0001000TCP1\r\n8\r\n"
                         + header("B2") + "7" + m_product.rightJustified(10, '0') + "00001\r\n8\r\n";
    m_demo.folder().write("enviar/tessped.ped", file.toLatin1());

    auto imported = ImportConvertedOrders(m_demo.db(), m_demo.sessao(), m_directives, m_cipher,
                                          m_demo.folder().file("enviar/tessped.ped"), true);
    ASSERT_TRUE(imported) << imported.error().toStdString();
    // One order is imported and one line rejected, the one carrying the unknown code.
    EXPECT_EQ(imported->ordersImported, 1);
    ASSERT_EQ(imported->rejectedLines.size(), 1);
    EXPECT_TRUE(imported->rejectedLines[0].contains("7890000000000"));

    const QString key = m_demo.scalar("SELECT ID FROM PEDIDO WHERE PEDORIGINA = 'A1'");
    // Above before + 1 because that key was already taken when the import ran.
    EXPECT_GT(key.toLongLong(), before + 1);
    EXPECT_EQ(m_demo.rows("SELECT CLIENTE, CODDESTINO, FATURAMENT, PRAZO, TMP, ENVIADO, FATURADO, MANIPULOU FROM PEDIDO "
                          "WHERE PEDORIGINA = 'A1'"),
              QStringList{m_customer + "|1|1|28|S|N|N|NAO"});
    EXPECT_EQ(m_demo.rows("SELECT CD_PROD, QTDE, CODIGOT FROM PEDIDO_ITEM WHERE ID_PEDIDO = '" + key + "' ORDER BY CD_PROD"),
              (QStringList{m_product + "|3|" + m_product, m_other + "|1000|"}));
    // The repair stored the key it gave; the last order was skipped (imported before, not
    // returned yet), so the counter it moved on is not stored.
    EXPECT_EQ(m_demo.scalar("SELECT MAX(ID) FROM ID").toLongLong(), key.toLongLong());

    // Prices come from the product procedure, enciphered when the load enciphers them.
    platform::db::Statement info(m_demo.db(), m_demo.sessao(),
                                 "SELECT PRECO FROM SP_RETORNA_INFO_PROD(" + m_customer + ", 1, 1, '" + m_product + "', 28)");
    info.execute();
    ASSERT_FALSE(info.eof());
    const QString price = platform::os::Formats::formatFloat(u"0.00", info.field(0).asMoney());
    info.close();
    // Checked only when the directives encipher prices; the deciphered text is "0" followed by the
    // price with two decimals.
    if (m_directives.pricesEnciphered()) {
        const QString stored = m_demo.scalar("SELECT CPRECO FROM PEDIDO_ITEM WHERE ID_PEDIDO = '" + key + "' AND CD_PROD = " + m_product);
        auto plain = m_cipher->decipherPriceText(stored, core::DecipherMode::WholeText);
        ASSERT_TRUE(plain) << plain.error().toStdString();
        EXPECT_EQ(plain.value(), "0" + price);
    }
    // Unless GRAVA_INFO_DESC is N, the import writes back into the source file, which then holds
    // TCP1DES.
    if (m_directives.GRAVA_INFO_DESC != "N") {
        EXPECT_TRUE(m_demo.folder().read("enviar/tessped.ped").contains("TCP1DES"));
    }
}

TEST_F(ConvertedImportTest, TessorasOwnOrdersAndAFailedFileChangeNothing)
{
    const QStringList before = m_demo.rows("SELECT ID FROM PEDIDO ORDER BY ID");
    const QString counter = m_demo.scalar("SELECT MAX(ID) FROM ID");
    // The 4@ line marks the order as one of the program's own, so the import succeeds but stores
    // nothing.
    m_demo.folder().write("enviar/own.ped",
                          (header("00000001") + "4@00000001\r\n7" + m_product.rightJustified(10, '0') + "00003\r\n8\r\n").toLatin1());
    auto own = ImportConvertedOrders(m_demo.db(), m_demo.sessao(), m_directives, m_cipher, m_demo.folder().file("enviar/own.ped"), true);
    ASSERT_TRUE(own) << own.error().toStdString();
    EXPECT_EQ(own->ordersImported, 0);

    // A header cut short at the end of the file undoes the orders before it.
    m_demo.folder().write("enviar/cut.ped",
                          (header("C1") + "7" + m_product.rightJustified(10, '0') + "00003\r\n8\r\n1" + m_customer + "\r\n").toLatin1());
    // The cut header makes the whole import fail; the two checks after it show that both the
    // orders and the ID counter are as they were before.
    auto cut = ImportConvertedOrders(m_demo.db(), m_demo.sessao(), m_directives, m_cipher, m_demo.folder().file("enviar/cut.ped"), true);
    ASSERT_FALSE(cut);
    EXPECT_EQ(m_demo.rows("SELECT ID FROM PEDIDO ORDER BY ID"), before);
    EXPECT_EQ(m_demo.scalar("SELECT MAX(ID) FROM ID"), counter);
}

TEST_F(ConvertedImportTest, EncipheredItemsTakeTheirDecipheredWorkingCopyAlong)
{
    // With CPT set, the import also writes each item into the working copy TMP_PEDIDO_ITEM.
    m_directives.CPT = QStringLiteral("TAB1");
    const QString file = header("C3") + "7" + m_product.rightJustified(10, '0') + "00003\r\n" + "7"
                         + m_other.rightJustified(10, '0') + "00002\r\n8\r\n";
    m_demo.folder().write("enviar/tessped.ped", file.toLatin1());

    auto imported = ImportConvertedOrders(m_demo.db(), m_demo.sessao(), m_directives, m_cipher,
                                          m_demo.folder().file("enviar/tessped.ped"), true);
    ASSERT_TRUE(imported) << imported.error().toStdString();
    ASSERT_EQ(imported->ordersImported, 1);

    // Each item has its row in the working copy, with its texts and the values they decipher to.
    const QString key = m_demo.scalar("SELECT ID FROM PEDIDO WHERE PEDORIGINA = 'C3'");
    // A LEFT JOIN on all five key columns, so an item without a working-copy row still appears,
    // with nulls that fail the comparisons, rather than being dropped.
    platform::db::Statement rows(m_demo.db(), m_demo.sessao(),
                                 "SELECT I.CD_PROD, I.CPRECO, I.CDESCONTO, T.CPRECO, T.CDESCONTO, T.PRECO, T.DESCONTO "
                                 "FROM PEDIDO_ITEM I LEFT JOIN TMP_PEDIDO_ITEM T ON T.ID_PEDIDO = I.ID_PEDIDO AND "
                                 "T.CD_PROD = I.CD_PROD AND T.CD_KIT = I.CD_KIT AND T.BONIFICADO = I.BONIFICADO AND "
                                 "T.UNIDADE = I.UNIDADE WHERE I.ID_PEDIDO = '" + key + "' ORDER BY I.CD_PROD");
    int count = 0;
    const auto deciphered = [this](const QString& text) {
        auto plain = m_cipher->decipherPriceText(text, core::DecipherMode::WholeText);
        return plain ? plain.value() : QStringLiteral("?");
    };
    for (rows.execute(); !rows.eof(); rows.next()) {
        ++count;
        SCOPED_TRACE(rows.field(0).asString().toStdString());
        EXPECT_EQ(rows.field(3).asString(), rows.field(1).asString());
        EXPECT_EQ(rows.field(4).asString(), rows.field(2).asString());
        // The working copy's price, shown as "0" plus two decimals, and its discount, shown as
        // 00.00, must match what the item's enciphered texts decipher to.
        EXPECT_EQ("0" + platform::os::Formats::formatFloat(u"0.00", rows.field(5).asMoney()), deciphered(rows.field(1).asString()));
        EXPECT_EQ(platform::os::Formats::formatFloat(u"00.00", rows.field(6).asMoney()), deciphered(rows.field(2).asString()));
    }
    // Both items must be seen, so neither one can be missing from the result.
    EXPECT_EQ(count, 2);
}
