#include "core/config/ProgramPaths.h"
#include "exchange/connect/AfterExchange.h"
#include "exchange/connect/ConnectWorkflow.h"

#include "../../orders/DemoOrderFolder.h"
#include "core/convertdll/ConvertDll.h"
#include "platform/ui/ScriptedDialogs.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Exchange
{
    explicit Exchange(DemoOrderFolder& demo)
        : directives(demo.directives()),
          context{demo.db(), demo.sessao(), config, firstRunCheck, directives, nullptr, convertDll, paths, consumed,
                  [] { return QStringLiteral("12"); }}
    {
    }

    core::TConfigCon config;
    bool firstRunCheck = false;
    core::TDiretivas directives;
    core::ConvertDll convertDll; // not loaded: the library is missing
    core::PathConfig paths;
    QStringList consumed;
    exchange::ExchangeContext context;
};

// A load request from the connect button, recording what the workflow does with the main
// window's buttons and whether the processing after Vandrel ran.
struct LoadRequest
{
    explicit LoadRequest(Exchange& exchange)
    {
        hooks.askRequest = [](int) { return exchange::RequestChoice{true, exchange::SolicitarCarga, {}}; };
        hooks.setButtonsEnabled = [this](bool enabled) { buttons << enabled; };
        hooks.afterClient = [this] { processed = true; };
        workflow = std::make_unique<exchange::ConnectWorkflow>(exchange.context, hooks);
    }
    LoadRequest(const LoadRequest&) = delete;
    LoadRequest& operator=(const LoadRequest&) = delete;

    QList<bool> buttons;
    bool processed = false;
    exchange::ConnectHooks hooks;
    std::unique_ptr<exchange::ConnectWorkflow> workflow;
};

} // namespace

TEST(WorkflowFailures, WithoutVandrelTheButtonsComeBackWithAMessage)
{
    DemoOrderFolder demo;
    Exchange exchange(demo);
    exchange.firstRunCheck = true; // a new installation: the code is asked on the way
    platform::ui::ScriptedDialogs dialogs;
    LoadRequest request(exchange);

    request.workflow->RunConnectWorkflow(-1);

    EXPECT_EQ(request.buttons, (QList<bool>{false, true}));
    EXPECT_FALSE(request.processed);
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith(QStringLiteral("Não foi possível executar o Vandrel."))) << dialogs.texts()[0].toStdString();
    // The request went out as a load request all the same.
    EXPECT_TRUE(demo.folder().read("versaotessora.ini").contains("\r\nTUDO\r\n")) << demo.folder().read("versaotessora.ini").toStdString();
}

// Vandrel ended half-way (here: killed by a signal, as a user's kill or a crash ends it) says
// what became of the orders it was sending, as its package in enviar tells: kept while the
// server has not answered the upload, gone once it has.
TEST(WorkflowFailures, AVandrelEndedHalfWaySaysWhatBecameOfTheOrders)
{
    struct Case
    {
        const char* name;
        bool packageBefore;
        const char* script; // what Vandrel did before it was killed
        const char* told;
    };
    const Case cases[] = {
        {"upload not answered", true, "", "O servidor não chegou a confirmar o recebimento dos pedidos, mas eles podem já ter chegado"},
        {"upload answered", true, "rm enviar/PEDIDO.ZIP\n", "O servidor confirmou o recebimento dos pedidos: eles já chegaram"},
        {"nothing to send", false, "", "Nenhum pedido estava sendo enviado."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DemoOrderFolder demo;
        Exchange exchange(demo);
        platform::ui::ScriptedDialogs dialogs;
        if (c.packageBefore)
            demo.folder().write("enviar/PEDIDO.ZIP", "orders of an exchange whose upload was not answered");
        // An earlier exchange's ending is not this one's: a killed Vandrel tells nothing.
        demo.folder().write("vandrel.fim", "FIM=USUARIO_RECUSADO\r\nUSUARIO=12\r\n");
        demo.folder().write("vandrel", QByteArray("#!/bin/sh\n") + c.script + "kill -9 $$\n");
        QFile::setPermissions(demo.folder().file("vandrel"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        LoadRequest request(exchange);

        request.workflow->RunConnectWorkflow(-1);

        EXPECT_EQ(request.buttons, (QList<bool>{false, true}));
        EXPECT_FALSE(request.processed);
        ASSERT_EQ(dialogs.texts().size(), 1);
        const QString text = dialogs.texts()[0];
        EXPECT_TRUE(text.startsWith(QStringLiteral("O Vandrel terminou de forma anormal durante a troca de dados.\r")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.told))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Não foi possível executar"))) << text.toStdString();
    }
}

TEST(WorkflowFailures, AReturnThatCannotBeHandedOverIsStillApplied)
{
    DemoOrderFolder demo;
    demo.exec("INSERT INTO PEDIDO (ID, CLIENTE, FATURADO, ENVIADO) VALUES ('00000077', 1, 'N', 'S')");
    demo.folder().write("receber/pedido/RETORNO.HTM", "<html>retorno</html>");
    demo.folder().write("receber/pedido/RETORNOS.ini", "00000077|S@nf77.pdf\r\n");
    Exchange exchange(demo);
    platform::ui::ScriptedDialogs dialogs;

    exchange::jvExecVandrelTerminate(exchange.context, {});

    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith(QStringLiteral("O retorno não pôde ser entregue ao programa de pedidos.")));
    EXPECT_EQ(demo.rows("SELECT FATURADO, ENVIADO FROM PEDIDO WHERE ID = '00000077'"), QStringList{"S|N"});
    // The order names the document of its return line, and the page archived for it, the one
    // the order manager opens.
    EXPECT_EQ(demo.scalar("SELECT ARQUIVO FROM PEDIDO WHERE ID = '00000077'"), QStringLiteral("nf77.pdf"));
    const QString page = demo.scalar("SELECT ARQRETORNO FROM PEDIDO WHERE ID = '00000077'");
    EXPECT_TRUE(page.startsWith(u'R') && page.endsWith(QStringLiteral(".HTM"))) << page.toStdString();
    EXPECT_EQ(demo.folder().read("RETORNOS/" + page), "<html>retorno</html>");
    EXPECT_TRUE(demo.folder().exists("RETORNOS/RETORNO.HTM"));
    EXPECT_FALSE(demo.folder().exists("receber/pedido/RETORNO.HTM"));
}

// One exchange at a time: one asked for from within another (a window's action run while it
// waits) is not started; once it is over, the next one runs.
TEST(WorkflowFailures, AnExchangeAskedForDuringOneDoesNotStart)
{
    DemoOrderFolder demo;
    Exchange exchange(demo);
    platform::ui::ScriptedDialogs dialogs;
    int asked = 0;
    std::unique_ptr<exchange::ConnectWorkflow> workflow;
    exchange::ConnectHooks hooks;
    hooks.askRequest = [&](int) {
        if (++asked == 1)
            workflow->RunConnectWorkflow(-1);
        return exchange::RequestChoice{};
    };
    workflow = std::make_unique<exchange::ConnectWorkflow>(exchange.context, hooks);

    workflow->RunConnectWorkflow(-1);
    EXPECT_EQ(asked, 1);
    workflow->RunConnectWorkflow(-1);
    EXPECT_EQ(asked, 2);
}
