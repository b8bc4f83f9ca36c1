// What an exchange leaves behind for the other order programs, the return's shortages and the
// updater, and the count of orders about to go, each as the main window runs it.

#include "core/config/ConfigRow.h"
#include "core/config/ProgramPaths.h"
#include "exchange/connect/AfterExchange.h"
#include "exchange/connect/ConnectWorkflow.h"

#include "../../orders/DemoOrderFolder.h"
#include "core/convertdll/ConvertDll.h"
#include "platform/os/Paths.h"
#include "platform/ui/ScriptedDialogs.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Holds everything the ExchangeContext refers to. The context is declared last because members are
// built in declaration order, so directives, config and the other members it binds must exist
// before it.
struct Station
{
    explicit Station(DemoOrderFolder& demo)
        : directives(demo.directives()),
          context{demo.db(), demo.sessao(), config, firstRunCheck, directives, &demo.priceCipher(), convertDll, paths, consumed,
                  [] { return QStringLiteral("12"); }}
    {
        // Loads the convert library from the path given by the build. A failure is recorded but
        // the test goes on.
        EXPECT_TRUE(convertDll.load(QStringLiteral(TESSORA_CONVERT_LIBRARY)));
        core::ConfigRow row(demo.db(), demo.sessao());
        // Makes sure a config row exists for "12", the same value the context's function returns.
        row.insertIfMissing(QStringLiteral("12"));
    }

    core::TConfigCon config;
    bool firstRunCheck = false;
    core::TDiretivas directives;
    core::ConvertDll convertDll;
    core::PathConfig paths;
    QStringList consumed;
    exchange::ExchangeContext context;
};

} // namespace

TEST(AfterExchangePaths, TheReturnsShortagesReachTheOtherProgramAndTheShortageImport)
{
    DemoOrderFolder demo;
    Station station(demo);
    // Program 1 is chosen, so the shortages go to that program's return folder, enviar/RETORNO.
    core::ConfigRow(demo.db(), demo.sessao()).setPrograma(1);
    // The expected XML below shows how these lines are read: the first gives customer 10001 and
    // order 00000001, and the third gives product 4711 with quantity 3.
    const QByteArray shortages = "10001000100000001   \r\n2\r\n3       4711             3\r\n";
    demo.folder().write("receber/pedido/RETORNO.HTM", "<html>retorno</html>");
    demo.folder().write("receber/pedido/faltas.txt", shortages);
    // The standard program's return folder holds the list of the exchange before.
    demo.folder().write("enviar/RETORNO/faltaovu.txt", "older");
    platform::ui::ScriptedDialogs dialogs;

    // Empty hooks: this path needs none of the main window's callbacks.
    exchange::jvExecVandrelTerminate(station.context, {});

    // Handing the return and shortages over shows no dialog at all.
    EXPECT_EQ(dialogs.texts(), QStringList{});
    // This exchange's list replaces the older one.
    EXPECT_EQ(demo.folder().read("enviar/RETORNO/faltaovu.txt"), shortages);
    // An archived copy goes under RETORNOS with a name matching F*.txt; exactly one is expected.
    const QStringList archived = QDir(demo.folder().file("RETORNOS")).entryList({"F*.txt"});
    ASSERT_EQ(archived.size(), 1);
    EXPECT_EQ(demo.folder().read("RETORNOS/" + archived[0]), shortages);
    const QByteArray xml = demo.folder().read("RETORNOS/retorno.xml");
    EXPECT_TRUE(xml.contains("<pedido numero=\"00000001\" cliente=\"10001\">")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<falta produto=\"4711\" quantidade=\"3\"/>")) << xml.toStdString();
}

TEST(AfterExchangePaths, TheOtherProgramsBilledOrderFilesGo)
{
    DemoOrderFolder demo;
    Station station(demo);
    const QString orders = demo.folder().file("pedidos");
    QDir().mkpath(orders);
    // Programs 2 and 3 get the test's own order folder, so the files each case leaves or removes
    // can be checked there.
    demo.exec("UPDATE PROGRAMAS SET DIRPEDIDO = '" + orders + "' WHERE CODIGO IN (2, 3)");
    struct Case
    {
        const char* name;
        int program;
        std::function<void()> arrange;
        QStringList gone, kept;
    };
    const Case cases[] = {
        {"GOBRIX: the order files its last conversion used", 2,
         [&] {
             demo.folder().write("pedidos/A.PED", "1\r\n");
             demo.folder().write("pedidos/B.PED", "1\r\n");
             demo.folder().write("pedidos/C.PED", "1\r\n");
             // consumed holds the full paths of the files the last conversion read; only those are
             // removed, and C.PED stays.
             station.consumed = QStringList{orders + "/A.PED", orders + "/B.PED"};
         },
         {"A.PED", "B.PED"}, {"C.PED"}},
        {"LUNDAK2: the billed orders' files that name them", 3,
         [&] {
             // A file goes only when its return line is marked S and the file's own lines name the
             // same order. PED2's line is marked N, and PED3 is named by a billed line but holds
             // another order.
             demo.folder().write("receber/pedido/RETORNOS.ini",
                                 "00001234|S@C:\\NF\\1.pdf*PED1\r\n00005555|N@C:\\NF\\2.pdf*PED2\r\n00007777|S@C:\\NF\\3.pdf*PED3\r\n");
             demo.folder().write("pedidos/PED1.PED", "1000\r\n2001234\r\n");
             demo.folder().write("pedidos/PED2.PED", "1000\r\n2005555\r\n"); // not billed
             demo.folder().write("pedidos/PED3.PED", "1000\r\n2000001\r\n"); // another order
         },
         {"PED1.PED"}, {"PED2.PED", "PED3.PED"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The program number chosen for the case decides which removal rule applies.
        core::ConfigRow(demo.db(), demo.sessao()).setPrograma(c.program);
        c.arrange();
        platform::ui::ScriptedDialogs dialogs;
        exchange::jvExecVandrelTerminate(station.context, {});
        for (const QString& name : c.gone)
            EXPECT_FALSE(demo.folder().exists("pedidos/" + name)) << name.toStdString();
        for (const QString& name : c.kept)
            EXPECT_TRUE(demo.folder().exists("pedidos/" + name)) << name.toStdString();
        EXPECT_EQ(dialogs.texts(), QStringList{});
    }
}

TEST(AfterExchangePaths, AnArrivedUpdateSaysSoAndClosesTheMainWindow)
{
    for (const char* folder : {"Receber/tudo", "Receber/pedido"}) {
        SCOPED_TRACE(folder);
        DemoOrderFolder demo;
        Station station(demo);
        // A folder name with a capital R still counts as the receber folder.
        demo.folder().write(QString::fromLatin1(folder) + "/versaoatu._zip", "package");
        platform::ui::ScriptedDialogs dialogs;
        int closed = 0;
        exchange::AfterExchangeHooks hooks;
        // Only closeMainWindow is set; the test counts how often it is called.
        hooks.closeMainWindow = [&closed] { ++closed; };
        exchange::jvExecVandrelTerminate(station.context, hooks);
        // Exactly one message, with this text and caption, and the window is closed exactly once.
        EXPECT_EQ(dialogs.texts(), QStringList{"O Tessora baixou novas atualizações,\re precisará ser fechado. \rReinicie a aplicação!"});
        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_EQ(dialogs.messages()[0].caption, QStringLiteral("Atenção!"));
        EXPECT_EQ(closed, 1);
    }
}

// "Enviar pedidos" with two orders in the order file: the count is told before Vandrel starts.
TEST(AfterExchangePaths, TheOrdersAboutToGoAreCounted)
{
    DemoOrderFolder demo;
    Station station(demo);
    core::ConfigRow(demo.db(), demo.sessao()).setPrograma(1);
    for (const int orders : {1, 2}) {
        SCOPED_TRACE(orders);
        QByteArray json = "[\r\n";
        // Builds a JSON array with one object per order, numbered 00000001 upward for customer
        // 10001 and with no items. Each object after the first begins with ",{".
        for (int i = 1; i <= orders; ++i)
            json += QByteArray(i > 1 ? ",{" : "{") + "\r\n\"NRPEDCLI\":\"0000000" + QByteArray::number(i)
                    + "\"\r\n,\"CDCLI\":\"10001\"\r\n,\"CDFIL\":\"2\"\r\n,\"IDCOND\":\"1\"\r\n,\"IDPZ\":\"3\"\r\n,\"ITENS\":\r\n[\r\n]\r\n}\r\n";
        demo.folder().write("enviar/PEDIDO.JSON", json + "]\r\n");
        platform::ui::ScriptedDialogs dialogs;
        exchange::ConnectHooks hooks;
        // Every request is answered as a choice to send orders.
        hooks.askRequest = [](int) { return exchange::RequestChoice{true, exchange::EnviarPedidos, {}}; };
        exchange::ConnectWorkflow workflow(station.context, hooks);
        workflow.RunConnectWorkflow(-1);
        // Vandrel is not in this folder: its failure follows.
        ASSERT_EQ(dialogs.texts().size(), orders == 2 ? 2 : 1) << dialogs.texts().join('\n').toStdString();
        // The first round's order never went (no Vandrel to send it): it waits, converted again
        // with the second, and the two go once each.
        if (orders == 2) {
            // The count is only checked in the two-order round; with one order the failure is the
            // only message.
            EXPECT_EQ(dialogs.texts()[0], QStringLiteral("Serão enviados 2 Pedidos."));
        }
        EXPECT_TRUE(dialogs.texts().last().startsWith(QStringLiteral("Não foi possível executar o Vandrel.")))
            << dialogs.texts().last().toStdString();
    }
}
