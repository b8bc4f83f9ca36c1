#include "orders/shortage/ShortageOrder.h"

#include "../DemoOrderFolder.h"
#include "exchange/config/ConfigRow.h"
#include "exchange/config/ProgramPaths.h"
#include "orders/managerui/OrderListModel.h"
#include "orders/managerui/TFrmConsultaPedido.h"
#include "platform/db/DbError.h"
#include "platform/ui/ScriptedDialogs.h"

#include <QPushButton>
#include <gtest/gtest.h>

using orders::ShortageOrder;

namespace {

const char* const NotBilled = "Pedido de falta só poderá ser gerado de pedidos faturados!";
const char* const NoList = "Impossível gerar pedido!\r\rArquivo de faltas não encontrado!";

QByteArray header(int customer, const QByteArray& order)
{
    return "1" + QByteArray::number(customer).rightJustified(8, '0') + order.leftJustified(12, ' ') + "\r\n";
}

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
    void SetUp() override
    {
        m_customer = m_demo.scalar("SELECT FIRST 1 COD_CLI FROM CLIENTE ORDER BY COD_CLI").toInt();
        const QStringList products = m_demo.rows("SELECT FIRST 3 COD_PROD FROM PRODUTO ORDER BY COD_PROD");
        ASSERT_EQ(products.size(), 3);
        m_a = products[0];
        m_b = products[1];
        m_kit = products[2];
        m_demo.exec(QStringLiteral("INSERT INTO PEDIDO (ID, CLIENTE, CODDESTINO, DESTINO, FATURAMENT, PRAZO, PRAZO2, ENVIADO, "
                                   "FATURADO, DTCRIACAO, ARQUIVO, OBSNFE) VALUES ('00000001', %1, '1', 'FILIAL', 3, 28, 35, "
                                   "'N', 'S', '2026-12-10 09:00:00', 'R161226120000.HTM', 'entregar cedo')")
                        .arg(m_customer));
        m_demo.exec("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO, ST, UNIDADE) VALUES ('00000001', "
                    + m_a + ", 10, 12.3400, 3.3300, 0.4250, 'UN')");
        m_demo.exec("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO, ST, UNIDADE) VALUES ('00000001', "
                    + m_a + ", 2, 120.0000, 1.0000, 0, 'CX')");
        m_demo.exec("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO, CPRECO, CDESCONTO, ST) VALUES "
                    "('00000001', " + m_b + ", 5, 0, 0, 'xyz', 'abc', 0)");
        m_demo.exec("INSERT INTO TMP_PEDIDO_ITEM (ID_PEDIDO, CD_PROD, CD_KIT, BONIFICADO, UNIDADE, PRECO, DESCONTO, CPRECO, "
                    "CDESCONTO) VALUES ('00000001', " + m_b + ", -1, 0, 'UN', 7.5000, 2.0000, 'xyz', 'abc')");
        m_demo.exec("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, CD_KIT, QTDE, PRECO, DESCONTO) VALUES ('00000001', " + m_kit
                    + ", 9, 1, 1.0000, 0)");
    }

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
        m_demo.folder().write("RETORNOS/F161226120000.txt",
                              prefix + header(m_customer, "00000077") + "2\r\n" + item(m_a, 50) + header(m_customer, key)
                                  + item(m_b, 99) + item(m_a, 3) + "2 linha de outro tipo\r\n" + item(m_b, 2) + item(m_a, 1)
                                  + item(m_kit, 4) + "3" + m_b.toLatin1() + "\r\n" + item(m_b, 0)
                                  + header(m_customer, "00000078") + "2\r\n" + item(m_b, 40));
    }

    using OrderManager = orders::OrderManager;

    DemoOrderFolder m_demo;
    core::TDiretivas m_directives = m_demo.directives();
    int m_customer = 0;
    QString m_a, m_b, m_kit;
};

TEST_F(ShortageOrderTest, TheMissingItemsBecomeANewOrderAtTheBilledOrdersPrices)
{
    writeList("00000001", "\xEF\xBB\xBF");
    platform::ui::ScriptedDialogs dialogs;

    EXPECT_TRUE(ShortageOrder(m_demo.db(), m_demo.sessao()).cxButton3Click(row("00000001")));

    EXPECT_EQ(dialogs.texts(), QStringList{});
    EXPECT_EQ(m_demo.rows("SELECT ID, CLIENTE, CODDESTINO, DESTINO, FATURAMENT, PRAZO, PRAZO2, FATURADO, ENVIADO, ARQUIVO, "
                          "PEDORIGINA, OBSNFE, IIF(DTCRIACAO > '2026-12-11', 'new', 'old') FROM PEDIDO ORDER BY ID"),
              (QStringList{QStringLiteral("00000001|%1|1|FILIAL|3|28|35|S|N|R161226120000.HTM|<null>|entregar cedo|old").arg(m_customer),
                           QStringLiteral("00000002|%1|1|FILIAL|3|28|35|N|N|<null>|<null>|entregar cedo|new").arg(m_customer)}));
    // The first product once, in its unit, at its price; the enciphered one with its texts and
    // working copy; the kit's product and the zero quantity left out.
    EXPECT_EQ(m_demo.rows("SELECT CD_PROD, CD_KIT, BONIFICADO, QTDE, CAST(PRECO AS VARCHAR(20)), CAST(DESCONTO AS VARCHAR(20)), "
                          "CAST(ST AS VARCHAR(20)), CPRECO, CDESCONTO, UNIDADE FROM PEDIDO_ITEM WHERE ID_PEDIDO = '00000002' ORDER BY CD_PROD"),
              (QStringList{m_a + "|-1|0|4|12.3400|3.3300|0.4250|<null>|<null>|UN", m_b + "|-1|0|2|0.0000|0.0000|0.0000|xyz|abc|UN"}));
    EXPECT_EQ(m_demo.rows("SELECT CD_PROD, CAST(PRECO AS VARCHAR(20)), CAST(DESCONTO AS VARCHAR(20)), CPRECO FROM TMP_PEDIDO_ITEM WHERE ID_PEDIDO = '00000002'"),
              QStringList{m_b + "|7.5000|2.0000|xyz"});
    EXPECT_EQ(m_demo.scalar("SELECT ID FROM ID"), QStringLiteral("2"));
    // The scratch rows carry the key the list knows the order by; the cut line read as 0.
    EXPECT_EQ(m_demo.rows("SELECT PEDIDO, CD_PROD, QTDE FROM ITEMFALTA ORDER BY CD_PROD, QTDE"),
              (QStringList{"00000001|" + m_a + "|1", "00000001|" + m_a + "|3", "00000001|" + m_b + "|0",
                           "00000001|" + m_b + "|0", "00000001|" + m_b + "|2", "00000001|" + m_kit + "|4"}));
}

TEST_F(ShortageOrderTest, AnOrderOfTheOtherProgramIsFoundByItsNumber)
{
    m_demo.exec("UPDATE PEDIDO SET PEDORIGINA = '  A-5531 ' WHERE ID = '00000001'");
    m_demo.exec("UPDATE ID SET ID = 41");
    writeList("A-5531");
    platform::ui::ScriptedDialogs dialogs;

    EXPECT_TRUE(ShortageOrder(m_demo.db(), m_demo.sessao()).cxButton3Click(row("00000001")));

    EXPECT_EQ(m_demo.scalar("SELECT COUNT(*) FROM PEDIDO_ITEM WHERE ID_PEDIDO = '00000042'"), QStringLiteral("2"));
    EXPECT_EQ(m_demo.rows("SELECT DISTINCT PEDIDO FROM ITEMFALTA"), QStringList{"A-5531"});
}

TEST_F(ShortageOrderTest, WhatCannotBeBuiltIsSaidAndChangesNothing)
{
    platform::ui::ScriptedDialogs dialogs;
    ShortageOrder shortage(m_demo.db(), m_demo.sessao());
    m_demo.exec("INSERT INTO ITEMFALTA (PEDIDO, CD_PROD, QTDE) VALUES ('old', 1, 1)");

    // No list for the order, or a stored name that would lead out of RETORNOS.
    EXPECT_FALSE(shortage.cxButton3Click(row("00000001")));
    m_demo.folder().write("F161226120000.txt", header(m_customer, "00000001") + "2\r\n" + item(m_a, 1));
    m_demo.exec("UPDATE PEDIDO SET ARQUIVO = '../R161226120000.HTM' WHERE ID = '00000001'");
    EXPECT_FALSE(shortage.cxButton3Click(row("00000001")));
    m_demo.exec("UPDATE PEDIDO SET ARQUIVO = NULL WHERE ID = '00000001'");
    EXPECT_FALSE(shortage.cxButton3Click(row("00000001")));
    m_demo.exec("UPDATE PEDIDO SET ARQUIVO = 'r161226120000.htm' WHERE ID = '00000001'");

    // A list without the order's header (here: the customer without its leading zeros).
    m_demo.folder().write("RETORNOS/f161226120000.txt", "1" + QByteArray::number(m_customer).rightJustified(8, ' ')
                                                           + "00000001    \r\n2\r\n" + item(m_a, 1));
    EXPECT_FALSE(shortage.cxButton3Click(row("00000001")));

    // Not billed.
    m_demo.exec("UPDATE PEDIDO SET FATURADO = 'N' WHERE ID = '00000001'");
    EXPECT_FALSE(shortage.cxButton3Click(row("00000001")));

    EXPECT_EQ(dialogs.texts(), (QStringList{NoList, NoList, NoList,
                                            "Impossível gerar pedido!\r\rO pedido 00000001 não consta do arquivo de faltas!",
                                            NotBilled}));
    EXPECT_EQ(m_demo.rows("SELECT ID FROM PEDIDO"), QStringList{"00000001"});
    EXPECT_EQ(m_demo.rows("SELECT PEDIDO FROM ITEMFALTA"), QStringList{"old"});
}

TEST_F(ShortageOrderTest, AHeaderWithoutItemsEmptiesTheScratchTableAndMakesNoOrder)
{
    m_demo.exec("INSERT INTO ITEMFALTA (PEDIDO, CD_PROD, QTDE) VALUES ('old', 1, 1)");
    m_demo.folder().write("RETORNOS/F161226120000.txt", header(m_customer, "00000001") + item(m_a, 5));
    platform::ui::ScriptedDialogs dialogs;

    EXPECT_TRUE(ShortageOrder(m_demo.db(), m_demo.sessao()).cxButton3Click(row("00000001")));

    EXPECT_EQ(m_demo.scalar("SELECT COUNT(*) FROM ITEMFALTA"), QStringLiteral("0"));
    EXPECT_EQ(m_demo.rows("SELECT ID FROM PEDIDO"), QStringList{"00000001"});
}

TEST_F(ShortageOrderTest, AFailingStatementTakesBackTheItemsOfThisOrder)
{
    writeList("00000001");
    // The order counter at a value that no order key can take.
    m_demo.exec("UPDATE ID SET ID = 2147483647");
    platform::ui::ScriptedDialogs dialogs;

    EXPECT_THROW(ShortageOrder(m_demo.db(), m_demo.sessao()).cxButton3Click(row("00000001")), platform::db::DbError);

    m_demo.sessao().commitRetaining();
    EXPECT_EQ(m_demo.scalar("SELECT COUNT(*) FROM ITEMFALTA"), QStringLiteral("0"));
    EXPECT_EQ(m_demo.rows("SELECT ID FROM PEDIDO"), QStringList{"00000001"});
    EXPECT_EQ(m_demo.scalar("SELECT ID FROM ID"), QStringLiteral("2147483647"));
}

TEST_F(ShortageOrderTest, TheOrderManagersButtonBuildsItAndShowsTheNewOrder)
{
    writeList("00000001");
    exchange::TConfigCon config;
    exchange::PathConfig paths;
    platform::ui::ScriptedDialogs dialogs;
    // The fixture's enciphered texts are stand-ins no cipher reads: the window shows as with plain
    // prices, where it converts nothing.
    m_directives.CPT = "NULL";
    auto* window = new orders::TFrmConsultaPedido({m_demo.db(), m_demo.sessao(), m_directives, config, paths, {}, {}, {}});
    ASSERT_EQ(window->model()->rowCount(), 1);
    QPushButton* button = window->button("btnPedFaltas");
    ASSERT_TRUE(button->isEnabled());

    button->click();

    EXPECT_EQ(dialogs.texts(), QStringList{});
    ASSERT_EQ(window->model()->rowCount(), 2);
    EXPECT_EQ(m_demo.scalar("SELECT COUNT(*) FROM PEDIDO_ITEM WHERE ID_PEDIDO = '00000002'"), QStringLiteral("2"));
    delete window;
}
