#include "orders/transmission/OrderTransmission.h"

#include "../DemoOrderFolder.h"
#include "exchange/config/ConfigRow.h"
#include "exchange/config/ProgramPaths.h"
#include "platform/ui/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QDir>

using orders::TransmitRow;
using platform::ui::Answer;

class OrderTransmissionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_directives = m_demo.directives();
        m_directives.BLK_PED_INF_MIN = "N";
        exchange::ConfigRow row(m_demo.db(), m_demo.sessao());
        row.insertIfMissing(QStringLiteral("12"));
        row.setPrograma(3);
        // Vandrel made the exchange folders at the first load.
        QDir().mkpath(m_demo.folder().file("enviar"));
        m_product = m_demo.scalar("SELECT FIRST 1 COD_PROD FROM PRODUTO ORDER BY COD_PROD");
        m_demo.exec("INSERT INTO PEDIDO (ID, CLIENTE, CODDESTINO, FATURAMENT, PRAZO, ENVIADO, FATURADO) VALUES "
                    "('00000001', 5, '1', 1, 28, '1', 'N')");
        m_demo.exec("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO) VALUES ('00000001', " + m_product
                    + ", 12, 1234.5600, 0)");
    }

    QVector<TransmitRow> list() const
    {
        return {{"00000001", "1", "N", "5", "1", "1", "28", "", "obs", QDateTime(QDate(2026, 12, 16), QTime(10, 0))},
                {"00000002", "1", "N", "6", "1", "1", "28", "", "", QDateTime(QDate(2026, 12, 16), QTime(11, 0))},
                {"00000003", "0", "N", "7", "1", "1", "28", "", "", {}}};
    }

    DemoOrderFolder m_demo;
    core::TDiretivas m_directives;
    exchange::TConfigCon m_config;
    exchange::PathConfig m_paths;
    QString m_product;
};

TEST_F(OrderTransmissionTest, MarkedOrdersWithItemsGoIntoTheStandardProgramsFileAndTheProgramComesBack)
{
    platform::ui::ScriptedDialogs dialogs;
    dialogs.answer({Answer::Yes, Answer::Yes});
    int workflowFor = -2;
    orders::OrderTransmission transmission(m_demo.db(), m_demo.sessao(), m_directives, m_directives, m_config, m_paths,
                                           {{}, [&workflowFor](int previous) { workflowFor = previous; }});

    transmission.Button1Click(list());

    ASSERT_EQ(dialogs.texts().size(), 2) << dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(dialogs.texts()[0], QStringLiteral("Confirmar a seleção de (2) pedidos para transmissão?"));
    EXPECT_EQ(dialogs.texts()[1], QStringLiteral("Pedidos prontos para transmissão!\rDeseja conectar?"));
    EXPECT_EQ(workflowFor, 3);
    EXPECT_TRUE(m_config.orderManagerExchange);
    EXPECT_EQ(m_demo.folder().read("CurrentLayout.txt"), "3\r\n");
    EXPECT_EQ(exchange::ConfigRow(m_demo.db(), m_demo.sessao()).programa(), 3);
    // Only the order with items is in the file, once.
    const QByteArray json = m_demo.folder().read("enviar/PEDIDO.JSON");
    EXPECT_EQ(json.count("NRPEDCLI"), 1);
    EXPECT_TRUE(json.contains("\"NRPEDCLI\":\"00000001\"\r\n"));
    EXPECT_TRUE(json.contains("\"CDPROD\":\"" + m_product.toLatin1() + "\"\r\n,\"QTDE\":\"12\"\r\n"));
}

TEST_F(OrderTransmissionTest, WithoutTheStandardProgramNothingIsWrittenAndTheProgramIsRestored)
{
    m_demo.exec("DELETE FROM PROGRAMAS WHERE CODIGO = 1");
    platform::ui::ScriptedDialogs dialogs;
    dialogs.answer(Answer::Yes);
    orders::OrderTransmission transmission(m_demo.db(), m_demo.sessao(), m_directives, m_directives, m_config, m_paths, {});

    transmission.Button1Click(list());

    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_EQ(dialogs.texts()[1],
              QStringLiteral("Para transmitir, é necessário ir em configurações e configurar para programa padrão!"));
    EXPECT_FALSE(m_demo.folder().exists("enviar/PEDIDO.JSON"));
    EXPECT_EQ(exchange::ConfigRow(m_demo.db(), m_demo.sessao()).programa(), 3);
}

TEST_F(OrderTransmissionTest, NothingMarkedWithItemsSaysSo)
{
    platform::ui::ScriptedDialogs dialogs;
    orders::OrderTransmission transmission(m_demo.db(), m_demo.sessao(), m_directives, m_directives, m_config, m_paths, {});
    transmission.Button1Click({list()[1]});
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Pedido(s) deve(m) ser selecionado(s) para transmissão!")});
    transmission.Button1Click({});
    EXPECT_EQ(dialogs.texts().value(1), QStringLiteral("Não existem pedidos para transmissão!"));
}

TEST_F(OrderTransmissionTest, AnOrderBelowItsMinimumIsHeldBackWithTheMinimumInTheMessage)
{
    m_directives.BLK_PED_INF_MIN = "S";
    m_demo.exec("UPDATE COND_PRAZO SET MINIMO = NULL WHERE COD_COND = 1");
    m_demo.exec("UPDATE FATURAMENTO SET MINIMO = 20000 WHERE COD_COND = 1");
    platform::ui::ScriptedDialogs dialogs;
    orders::OrderTransmission transmission(m_demo.db(), m_demo.sessao(), m_directives, m_directives, m_config, m_paths, {});

    transmission.Button1Click({list()[0]});

    EXPECT_EQ(dialogs.texts(), QStringList{"Pedido nº 00000001 não poderá ser exportado,\rporque não atingiu o valor mínimo de "
                                           "R$20.000,00"});
    EXPECT_FALSE(m_demo.folder().exists("enviar/PEDIDO.JSON"));
    EXPECT_EQ(exchange::ConfigRow(m_demo.db(), m_demo.sessao()).programa(), 3);

    // Under the minimum of nothing the order passes.
    m_demo.exec("UPDATE FATURAMENTO SET MINIMO = 0 WHERE COD_COND = 1");
    EXPECT_TRUE(orders::CheckExportMinimum(m_demo.db(), m_demo.sessao(), "00000001"));
}
