/*
 * Exercises OrderManager without its window, against a demo database and folder. The fixture
 * inserts orders with one item at fixed values, and each test drives list(), FormShow(),
 * deleteOrders() or convertPlainPrices(), then reads the tables and files back. Scripted dialogs
 * stand in for the user's answers. The cipher fixture turns enciphered prices on and checks how
 * plain and enciphered items reach the TMP_PEDIDO_ITEM working copy, which the list's totals read.
 * The same fixture checks that a failure midway leaves the tables untouched, and how the session's
 * transaction ends when the manager shows.
 */
#include "orders/manager/OrderManager.h"

#include "../DemoOrderFolder.h"
#include "core/config/ProgramPaths.h"
#include "orders/items/ItemPriceText.h"
#include "orders/items/TextPrices.h"
#include "platform/db/Statement.h"
#include "platform/ui/ScriptedDialogs.h"

#include <gtest/gtest.h>

using orders::OrderManager;
using platform::os::Money;
using platform::ui::Answer;

class OrderManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_directives = m_demo.directives();
        m_product = m_demo.scalar("SELECT FIRST 1 COD_PROD FROM PRODUTO ORDER BY COD_PROD");
        // The second product by code, for orders that need two different items.
        m_other = m_demo.scalar("SELECT FIRST 1 SKIP 1 COD_PROD FROM PRODUTO ORDER BY COD_PROD");
    }

    // The order belongs to customer 1, branch '1', condition 1, term 28. An empty `created` stores
    // a null DTCRIACAO, and a non-empty `arquivo` names the return page the order points to.
    void order(const QString& id, const QString& created, const QString& enviado = "N", const QString& faturado = "N",
               const QString& arquivo = {})
    {
        m_demo.exec(QStringLiteral("INSERT INTO PEDIDO (ID, CLIENTE, CODDESTINO, FATURAMENT, PRAZO, ENVIADO, FATURADO, "
                                   "DTCRIACAO, ARQUIVO) VALUES ('%1', 1, '1', 1, 28, '%2', '%3', %4, %5)")
                        .arg(id, enviado, faturado, created.isEmpty() ? QStringLiteral("NULL") : "'" + created + "'",
                             arquivo.isEmpty() ? QStringLiteral("NULL") : "'" + arquivo + "'"));
        // A fixed item: 10 units at 10 with 3.33 of discount and 0.425 of tax substitution. The
        // list test reads the discount as a percentage: 10 × 0.9667 = 9.667, cut to 9.66 per unit.
        m_demo.exec("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO, ST) VALUES ('" + id + "', " + m_product
                    + ", 10, 10.0000, 3.3300, 0.4250)");
    }

    QStringList ids() { return m_demo.rows("SELECT ID FROM PEDIDO ORDER BY ID"); }

    DemoOrderFolder m_demo;
    core::TDiretivas m_directives;
    QString m_product, m_other;
};

TEST_F(OrderManagerTest, TheListCarriesTheTotalsCutToCentsAndFiltersByBilling)
{
    order("00000001", "2026-12-16 10:00:00");
    order("00000002", "2026-12-16 11:00:00", "1", "S");
    m_demo.exec("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO) VALUES ('00000001', " + m_other
                + ", 3, 1234.5600, 0)");
    OrderManager manager(m_demo.db(), m_demo.sessao(), m_directives);

    const auto all = manager.list();
    ASSERT_EQ(all.size(), 2);
    // 10 × 9.66 + 3 × 1,234.56, and 10 × 0.42 of tax substitution on top.
    EXPECT_EQ(all[0].TOTAL_SEM_ST.toPlainString(2), QStringLiteral("3800.28"));
    // The tax substitution is 0.425 cut to 0.42, times 10 = 4.20, so 3800.28 + 4.20 = 3804.48.
    EXPECT_EQ(all[0].PRECO_TOTAL.toPlainString(2), QStringLiteral("3804.48"));
    // The argument filters on FATURADO: only order 2 was stored with 'S'.
    EXPECT_EQ(manager.list("S").size(), 1);
    EXPECT_EQ(manager.list("N").value(0).order.ID, QStringLiteral("00000001"));
}

TEST_F(OrderManagerTest, ShowingUnmarksBilledOrdersAndPurgesOnlyWhatIsOlderThanTheLimit)
{
    // A fixed "now". The cutoff is then 2026-12-06 12:00, ten days earlier, even with
    // LIMITEDIASDELPED at 0.
    const QDateTime now(QDate(2026, 12, 16), QTime(12, 0));
    // The R page and the F list share their name after the first letter. Purging order 2, whose
    // ARQUIVO names the R page, removes both.
    m_demo.folder().write("RETORNOS/R010126120000.HTM", "return");
    m_demo.folder().write("RETORNOS/F010126120000.txt", "shortages");
    order("00000001", "2026-12-06 12:00:00");                       // exactly the limit: stays
    order("00000002", "2026-12-06 11:59:59", "N", "S", "R010126120000.HTM"); // older, billed: goes
    order("00000003", "");                                          // no date: never purged
    order("00000004", "2026-12-15 12:00:00", "1", "N");             // marked by the user, young: stays marked
    order("00000005", "2026-12-15 12:00:00", "1", "S");             // billed and marked: unmarked
    m_directives.DEL_PED_10DIAS = "S";
    m_directives.LIMITEDIASDELPED = 0;
    OrderManager manager(m_demo.db(), m_demo.sessao(), m_directives);
    manager.setPriceCipher(&m_demo.priceCipher());

    // One order purged. ENVIADO '1' is the user's mark, and billed orders lose it.
    EXPECT_EQ(manager.FormShow(now), 1);

    EXPECT_EQ(ids(), (QStringList{"00000001", "00000003", "00000004", "00000005"}));
    EXPECT_EQ(m_demo.rows("SELECT ENVIADO FROM PEDIDO WHERE ID IN ('00000004', '00000005') ORDER BY ID"), (QStringList{"1", "N"}));
    // The purged order's items go with it.
    EXPECT_EQ(m_demo.scalar("SELECT COUNT(*) FROM PEDIDO_ITEM WHERE ID_PEDIDO = '00000002'"), QStringLiteral("0"));
    EXPECT_FALSE(m_demo.folder().exists("RETORNOS/R010126120000.HTM"));
    EXPECT_FALSE(m_demo.folder().exists("RETORNOS/F010126120000.txt"));

    m_directives.DEL_PED_10DIAS = "N";
    // With DEL_PED_10DIAS off, nothing is purged even a year later, and the count is 0.
    EXPECT_EQ(manager.FormShow(now.addYears(1)), 0);
    EXPECT_EQ(ids().size(), 4);
}

TEST_F(OrderManagerTest, DeletingIsAllOrNothing)
{
    order("00000001", "2026-12-16 10:00:00", "1");
    order("00000002", "2026-12-16 10:00:00", "1");
    m_demo.exec("INSERT INTO KIT_COMPRADO (ID_PEDIDO, CD_KIT, QTDE) VALUES ('00000001', 7, 1)");
    OrderManager manager(m_demo.db(), m_demo.sessao(), m_directives);
    // The second order cannot go (something still refers to it): neither goes.
    m_demo.exec("CREATE TABLE REFERE (ID VARCHAR(10) REFERENCES PEDIDO(ID))");
    m_demo.exec("INSERT INTO REFERE (ID) VALUES ('00000002')");

    EXPECT_FALSE(manager.deleteOrders({"00000001", "00000002"}));
    EXPECT_EQ(ids(), (QStringList{"00000001", "00000002"}));
    EXPECT_EQ(m_demo.scalar("SELECT COUNT(*) FROM PEDIDO_ITEM"), QStringLiteral("2"));
    EXPECT_EQ(m_demo.scalar("SELECT COUNT(*) FROM KIT_COMPRADO"), QStringLiteral("1"));

    // Alone, order 1 goes with its KIT_COMPRADO row.
    ASSERT_TRUE(manager.deleteOrders({"00000001"}));
    EXPECT_EQ(ids(), QStringList{"00000002"});
    EXPECT_EQ(m_demo.scalar("SELECT COUNT(*) FROM KIT_COMPRADO"), QStringLiteral("0"));
}

// One exchange's return answers several orders: its page and shortage list go with the last
// order that names them, not with the first one deleted.
TEST_F(OrderManagerTest, AReturnSharedByOrdersStaysUntilItsLastOrderGoes)
{
    m_demo.folder().write("RETORNOS/R010126120000.HTM", "return");
    m_demo.folder().write("RETORNOS/F010126120000.txt", "shortages");
    order("00000001", "2026-12-16 10:00:00", "N", "S", "R010126120000.HTM");
    order("00000002", "2026-12-16 10:00:00", "N", "S", "R010126120000.HTM");
    OrderManager manager(m_demo.db(), m_demo.sessao(), m_directives);

    // Order 2 still names the same page, so both files stay until order 2 is deleted.
    ASSERT_TRUE(manager.deleteOrders({"00000001"}));
    EXPECT_TRUE(m_demo.folder().exists("RETORNOS/R010126120000.HTM"));
    EXPECT_TRUE(m_demo.folder().exists("RETORNOS/F010126120000.txt"));

    ASSERT_TRUE(manager.deleteOrders({"00000002"}));
    EXPECT_FALSE(m_demo.folder().exists("RETORNOS/R010126120000.HTM"));
    EXPECT_FALSE(m_demo.folder().exists("RETORNOS/F010126120000.txt"));
}

TEST_F(OrderManagerTest, TheUserConfirmsTheMarkedOrders)
{
    for (const char* id : {"00000001", "00000002", "00000003"})
        order(id, "2026-12-16 10:00:00", "1");
    order("00000004", "2026-12-16 10:00:00");
    OrderManager manager(m_demo.db(), m_demo.sessao(), m_directives);
    core::PathConfig paths;
    platform::ui::ScriptedDialogs dialogs;

    // The answers are queued before each call. Only the three orders with ENVIADO '1' are counted,
    // and No leaves all four orders.
    dialogs.answer(Answer::No);
    manager.deleteOrders(manager.list(), paths);
    EXPECT_EQ(ids().size(), 4);

    dialogs.answer(Answer::Yes);
    manager.deleteOrders(manager.list(), paths);
    EXPECT_EQ(ids(), QStringList{"00000004"});
    EXPECT_EQ(dialogs.texts(), (QStringList{"Confirmar a seleção de (3) pedido(s) para exclusão?",
                                            "Confirmar a seleção de (3) pedido(s) para exclusão?",
                                            "Foram excluidos (3) pedidos!"}));

    // Only the unmarked order 4 is left, so no confirmation is asked and the error message is the
    // last text.
    manager.deleteOrders(manager.list(), paths);
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Escolha ao menos um pedido para exclusão!"));
}

TEST_F(OrderManagerTest, TheDatabaseFormatsAPriceAsTheEncipheredItemsWriteIt)
{
    // The values include rounding edges (0.005 against 0.0049, 999999.995) so the database's
    // FORMAT_VR and priceNumberText must agree on how they round.
    for (const char* value : {"1234.56", "0", "12.5", "0.005", "0.0049", "1234567.8912", "999999.995"}) {
        const Money money = *Money::parsePlain(QString::fromLatin1(value));
        EXPECT_EQ(m_demo.scalar(QStringLiteral("SELECT VRFORMAT FROM FORMAT_VR(%1)").arg(QLatin1String(value))),
                  orders::items::priceNumberText(money))
            << value;
    }
}

// With enciphered prices, the items an older writer left plain are enciphered when the manager
// shows, and the working copy carries every order's prices back exactly.
class OrderManagerCipherTest : public OrderManagerTest
{
protected:
    void SetUp() override
    {
        OrderManagerTest::SetUp();
        // Turns enciphered prices on for every test of this fixture; the test that checks the
        // plain path sets it to "NULL".
        m_directives.CPT = "TAB1";
    }

    // A plain item: PRECO and DESCONTO hold the values, and CPRECO and CDESCONTO stay null.
    void plainItem(const QString& order, const QString& product, const char* price, const char* discount)
    {
        m_demo.exec(QStringLiteral("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO) VALUES ('%1', %2, 3, %3, %4)")
                        .arg(order, product, QLatin1String(price), QLatin1String(discount)));
    }
    // An enciphered item: the plain columns hold 0, and the texts go into CPRECO and CDESCONTO as
    // given.
    void encipheredItem(const QString& order, const QString& product, const QString& price, const QString& discount)
    {
        m_demo.exec(QStringLiteral("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO, CPRECO, CDESCONTO) "
                                   "VALUES ('%1', %2, 3, 0, 0, '%3', '%4')")
                        .arg(order, product, price, discount));
    }
    QString encipher(const char* plain) { return m_demo.priceCipher().encipherPriceText(QString::fromLatin1(plain)).value(); }
    QString decipher(const QString& text)
    {
        return m_demo.priceCipher().decipherPriceText(text, core::DecipherMode::WholeText).value();
    }
    // An order with no items of the fixture's own.
    void bareOrder(const QString& id)
    {
        m_demo.exec(QStringLiteral("INSERT INTO PEDIDO (ID, CLIENTE, CODDESTINO, FATURAMENT, PRAZO, ENVIADO, FATURADO, DTCRIACAO) "
                                   "VALUES ('%1', 1, '1', 1, 28, 'N', 'N', CURRENT_TIMESTAMP)").arg(id));
    }
    QStringList workingCopy()
    {
        // Each row reads as "order|product|price|discount", with the decimal comma the database's
        // text uses.
        return m_demo.rows("SELECT ID_PEDIDO, CD_PROD, PRECO, DESCONTO FROM TMP_PEDIDO_ITEM ORDER BY ID_PEDIDO, CD_PROD");
    }
};

TEST_F(OrderManagerCipherTest, PlainPricesAreEncipheredOnShowingAndReadBackExactly)
{
    bareOrder("00000001");
    bareOrder("00000002");
    plainItem("00000001", m_product, "1234.5600", "3.3300");
    // Already enciphered (in the grouped form an older writer used): left as it is, read back.
    encipheredItem("00000002", m_product, encipher("01.234,56"), encipher("00,00"));
    // An item whose order is gone is not touched.
    plainItem("00000099", m_product, "5.0000", "0");
    OrderManager manager(m_demo.db(), m_demo.sessao(), m_directives);
    manager.setPriceCipher(&m_demo.priceCipher());
    const auto totals = [&manager] {
        QStringList t;
        for (const orders::OrderListRow& row : manager.list())
            t << row.order.ID + "=" + row.TOTAL_SEM_ST.toPlainString(2);
        t.sort();
        return t;
    };
    // 1234.56 × 0.9667 = 1193.449…, cut to 1193.44, and × 3 = 3580.32. Order 2 shows 0.00 because
    // its total comes from the working copy, which is still empty.
    EXPECT_EQ(totals(), (QStringList{"00000001=3580.32", "00000002=0.00"})); // 3 × 1,193.44; the copy is empty yet

    // One item converted. Order 2's item is already enciphered, and order 99's item has no PEDIDO
    // row.
    EXPECT_EQ(manager.convertPlainPrices(), 1);

    const QStringList stored = m_demo.rows("SELECT PRECO, DESCONTO, CPRECO, CDESCONTO FROM PEDIDO_ITEM WHERE ID_PEDIDO = '00000001'");
    ASSERT_EQ(stored.size(), 1);
    // The plain columns are zeroed. The texts are written padded ("01234,56", "03,33") and, unlike
    // the grouped "01.234,56", they carry no thousands separator.
    EXPECT_TRUE(stored[0].startsWith("0|0|")) << stored[0].toStdString();
    EXPECT_EQ(decipher(stored[0].section('|', 2, 2)), QStringLiteral("01234,56"));
    EXPECT_EQ(decipher(stored[0].section('|', 3, 3)), QStringLiteral("03,33"));
    // The orphan item keeps its plain price, and its CPRECO reads back as null.
    EXPECT_EQ(m_demo.rows("SELECT PRECO, CPRECO FROM PEDIDO_ITEM WHERE ID_PEDIDO = '00000099'"), QStringList{"5|<null>"});
    EXPECT_EQ(workingCopy(), (QStringList{"00000001|" + m_product + "|1234,56|3,33", "00000002|" + m_product + "|1234,56|0"}));
    // The list reads the working copy: the converted order keeps its total to the cent.
    EXPECT_EQ(totals(), (QStringList{"00000001=3580.32", "00000002=3703.68"}));

    // Nothing plain is left: showing again changes nothing.
    EXPECT_EQ(manager.convertPlainPrices(), 0);
    // The second call rebuilds nothing: the copy keeps exactly its two rows.
    EXPECT_EQ(workingCopy().size(), 2);
}

TEST_F(OrderManagerCipherTest, WithPlainPricesNothingIsConvertedNorRebuilt)
{
    bareOrder("00000001");
    plainItem("00000001", m_product, "1234.5600", "0");
    // A stray working-copy row for an order that does not exist. With enciphering off it must
    // survive, which proves the copy is not rebuilt.
    m_demo.exec("INSERT INTO TMP_PEDIDO_ITEM (ID_PEDIDO, CD_PROD, CD_KIT, BONIFICADO, UNIDADE, PRECO, DESCONTO) "
                "VALUES ('00000007', 1, -1, 0, 'UN', 1, 0)");
    m_directives.CPT = "NULL";
    OrderManager manager(m_demo.db(), m_demo.sessao(), m_directives);

    // No conversion: the count is 0 and PRICE keeps its plain value with a null CPRECO.
    EXPECT_EQ(manager.FormShow(), 0);
    EXPECT_EQ(m_demo.rows("SELECT PRECO, CPRECO FROM PEDIDO_ITEM"), QStringList{"1234,56|<null>"});
    EXPECT_EQ(workingCopy(), QStringList{"00000007|1|1|0"});
}

TEST_F(OrderManagerCipherTest, AFailureInTheMiddleLeavesEveryOrderAsItWas)
{
    bareOrder("00000001");
    bareOrder("00000002");
    plainItem("00000001", m_product, "1234.5600", "3.3300");
    plainItem("00000001", m_other, "10.0000", "0");
    // A stored text that is not a price: its order cannot be carried into the working copy.
    encipheredItem("00000002", m_product, QStringLiteral("XXXXXXXXXXXXXXXXXXXXXXXXX"), encipher("00,00"));
    m_demo.exec("INSERT INTO TMP_PEDIDO_ITEM (ID_PEDIDO, CD_PROD, CD_KIT, BONIFICADO, UNIDADE, PRECO, DESCONTO) "
                "VALUES ('00000007', 1, -1, 0, 'UN', 1, 0)");
    const QStringList itemsBefore = m_demo.rows("SELECT * FROM PEDIDO_ITEM ORDER BY ID_PEDIDO, CD_PROD");
    OrderManager manager(m_demo.db(), m_demo.sessao(), m_directives);
    manager.setPriceCipher(&m_demo.priceCipher());

    try {
        // Expected to throw: the message names the product whose text cannot be read.
        manager.FormShow();
        ADD_FAILURE() << "the damaged text was taken";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("O preço cifrado do produto %1 não pôde ser lido.").arg(m_product));
    }
    // Committing first means that any half-done write left in the transaction would become
    // permanent and show up in the comparisons below.
    m_demo.sessao().commitRetaining();
    EXPECT_EQ(m_demo.rows("SELECT * FROM PEDIDO_ITEM ORDER BY ID_PEDIDO, CD_PROD"), itemsBefore);
    // The stray row for order 00000007 is still there, so the working copy was not touched either.
    EXPECT_EQ(workingCopy(), QStringList{"00000007|1|1|0"});

    // Without the cipher nothing can be enciphered: the same, with its own message.
    m_demo.exec("DELETE FROM PEDIDO_ITEM WHERE ID_PEDIDO = '00000002'");
    OrderManager blind(m_demo.db(), m_demo.sessao(), m_directives);
    // Order 1's two plain items are the only ones left. Without a cipher they cannot be
    // enciphered, and the call throws before anything is changed.
    EXPECT_THROW(blind.convertPlainPrices(), std::runtime_error);
    m_demo.sessao().commitRetaining();
    // Sorted by order, order 1's two items are the first two rows of the earlier snapshot.
    EXPECT_EQ(m_demo.rows("SELECT * FROM PEDIDO_ITEM ORDER BY ID_PEDIDO, CD_PROD"), itemsBefore.mid(0, 2));
}

TEST_F(OrderManagerCipherTest, ShowingLeavesACurrentCopyAloneAndRepairsOnlyWhatIsStale)
{
    for (const char* id : {"00000001", "00000002", "00000003"})
        bareOrder(QString::fromLatin1(id));
    encipheredItem("00000001", m_product, encipher("01234,56"), encipher("03,33"));
    encipheredItem("00000002", m_product, encipher("00010,00"), encipher("00,00"));
    encipheredItem("00000003", m_product, encipher("00020,00"), encipher("00,00"));
    OrderManager manager(m_demo.db(), m_demo.sessao(), m_directives);
    manager.setPriceCipher(&m_demo.priceCipher());
    // The first showing builds the copy, with plain numbers taken from the texts (10 from
    // "00010,00").
    manager.FormShow();
    ASSERT_EQ(workingCopy(), (QStringList{"00000001|" + m_product + "|1234,56|3,33", "00000002|" + m_product + "|10|0",
                                          "00000003|" + m_product + "|20|0"}));

    // A marker in a current row (its texts unchanged) shows whether a showing rewrote it.
    m_demo.exec("UPDATE TMP_PEDIDO_ITEM SET PRECO = 7 WHERE ID_PEDIDO = '00000001'");
    // Stale: order 2's item got another text, order 3 lost its copy, and an order that is gone
    // left its copy behind.
    m_demo.exec("UPDATE PEDIDO_ITEM SET CPRECO = '" + encipher("00011,00") + "' WHERE ID_PEDIDO = '00000002'");
    m_demo.exec("DELETE FROM TMP_PEDIDO_ITEM WHERE ID_PEDIDO = '00000003'");
    m_demo.exec("INSERT INTO TMP_PEDIDO_ITEM (ID_PEDIDO, CD_PROD, CD_KIT, BONIFICADO, UNIDADE, PRECO, DESCONTO, CPRECO) "
                "VALUES ('00000007', 1, -1, 0, 'UN', 1, 0, 'X')");
    // Three kinds of stale copy: a changed text, a copy that is missing, and a copy whose order is
    // gone. Order 1 is not listed because its texts are unchanged; only its PRICE in the copy was
    // edited.
    EXPECT_EQ(orders::items::staleWorkingCopies(m_demo.db(), m_demo.sessao()),
              (QStringList{"00000002", "00000003", "00000007"}));

    manager.FormShow();

    // Order 1 keeps the edited 7, so it was not rewritten. Order 2 is rebuilt as 11, order 3 as
    // 20, and the row for 00000007 is gone.
    EXPECT_EQ(workingCopy(), (QStringList{"00000001|" + m_product + "|7|3,33", "00000002|" + m_product + "|11|0",
                                          "00000003|" + m_product + "|20|0"}));
    EXPECT_TRUE(orders::items::staleWorkingCopies(m_demo.db(), m_demo.sessao()).isEmpty());

    // A deleted order takes its copy with it.
    ASSERT_TRUE(manager.deleteOrders({"00000002"}));
    EXPECT_EQ(m_demo.scalar("SELECT COUNT(*) FROM TMP_PEDIDO_ITEM WHERE ID_PEDIDO = '00000002'"), QStringLiteral("0"));
    EXPECT_TRUE(orders::items::staleWorkingCopies(m_demo.db(), m_demo.sessao()).isEmpty());
}

TEST_F(OrderManagerCipherTest, ShowingEndsTheSessionsTransactionWhenNoCursorIsOpen)
{
    const auto number = [this](const char* sql) { return m_demo.scalar(QString::fromLatin1(sql)).toLongLong(); };
    OrderManager manager(m_demo.db(), m_demo.sessao(), m_directives);
    manager.setPriceCipher(&m_demo.priceCipher());
    // The transaction number in effect before the showing.
    const qint64 before = number("SELECT CURRENT_TRANSACTION FROM RDB$DATABASE");
    manager.FormShow();
    // Nothing older than the showing holds the engine's garbage collection back any longer.
    EXPECT_GT(number("SELECT MON$OLDEST_SNAPSHOT FROM MON$DATABASE"), before);
    EXPECT_TRUE(m_demo.sessao().isActive());

    // With a cursor open the work is committed retaining, and the cursor goes on reading.
    bareOrder("00000001");
    bareOrder("00000002");
    // A cursor left open over two orders, read up to the first row.
    platform::db::Statement open(m_demo.db(), m_demo.sessao(), QStringLiteral("SELECT ID FROM PEDIDO ORDER BY ID"));
    open.execute();
    ASSERT_FALSE(open.eof());
    manager.FormShow();
    // The cursor reads on to 00000002 after the showing, which committed with the transaction
    // retained instead of ending it.
    EXPECT_TRUE(open.next());
    EXPECT_EQ(open.field(0).asString(), QStringLiteral("00000002"));
}
