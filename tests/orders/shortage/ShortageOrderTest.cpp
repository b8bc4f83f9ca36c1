/*
 * Tests ShortageOrder::buildFor, which takes an order manager row for a billed order and finds its
 * shortage list in RETORNOS; the file the tests write for a stored return R….HTM is F….txt. It
 * copies the list's item lines into the ITEMFALTA table and creates a new order whose items are
 * priced through LinePricing at the billed order's header. The fixture inserts one billed order
 * with items in the demo database. row() fetches that order as the manager lists it, and writeList
 * writes its list. The tests cover the success path, refusals and their messages, lookup by
 * PEDORIGINA, undo on a database error, the manager's button, and how this build interacts with
 * the shortage import.
 */
#include "orders/shortage/ShortageOrder.h"

#include "../DemoOrderFolder.h"
#include "core/config/ConfigRow.h"
#include "core/config/ProgramPaths.h"
#include "exchange/shortageimport/ShortageImport.h"
#include "orders/pricing/LinePricing.h"
#include "orders/managerui/OrderListModel.h"
#include "orders/managerui/TFrmConsultaPedido.h"
#include "platform/db/DbError.h"
#include "platform/ui/ScriptedDialogs.h"

#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

using orders::ShortageOrder;

namespace {

// Shown when the order is not billed; this check runs before the list's header is looked up (see
// the last refusal below).
const char* const NotBilled = "Pedido de falta só poderá ser gerado de pedidos faturados!";
// Shown when no list file can be opened for the order's stored return name.
const char* const NoList = "Impossível gerar pedido!\r\rArquivo de faltas não encontrado!";

// The customer is zero-padded to 8 characters, so the header matches
// ShortageList::customerColumns.
QByteArray header(int customer, const QByteArray& order)
{
    return "1" + QByteArray::number(customer).rightJustified(8, '0') + order.leftJustified(12, ' ') + "\r\n";
}

// Quantities are zero-padded, so item(p, 3) ends in "0000000003".
QByteArray item(const QString& product, int quantity)
{
    return "3" + product.toLatin1().rightJustified(11, ' ') + QByteArray(13, ' ')
           + QByteArray::number(quantity).rightJustified(10, '0') + "\r\n";
}

} // namespace

// The billed order "00000001" of a demo customer: two products bought on their own (the first in
// two units), a third only inside a kit; its return "R161226120000.HTM".
class ShortageOrderTest : public ::testing::Test
{
protected:
    // Takes the first customer and the first three products in the demo database, then inserts
    // billed, unsent order 00000001 with its return name.
    void SetUp() override
    {
        m_customer = m_demo.scalar("SELECT FIRST 1 COD_CLI FROM CLIENTE ORDER BY COD_CLI").toInt();
        const QStringList products = m_demo.rows("SELECT FIRST 3 COD_PROD FROM PRODUTO ORDER BY COD_PROD");
        // The product indexes below need three rows.
        ASSERT_EQ(products.size(), 3);
        m_a = products[0];
        m_b = products[1];
        m_kit = products[2];
        m_demo.exec(QStringLiteral("INSERT INTO PEDIDO (ID, CLIENTE, CODDESTINO, DESTINO, FATURAMENT, PRAZO, PRAZO2, ENVIADO, "
                                   "FATURADO, DTCRIACAO, ARQUIVO, OBSNFE) VALUES ('00000001', %1, '1', 'FILIAL', 3, 28, 35, "
                                   "'N', 'S', '2026-12-10 09:00:00', 'R161226120000.HTM', 'entregar cedo')")
                        .arg(m_customer));
        // m_a appears on two billed lines at their own prices and units. The new order's single
        // m_a line must take neither price nor the CX unit.
        m_demo.exec("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO, ST, UNIDADE) VALUES ('00000001', "
                    + m_a + ", 10, 12.3400, 3.3300, 0.4250, 'UN')");
        m_demo.exec("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO, ST, UNIDADE) VALUES ('00000001', "
                    + m_a + ", 2, 120.0000, 1.0000, 0, 'CX')");
        // m_b's billed line has zero prices and enciphered texts, and a TMP_PEDIDO_ITEM row gives
        // it other prices. The expected prices come only from LinePricing.
        m_demo.exec("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO, CPRECO, CDESCONTO, ST) VALUES "
                    "('00000001', " + m_b + ", 5, 0, 0, 'xyz', 'abc', 0)");
        m_demo.exec("INSERT INTO TMP_PEDIDO_ITEM (ID_PEDIDO, CD_PROD, CD_KIT, BONIFICADO, UNIDADE, PRECO, DESCONTO, CPRECO, "
                    "CDESCONTO) VALUES ('00000001', " + m_b + ", -1, 0, 'UN', 7.5000, 2.0000, 'xyz', 'abc')");
        // m_kit is bought only inside kit 9, yet its missing units still become a plain line
        // (CD_KIT -1).
        m_demo.exec("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, CD_KIT, QTDE, PRECO, DESCONTO) VALUES ('00000001', " + m_kit
                    + ", 9, 1, 1.0000, 0)");
    }

    // Lists orders through OrderManager with the fixture's directives and returns the row for the
    // given ID, as the manager's button would pass it. If there is no match, it records a failure
    // and returns a default row.
    orders::OrderListRow row(const QString& id)
    {
        OrderManager manager(m_demo.db(), m_demo.sessao(), m_directives);
        for (const orders::OrderListRow& r : manager.list())
            if (r.order.ID == id)
                return r;
        ADD_FAILURE() << "no order " << id.toStdString();
        return {};
    }

    // The list of the order's return: another order first, then this one's header, a line that
    // is never an item, the missing items (the first product twice), the kit's product, a cut
    // line and a quantity of 0.
    void writeList(const QByteArray& key, const QByteArray& prefix = {})
    {
        // For key 00000001 the counted lines are m_a 3+1=4, m_b 2+0+0=2 (the cut line reads as 0)
        // and m_kit 4. The 99 right after the header, the 50 of order 00000077 and the 40 after
        // header 00000078 are not counted.
        m_demo.folder().write("RETORNOS/F161226120000.txt",
                              prefix + header(m_customer, "00000077") + "2\r\n" + item(m_a, 50) + header(m_customer, key)
                                  + item(m_b, 99) + item(m_a, 3) + "2 linha de outro tipo\r\n" + item(m_b, 2) + item(m_a, 1)
                                  + item(m_kit, 4) + "3" + m_b.toLatin1() + "\r\n" + item(m_b, 0)
                                  + header(m_customer, "00000078") + "2\r\n" + item(m_b, 40));
    }

    using OrderManager = orders::OrderManager;

    DemoOrderFolder m_demo;
    // This is a copy, so each test can change directives such as CPT without touching the demo
    // folder's own values.
    core::TDiretivas m_directives = m_demo.directives();
    int m_customer = 0;
    QString m_a, m_b, m_kit;
};

TEST_F(ShortageOrderTest, TheMissingItemsBecomeANewOrderPricedAtTheBilledOrdersConditionAndTerm)
{
    // A byte-order mark before the file's first header must not hide the other order's header or
    // this one.
    writeList("00000001", "\xEF\xBB\xBF");
    // Set to "NULL", the value the plain-price directive sets in these tests use.
    m_directives.CPT = "NULL";
    // Records every message text; a successful build is expected to show none.
    platform::ui::ScriptedDialogs dialogs;

    EXPECT_TRUE(ShortageOrder(m_demo.db(), m_demo.sessao(), m_directives, &m_demo.priceCipher()).buildFor(row("00000001")));

    EXPECT_EQ(dialogs.texts(), QStringList{});
    // The new order copies the billed header's customer, destination, condition, terms and OBSNFE.
    // It is unbilled, has no return name or PEDORIGINA, and has a fresh creation stamp.
    EXPECT_EQ(m_demo.rows("SELECT ID, CLIENTE, CODDESTINO, DESTINO, FATURAMENT, PRAZO, PRAZO2, FATURADO, ENVIADO, ARQUIVO, "
                          "PEDORIGINA, OBSNFE, IIF(DTCRIACAO > '2026-12-11', 'new', 'old') FROM PEDIDO ORDER BY ID"),
              (QStringList{QStringLiteral("00000001|%1|1|FILIAL|3|28|35|S|N|R161226120000.HTM|<null>|entregar cedo|old").arg(m_customer),
                           QStringLiteral("00000002|%1|1|FILIAL|3|28|35|N|N|<null>|<null>|entregar cedo|new").arg(m_customer)}));
    // Each product once with its quantities added up, the kit's product too, at the price the
    // order window gives the line on the billed order's header, not at the billed items' own
    // prices; the zero quantities left out.
    QStringList expected;
    // The new order's key with the billed header's customer, destination (1), FATURAMENT (3) and
    // PRAZO (28). The expected line prices come from this window, not from the billed items.
    orders::pricing::LinePricing window(m_demo.db(), m_demo.sessao(), m_directives, {"00000002", m_customer, 1, 3, 28});
    for (const auto& [product, quantity] : {std::pair{m_a, 4}, std::pair{m_b, 2}, std::pair{m_kit, 4}}) {
        // An empty optional would mean the window cannot price the product, and the expectation
        // could not be built.
        const std::optional<orders::ProductRow> line = window.price(product.toInt(), quantity);
        ASSERT_TRUE(line);
        // Every line is expected with kit -1, BONIFICADO 0 and unit UN, whatever units the billed
        // lines had.
        expected << QStringLiteral("%1|-1|0|%2|%3|%4|UN").arg(product).arg(quantity).arg(line->PRECO.toPlainString(), line->DESCONTO.toPlainString());
    }
    EXPECT_EQ(m_demo.rows("SELECT CD_PROD, CD_KIT, BONIFICADO, QTDE, CAST(PRECO AS VARCHAR(20)), CAST(DESCONTO AS VARCHAR(20)), "
                          "UNIDADE FROM PEDIDO_ITEM WHERE ID_PEDIDO = '00000002' ORDER BY CD_PROD"),
              expected);
    // m_a's billed price must not carry over.
    EXPECT_NE(m_demo.scalar("SELECT CAST(PRECO AS VARCHAR(20)) FROM PEDIDO_ITEM WHERE ID_PEDIDO = '00000002' AND CD_PROD = " + m_a),
              QStringLiteral("12.3400"));
    // The order counter moved from 1 to 2 for the new key.
    EXPECT_EQ(m_demo.scalar("SELECT ID FROM ID"), QStringLiteral("2"));
    // The scratch rows carry the key the list knows the order by; the cut line read as 0.
    EXPECT_EQ(m_demo.rows("SELECT PEDIDO, CD_PROD, QTDE FROM ITEMFALTA ORDER BY CD_PROD, QTDE"),
              (QStringList{"00000001|" + m_a + "|1", "00000001|" + m_a + "|3", "00000001|" + m_b + "|0",
                           "00000001|" + m_b + "|0", "00000001|" + m_b + "|2", "00000001|" + m_kit + "|4"}));

    // A second click finds the order made and makes no other.
    EXPECT_FALSE(ShortageOrder(m_demo.db(), m_demo.sessao(), m_directives, &m_demo.priceCipher()).buildFor(row("00000001")));
    EXPECT_EQ(dialogs.texts(), QStringList{"Impossível gerar pedido!\r\rO pedido de faltas 00000002 já foi gerado para o pedido 00000001."});
    EXPECT_EQ(m_demo.scalar("SELECT COUNT(*) FROM PEDIDO"), QStringLiteral("2"));
}

TEST_F(ShortageOrderTest, AnOrderOfTheOtherProgramIsFoundByItsNumber)
{
    // The blanks around PEDORIGINA are trimmed: ITEMFALTA stores "A-5531".
    m_demo.exec("UPDATE PEDIDO SET PEDORIGINA = '  A-5531 ' WHERE ID = '00000001'");
    // The counter at 41 makes the new key 00000042.
    m_demo.exec("UPDATE ID SET ID = 41");
    writeList("A-5531");
    platform::ui::ScriptedDialogs dialogs;

    EXPECT_TRUE(ShortageOrder(m_demo.db(), m_demo.sessao(), m_directives, &m_demo.priceCipher()).buildFor(row("00000001")));

    EXPECT_EQ(m_demo.scalar("SELECT COUNT(*) FROM PEDIDO_ITEM WHERE ID_PEDIDO = '00000042'"), QStringLiteral("3"));
    EXPECT_EQ(m_demo.rows("SELECT DISTINCT PEDIDO FROM ITEMFALTA"), QStringList{"A-5531"});
}

TEST_F(ShortageOrderTest, WhatCannotBeBuiltIsSaidAndChangesNothing)
{
    platform::ui::ScriptedDialogs dialogs;
    // One instance is reused for every refusal below.
    ShortageOrder shortage(m_demo.db(), m_demo.sessao(), m_directives, &m_demo.priceCipher());
    // A leftover row that the refusals must leave in place, unlike the empty-header case below.
    m_demo.exec("INSERT INTO ITEMFALTA (PEDIDO, CD_PROD, QTDE) VALUES ('old', 1, 1)");

    // No list for the order, or a stored name that would lead out of RETORNOS.
    EXPECT_FALSE(shortage.buildFor(row("00000001")));
    // The list sits beside RETORNOS, not in it, so a stored name reaching one folder up is still
    // refused with NoList.
    m_demo.folder().write("F161226120000.txt", header(m_customer, "00000001") + "2\r\n" + item(m_a, 1));
    m_demo.exec("UPDATE PEDIDO SET ARQUIVO = '../R161226120000.HTM' WHERE ID = '00000001'");
    EXPECT_FALSE(shortage.buildFor(row("00000001")));
    m_demo.exec("UPDATE PEDIDO SET ARQUIVO = NULL WHERE ID = '00000001'");
    EXPECT_FALSE(shortage.buildFor(row("00000001")));
    // With lower-case letters the list f….txt is found, so the next refusal comes from the header,
    // not the file.
    m_demo.exec("UPDATE PEDIDO SET ARQUIVO = 'r161226120000.htm' WHERE ID = '00000001'");

    // A list without the order's header (here: the customer without its leading zeros).
    m_demo.folder().write("RETORNOS/f161226120000.txt", "1" + QByteArray::number(m_customer).rightJustified(8, ' ')
                                                           + "00000001    \r\n2\r\n" + item(m_a, 1));
    EXPECT_FALSE(shortage.buildFor(row("00000001")));

    // Not billed.
    m_demo.exec("UPDATE PEDIDO SET FATURADO = 'N' WHERE ID = '00000001'");
    EXPECT_FALSE(shortage.buildFor(row("00000001")));

    EXPECT_EQ(dialogs.texts(), (QStringList{NoList, NoList, NoList,
                                            "Impossível gerar pedido!\r\rO pedido 00000001 não consta do arquivo de faltas!",
                                            NotBilled}));
    // No refusal created an order or emptied ITEMFALTA.
    EXPECT_EQ(m_demo.rows("SELECT ID FROM PEDIDO"), QStringList{"00000001"});
    EXPECT_EQ(m_demo.rows("SELECT PEDIDO FROM ITEMFALTA"), QStringList{"old"});
}

TEST_F(ShortageOrderTest, AHeaderWithoutItemsEmptiesTheScratchTableAndMakesNoOrder)
{
    m_demo.exec("INSERT INTO ITEMFALTA (PEDIDO, CD_PROD, QTDE) VALUES ('old', 1, 1)");
    // The only item follows the header directly, so it is never read: the header is found with no
    // items.
    m_demo.folder().write("RETORNOS/F161226120000.txt", header(m_customer, "00000001") + item(m_a, 5));
    platform::ui::ScriptedDialogs dialogs;

    // The build reports true even though it made no order; ITEMFALTA is emptied anyway.
    EXPECT_TRUE(ShortageOrder(m_demo.db(), m_demo.sessao(), m_directives, &m_demo.priceCipher()).buildFor(row("00000001")));

    EXPECT_EQ(m_demo.scalar("SELECT COUNT(*) FROM ITEMFALTA"), QStringLiteral("0"));
    EXPECT_EQ(m_demo.rows("SELECT ID FROM PEDIDO"), QStringList{"00000001"});
}

TEST_F(ShortageOrderTest, AFailingStatementTakesBackTheItemsOfThisOrder)
{
    writeList("00000001");
    // The order counter at a value that no order key can take.
    m_demo.exec("UPDATE ID SET ID = 2147483647");
    platform::ui::ScriptedDialogs dialogs;

    // The DbError is not caught inside buildFor.
    EXPECT_THROW(ShortageOrder(m_demo.db(), m_demo.sessao(), m_directives, &m_demo.priceCipher()).buildFor(row("00000001")), platform::db::DbError);

    // Committing here would keep anything buildFor left pending, so the zero count shows the rows
    // it wrote were undone, not merely uncommitted.
    m_demo.sessao().commitRetaining();
    EXPECT_EQ(m_demo.scalar("SELECT COUNT(*) FROM ITEMFALTA"), QStringLiteral("0"));
    EXPECT_EQ(m_demo.rows("SELECT ID FROM PEDIDO"), QStringList{"00000001"});
    // The counter kept its value, so its increment was undone with the rest.
    EXPECT_EQ(m_demo.scalar("SELECT ID FROM ID"), QStringLiteral("2147483647"));
}

TEST_F(ShortageOrderTest, TheOrderManagersButtonBuildsItAndShowsTheNewOrder)
{
    writeList("00000001");
    core::TConfigCon config;
    core::PathConfig paths;
    platform::ui::ScriptedDialogs dialogs;
    // The fixture's enciphered texts are stand-ins no cipher reads: the window shows as with plain
    // prices, where it converts nothing.
    m_directives.CPT = "NULL";
    // The window is built over the fixture's database and session. The trailing members are left
    // default, and the window lists the one billed order.
    auto* window = new orders::TFrmConsultaPedido({m_demo.db(), m_demo.sessao(), m_directives, config, paths, {}, {}, {}});
    ASSERT_EQ(window->model()->rowCount(), 1);
    // The shortage button starts enabled for the listed billed order.
    QPushButton* button = window->button("btnPedFaltas");
    ASSERT_TRUE(button->isEnabled());

    button->click();

    EXPECT_EQ(dialogs.texts(), QStringList{});
    // The window's model is refreshed and now lists the new order too.
    ASSERT_EQ(window->model()->rowCount(), 2);
    EXPECT_EQ(m_demo.scalar("SELECT COUNT(*) FROM PEDIDO_ITEM WHERE ID_PEDIDO = '00000002'"), QStringLiteral("3"));
    // The window has no parent, so it is deleted here.
    delete window;
}

// "Relatórios" (the shortage import) and "Ped. de Faltas" for one billed order of the demo's
// header: whichever comes first makes the one shortage order, priced at the billed order's
// condition and term (its items were bought at other prices); the other is refused and says why.
TEST(ShortageOrders, BothWaysMakeOneOrderAtOnePrice)
{
    DemoOrderFolder demo;
    core::TDiretivas directives = demo.directives();
    directives.CPT = "NULL";
    // Puts the conversion library into the demo folder before the import runs.
    ASSERT_TRUE(QFile(QStringLiteral(TESSORA_BREVANTO_LIBRARY)).copy(demo.folder().file("Brevanto.so")));
    const QString product = demo.scalar("SELECT FIRST 1 COD_PROD FROM PRODUTO ORDER BY COD_PROD");
    // This order's header values differ from the fixture's: destination '2', FATURAMENT 1, PRAZO
    // 3.
    demo.exec("INSERT INTO PEDIDO (ID, CLIENTE, CODDESTINO, FATURAMENT, PRAZO, ENVIADO, FATURADO, DTCRIACAO, ARQUIVO) VALUES "
              "('00000005', 10001, '2', 1, 3, 'N', 'S', CURRENT_TIMESTAMP, 'R161226120000.HTM')");
    // The billed price 99.9900 must differ from the window's price (asserted below), so the test
    // can tell which one was used.
    demo.exec("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO, ST, UNIDADE) VALUES ('00000005', " + product
              + ", 10, 99.9900, 0, 0, 'UN')");
    // The counter at 5 makes the next key 00000006.
    demo.exec("UPDATE ID SET ID = 5");
    // A "2" line follows the header, so the item with 4 units is counted.
    demo.folder().write("RETORNOS/F161226120000.txt", header(10001, "00000005") + "2\r\n" + item(product, 4));
    // The return as the conversion library hands it on: no condition, term or branch.
    demo.folder().write("RETORNOS/retorno.xml", ("<retorno>\n <pedido numero=\"00000005\" cliente=\"10001\">\n  <falta produto=\""
                                                 + product + "\" quantidade=\"4\"/>\n </pedido>\n</retorno>\n").toUtf8());
    // The branch list's texts start with the code; "2 - " selects the billed order's destination
    // '2'.
    const QStringList branches = exchange::ShortageImport::branchItems(demo.db(), demo.sessao());
    const auto branchTwo = std::find_if(branches.begin(), branches.end(), [](const QString& b) { return b.startsWith("2 - "); });
    ASSERT_NE(branchTwo, branches.end());
    // Runs the import on retorno.xml with branch two chosen through the options callback.
    const auto importShortages = [&] {
        exchange::ShortageImport shortage(demo.db(), demo.sessao(), directives, nullptr,
                                          {[&] { return exchange::ShortageImportOptions::from(0, {}, *branchTwo); }, {}});
        shortage.ImportShortageOrders(demo.folder().file("RETORNOS/retorno.xml"), QString());
    };
    // Finds the billed order as the manager lists it and builds from that row with no price
    // cipher.
    const auto orderManagers = [&] {
        orders::OrderManager manager(demo.db(), demo.sessao(), directives);
        for (const orders::OrderListRow& r : manager.list())
            if (r.order.ID == "00000005")
                return ShortageOrder(demo.db(), demo.sessao(), directives, nullptr).buildFor(r);
        ADD_FAILURE() << "the billed order is not listed";
        return false;
    };
    // The price the window gives 4 units at customer 10001, destination 2, FATURAMENT 1 and PRAZO
    // 3. The optional is dereferenced unchecked.
    const QString priced = orders::pricing::LinePricing(demo.db(), demo.sessao(), directives, {"00000006", 10001, 2, 1, 3})
                               .price(product.toInt(), 4)
                               ->PRECO.toPlainString();
    ASSERT_NE(priced, QStringLiteral("99.9900"));
    // Each item as quantity|price|FATURAMENT|PRAZO, so one row shows both the price and the header
    // it was made at.
    const auto madeFor = [&](const char* order) {
        return demo.rows(QStringLiteral("SELECT I.QTDE, CAST(I.PRECO AS VARCHAR(20)), P.FATURAMENT, P.PRAZO FROM PEDIDO_ITEM I "
                                        "JOIN PEDIDO P ON P.ID = I.ID_PEDIDO WHERE I.ID_PEDIDO = '%1'").arg(QLatin1String(order)));
    };

    // The import first; the manager's button then refuses.
    {
        platform::ui::ScriptedDialogs dialogs;
        dialogs.answer(platform::ui::Answer::Yes); // the imported orders go to the order manager
        importShortages();
        // The import made 00000006 at the window's price and at the billed order's condition 1 and
        // term 3, although the XML carried neither.
        EXPECT_EQ(madeFor("00000006"), QStringList{"4|" + priced + "|1|3"});
        EXPECT_FALSE(orderManagers());
        EXPECT_EQ(dialogs.texts().last(), "Impossível gerar pedido!\r\rO pedido de faltas 00000006 já foi gerado para o pedido 00000005.");
        EXPECT_EQ(demo.scalar("SELECT COUNT(*) FROM PEDIDO"), QStringLiteral("2"));
    }
    // Deleted, it can be made again: by the manager's button now, at the same price; the import
    // then makes none.
    demo.exec("DELETE FROM PEDIDO_ITEM WHERE ID_PEDIDO = '00000006'");
    demo.exec("DELETE FROM PEDIDO WHERE ID = '00000006'");
    {
        platform::ui::ScriptedDialogs dialogs;
        EXPECT_TRUE(orderManagers());
        // Keys are zero-padded to eight digits, so MAX on the text picks the newest.
        const QString made = demo.scalar("SELECT MAX(ID) FROM PEDIDO");
        EXPECT_EQ(madeFor(made.toLatin1().constData()), QStringList{"4|" + priced + "|1|3"});
        demo.folder().write("RETORNOS/retorno.xml", ("<retorno>\n <pedido numero=\"00000005\" cliente=\"10001\">\n  <falta produto=\""
                                                     + product + "\" quantidade=\"4\"/>\n </pedido>\n</retorno>\n").toUtf8());
        dialogs.answer(platform::ui::Answer::Yes);
        importShortages();
        // The joined texts are searched because the import shows other messages besides this one.
        EXPECT_TRUE(dialogs.texts().join(u'\n').contains("O pedido de faltas " + made + " já foi gerado para o pedido 00000005."))
            << dialogs.texts().join(u'\n').toStdString();
        EXPECT_EQ(demo.scalar("SELECT COUNT(*) FROM PEDIDO"), QStringLiteral("2"));
    }
}
