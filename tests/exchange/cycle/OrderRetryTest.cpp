// The same orders sent again through every way a user retries after an exchange that left them
// waiting, in the same run and after the program started again: the server's inbox holds each
// order once, and every count the user is shown is the number of distinct orders.

#include "ExchangeStation.h"
#include "orders/managerui/OrderListModel.h"
#include "orders/managerui/OrderScreens.h"
#include "orders/managerui/TFrmConsultaPedido.h"
#include "platform/db/Statement.h"
#include "platform/os/CodePage.h"
#include "platform/os/ProgramFolder.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/Helper.h"
#include "support/KilledChild.h"
#include "support/TempProgramFolder.h"
#include "support/Waiting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <iostream>
#include <memory>

namespace {

using testing_support::readFile;
using testing_support::writeFile;

const QStringList Orders{QStringLiteral("00000001"), QStringLiteral("00000002")};
const QString NotSent = QStringLiteral("Há pedidos que ainda não chegaram ao servidor.\rEles serão enviados na próxima conexão.");

// Orders 00000001 and 00000002 of the first customer, stored with an item each and waiting in the
// standard program's order file, as the order manager writes it.
void storeTwoOrders(ExchangeStation& station)
{
    core::Database& d = station.creation.database();
    const QString customer = station.scalar("SELECT FIRST 1 COD_CLI FROM CLIENTE ORDER BY COD_CLI");
    const QString product = station.scalar("SELECT FIRST 1 COD_PROD FROM PRODUTO ORDER BY COD_PROD");
    QStringList json{"["};
    for (const QString& order : Orders) {
        for (const QString& sql : {QStringLiteral("INSERT INTO PEDIDO (ID, CLIENTE, CODDESTINO, FATURAMENT, PRAZO, ENVIADO, FATURADO) "
                                                  "VALUES ('%1', %2, '1', 1, 28, 'N', 'N')").arg(order, customer),
                                   QStringLiteral("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO) "
                                                  "VALUES ('%1', %2, 12, 10, 0)").arg(order, product)}) {
            platform::db::Statement insert(d.db(), d.Sessao(), sql);
            insert.execute();
        }
        json << (order == Orders.first() ? "{" : ",{") << "\"NRPEDCLI\":\"" + order + "\"" << ",\"CDCLI\":\"" + customer + "\""
             << ",\"CDFIL\":\"1\"" << ",\"IDCOND\":\"1\"" << ",\"IDPZ\":\"28\"" << ",\"ITENS\":" << "[" << "{"
             << "\"CDPROD\":\"" + product + "\"" << ",\"QTDE\":\"12\"" << "}" << "]" << "}";
    }
    json << "]";
    d.Sessao().commitRetaining();
    QByteArray bytes;
    for (const QString& line : json)
        bytes += platform::os::CodePage::encode(line) + "\r\n";
    core::LoadProgramPaths(d.db(), d.Sessao(), station.wiring->paths());
    ASSERT_FALSE(station.wiring->paths().orderFiles().isEmpty());
    writeFile(station.wiring->paths().orderFiles(), bytes);
}

// Holds the Vandrel the program starts at a step of its session and, once it is there, sends it a
// signal: SIGTERM closes its window as "Sair" does, SIGKILL kills it.
class VandrelAtStep
{
public:
    VandrelAtStep(const QString& step, int signal) : m_step(step), m_signal(signal)
    {
        m_notice = m_dir.filePath(QStringLiteral("held"));
        qputenv("TESSORA_HOLD_AT_STEP", step.toUtf8());
        qputenv("TESSORA_HOLD_NOTICE", m_notice.toUtf8());
        QObject::connect(&m_watch, &QTimer::timeout, [this] { look(); });
        m_watch.start(10);
    }
    ~VandrelAtStep()
    {
        qunsetenv("TESSORA_HOLD_AT_STEP");
        qunsetenv("TESSORA_HOLD_NOTICE");
    }
    bool acted() const { return m_acted; }

private:
    void look()
    {
        QFile notice(m_notice);
        if (m_acted || !notice.open(QIODevice::ReadOnly))
            return;
        const QByteArray prefix = "held at " + m_step.toUtf8() + ' ';
        for (const QByteArray& line : notice.readAll().split('\n')) {
            if (line.startsWith(prefix)) {
                m_acted = true;
                m_watch.stop();
                ::kill(pid_t(line.mid(prefix.size()).toLongLong()), m_signal);
                return;
            }
        }
    }

    QTemporaryDir m_dir;
    QString m_notice;
    QString m_step;
    int m_signal;
    QTimer m_watch;
    bool m_acted = false;
};

// The request dialog's "Enviar pedidos" after "Conectar".
void sendFromConnectButton(ExchangeStation& station)
{
    station.requests.push_back({true, exchange::EnviarPedidos, {}});
    station.wiring->runExchange();
}

// The two orders ticked in the order manager and transmitted, connecting at once.
void transmitTickedOrders(ExchangeStation& station)
{
    orders::OrderScreens& screens = station.wiring->orderScreens();
    screens.ShowOrderManager();
    orders::TFrmConsultaPedido* manager = screens.orderManager();
    ASSERT_TRUE(manager);
    ASSERT_EQ(manager->model()->rowCount(), Orders.size());
    for (int row = 0; row < manager->model()->rowCount(); ++row)
        ASSERT_TRUE(manager->model()->setData(manager->model()->index(row, 0), Qt::Checked, Qt::CheckStateRole));
    station.dialogs.answer({platform::ui::Answer::Yes, platform::ui::Answer::Yes});
    station.requests.push_back({true, exchange::EnviarPedidos, {}});
    manager->Button1Click();
}

struct Failure
{
    const char* name;
    // Makes the next exchange end with the orders still waiting; gives what lets the retry work.
    std::function<std::function<void()>(ExchangeStation&)> arrange;
    QString step;  // the step at which Vandrel is held, when it is
    int signal = 0;
    QString told;  // what the user is told of the orders after the failed exchange
};

std::vector<Failure> failures()
{
    return {
        {"the server unreachable, then Sair",
         [](ExchangeStation& station) {
             station.server.reset();
             return std::function<void()>([&station] { ASSERT_TRUE(station.restartServer()); });
         },
         QStringLiteral("session: connect failed"), SIGTERM, NotSent},
        {"a refused login",
         [](ExchangeStation& station) {
             EXPECT_TRUE(station.restartServer({QStringLiteral("--fault"), QStringLiteral("refuse-login")}));
             return std::function<void()>([&station] { ASSERT_TRUE(station.restartServer()); });
         },
         {}, 0, NotSent},
        {"a full receber\\tudo",
         [](ExchangeStation& station) {
             // The server has a file for the request; the disk takes none of it.
             writeFile(station.serverDir.filePath("root/PARC/aviso.txt"), QByteArray(4096, 'a'));
             station.buttonsEnabled = [&station](bool enabled) {
                 if (!enabled)
                     QFile::link(QStringLiteral("/dev/full"), station.folder.file("receber/tudo/aviso.txt.part"));
             };
             return std::function<void()>([&station] {
                 station.buttonsEnabled = {};
                 QFile::remove(station.folder.file("receber/tudo/aviso.txt.part"));
             });
         },
         {}, 0, NotSent},
        {"Vandrel killed before the upload", [](ExchangeStation&) { return std::function<void()>([] {}); },
         QStringLiteral("session: upload"), SIGKILL,
         QStringLiteral("O Vandrel terminou de forma anormal durante a troca de dados.\rO servidor não chegou a confirmar o "
                        "recebimento dos pedidos, mas eles podem já ter chegado à distribuidora.")},
    };
}

struct Retry
{
    const char* name;
    void (*run)(ExchangeStation&);
    QString count; // the count shown on the way
};

} // namespace

TEST(OrderRetry, EveryRetryRouteSendsEachOrderOnceAndCountsDistinctOrders)
{
    const Retry retries[] = {
        {"Conectar, Enviar pedidos", &sendFromConnectButton, QStringLiteral("Serão enviados 2 Pedidos.")},
        {"the ticked orders transmitted again", &transmitTickedOrders,
         QStringLiteral("Confirmar a seleção de (2) pedidos para transmissão?")},
    };
    for (const Failure& failure : failures()) {
        for (const Retry& retry : retries) {
            for (const bool restart : {false, true}) {
                SCOPED_TRACE(std::string(failure.name) + ", then " + retry.name + (restart ? ", after a restart" : ", same run"));
                // Orders below their minimum would stop at the order manager.
                ExchangeStation station(std::map<std::string, std::string>{{"BLK_PED_INF_MIN", "N"}});
                ASSERT_TRUE(station.ready());
                ASSERT_TRUE(station.firstLoad());
                storeTwoOrders(station);

                // The first exchange ends with the orders still waiting.
                const std::function<void()> recover = failure.arrange(station);
                station.dialogs.clear();
                {
                    std::optional<VandrelAtStep> hold;
                    if (!failure.step.isEmpty())
                        hold.emplace(failure.step, failure.signal);
                    sendFromConnectButton(station);
                    if (hold) {
                        EXPECT_TRUE(hold->acted()) << "vandrel never reached " << failure.step.toStdString();
                    }
                }
                const QStringList told = station.dialogs.texts();
                EXPECT_TRUE(told.contains(QStringLiteral("Serão enviados 2 Pedidos."))) << told.join('\n').toStdString();
                EXPECT_TRUE(std::any_of(told.begin(), told.end(), [&](const QString& t) { return t.startsWith(failure.told); }))
                    << told.join('\n').toStdString();
                EXPECT_EQ(station.ordersInInbox(), QStringList());
                recover();
                if (restart) {
                    ASSERT_TRUE(station.restartProgram());
                }

                // The retry: each order reaches the server once, counted once.
                station.dialogs.clear();
                retry.run(station);
                const QStringList shown = station.dialogs.texts();
                SCOPED_TRACE(station.server->log().toStdString());
                EXPECT_TRUE(shown.contains(retry.count)) << shown.join('\n').toStdString();
                for (const QString& text : shown) {
                    EXPECT_FALSE(text.startsWith(QStringLiteral("Serão enviados")) && text != QStringLiteral("Serão enviados 2 Pedidos."))
                        << text.toStdString();
                    EXPECT_FALSE(text.contains(QStringLiteral("não chegaram"))) << text.toStdString();
                    // Orders kept from the failed exchange are something to send: nothing is asked.
                    EXPECT_FALSE(text.startsWith(QStringLiteral("Não foi gerado nenhum arquivo de pedido"))) << text.toStdString();
                }
                EXPECT_EQ(station.ordersInInbox(), Orders)
                    << shown.join('\n').toStdString() << "\nenviar: " << QDir(station.folder.file("enviar")).entryList(QDir::Files).join(' ').toStdString();
                EXPECT_FALSE(station.folder.exists("enviar/PEDIDO.ZIP"));
                EXPECT_FALSE(station.folder.exists("enviar/tessped.ped"));

                // Nothing waits any more: the next exchange sends nothing.
                station.requests.push_back({true, exchange::SolicitarCarga, {}});
                station.wiring->runExchange();
                EXPECT_EQ(station.ordersInInbox(), Orders);
                EXPECT_EQ(station.scalar("SELECT COUNT(*) FROM PEDIDO"), QStringLiteral("2"));
            }
        }
    }
}

namespace {

constexpr char ChildFolderVariable[] = "TESSORA_ORDER_RETRY_CHILD_FOLDER";

// The program as it starts on the folder the parent test names, sending from "Conectar".
struct ChildProgram
{
    ChildProgram()
    {
        platform::os::ProgramFolder::setOverride(qEnvironmentVariable(ChildFolderVariable));
        started = creation.run();
        // A program without its main window: what the window would do with its pages, and the
        // shortage import's dialogs, do nothing here.
        app::WindowSide side = pagelessWindowSide();
        side.askUserCode = [] { return QStringLiteral("12"); };
        side.askRequest = [](int) { return exchange::RequestChoice{true, exchange::EnviarPedidos, {}}; };
        side.setButtonsEnabled = [this](bool enabled) {
            if (buttonsEnabled)
                buttonsEnabled(enabled);
        };
        wiring = std::make_unique<app::TessoraWiring>(creation, std::move(side));
    }

    platform::ui::ScriptedDialogs dialogs;
    core::MainWindowCreation creation;
    bool started = false;
    std::function<void(bool enabled)> buttonsEnabled;
    std::unique_ptr<app::TessoraWiring> wiring;
};

// The converted order file's lines of the given orders, as a conversion left them in enviar.
QByteArray convertedOrders(const QString& customer, const QString& product, const QStringList& orders)
{
    QByteArray bytes;
    for (const QString& order : orders) {
        bytes += "1" + customer.rightJustified(8, u'0').toLatin1() + "00000001  000028\r\n";
        bytes += "2" + order.toLatin1() + "\r\n3" + QByteArray("1").rightJustified(10, '0') + "\r\n4@" + order.toLatin1() + "\r\n";
        bytes += "7" + product.rightJustified(10, u'0').toLatin1() + "00012" + product.leftJustified(10, u' ').toLatin1() + "\r\n";
        bytes += "800001\r\n";
    }
    return bytes;
}

} // namespace

// The child of the test below: converts the orders to send and waits at the end of the
// conversion, where it is killed.
TESSORA_HELPER(OrderRetryChild, ConvertsUntilKilled)
{
    qputenv("TESSORA_HOLD_AT_STEP", "orders: converted");
    ChildProgram program;
    ASSERT_TRUE(program.started);
    program.wiring->runExchange();
    FAIL() << "the conversion ended before it was killed";
}

// Orders waiting in enviar stay there, as they were, while the next send converts new ones; a
// kill at the conversion loses none of them, and the next send takes every order once.
TEST(OrderRetry, AKillAtTheConversionLeavesEveryWaitingOrderInEnviar)
{
    ExchangeStation station(std::map<std::string, std::string>{{"BLK_PED_INF_MIN", "N"}});
    ASSERT_TRUE(station.ready());
    ASSERT_TRUE(station.firstLoad());
    storeTwoOrders(station);
    // Orders 00000001 and 00000003 wait converted in enviar; the order file holds 00000001 and
    // 00000002, so 00000001 is converted once more.
    const QString customer = station.scalar("SELECT FIRST 1 COD_CLI FROM CLIENTE ORDER BY COD_CLI");
    const QString product = station.scalar("SELECT FIRST 1 COD_PROD FROM PRODUTO ORDER BY COD_PROD");
    const QByteArray waiting = convertedOrders(customer, product, {QStringLiteral("00000001"), QStringLiteral("00000003")});
    writeFile(station.folder.file("enviar/tessped.ped"), waiting);

    station.closeProgram();
    testing_support::runChildUntilKilled(QStringLiteral("OrderRetryChild.ConvertsUntilKilled"), ChildFolderVariable,
                                         station.folder.path(), QByteArrayLiteral("held at orders: converted"));
    EXPECT_EQ(readFile(station.folder.file("enviar/tessped.ped")), waiting);
    EXPECT_EQ(station.ordersInInbox(), QStringList());

    ASSERT_TRUE(station.openProgram());
    station.dialogs.clear();
    sendFromConnectButton(station);
    EXPECT_TRUE(station.dialogs.texts().contains(QStringLiteral("Serão enviados 3 Pedidos.")))
        << station.dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(station.ordersInInbox(), (QStringList{"00000001", "00000002", "00000003"}));
    EXPECT_FALSE(station.folder.exists("enviar/tessped.ped"));
}

// The child of the test below: sends, and is killed while Vandrel, held at the end of its session
// (the orders confirmed, the return received), has not ended yet.
TESSORA_HELPER(OrderRetryChild, SendsUntilKilledWhileVandrelEnds)
{
    ChildProgram program;
    ASSERT_TRUE(program.started);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&watch] {
        QFile notice(qEnvironmentVariable("TESSORA_HOLD_NOTICE"));
        if (notice.open(QIODevice::ReadOnly) && notice.readAll().contains("held at session: quit ")) {
            watch.stop();
            std::cout << "VANDREL HELD" << std::endl;
        }
    });
    watch.start(10);
    program.wiring->runExchange();
    FAIL() << "the exchange ended before the program was killed";
}

// Tessora killed while Vandrel finishes the exchange alone: its next start tells what is known
// of the orders and processes the return that arrived, without waiting for another exchange.
TEST(OrderRetry, AfterTessoraWasKilledMidExchangeItsNextStartTellsAndProcessesWhatArrived)
{
    ExchangeStation station(std::map<std::string, std::string>{{"BLK_PED_INF_MIN", "N"}});
    ASSERT_TRUE(station.ready());
    ASSERT_TRUE(station.firstLoad());
    storeTwoOrders(station);
    const QString customer = station.scalar("SELECT FIRST 1 COD_CLI FROM CLIENTE ORDER BY COD_CLI");
    station.serveReturnFile("RETORNO.HTM", "<html><body>Pedido 00000001 faturado</body></html>");
    station.serveReturnFile("RETORNOS.ini", ("00000001|S@C:\\NF\\nf0001.pdf*" + customer.rightJustified(9, '0') + ";N\r\n").toLatin1());

    QTemporaryDir holdDir;
    const QString notice = holdDir.filePath("held");
    station.closeProgram();
    qputenv("TESSORA_HOLD_AT_STEP", "session: quit");
    qputenv("TESSORA_HOLD_NOTICE", notice.toUtf8());
    testing_support::runChildUntilKilled(QStringLiteral("OrderRetryChild.SendsUntilKilledWhileVandrelEnds"), ChildFolderVariable,
                                         station.folder.path(), QByteArrayLiteral("VANDREL HELD"));
    qunsetenv("TESSORA_HOLD_AT_STEP");
    qunsetenv("TESSORA_HOLD_NOTICE");

    // Vandrel goes on alone to its end.
    QFile held(notice);
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    const QByteArray line = held.readAll().trimmed().split('\n').last();
    const qint64 vandrel = line.mid(line.lastIndexOf(' ') + 1).toLongLong();
    ASSERT_GT(vandrel, 0) << line.toStdString();
    ASSERT_EQ(::kill(pid_t(vandrel), SIGTERM), 0);
    ASSERT_TRUE(testing_support::pollFor([vandrel] { return testing_support::processEnded(vandrel); }));
    EXPECT_EQ(station.ordersInInbox(), Orders);
    EXPECT_TRUE(station.folder.exists("receber/pedido/RETORNO.HTM"));

    // The next start.
    ASSERT_TRUE(station.openProgram());
    station.dialogs.clear();
    station.wiring->atStartLoadRoutine();
    const QStringList told = station.dialogs.texts();
    ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("O Tessora foi encerrado durante a última troca de dados")))
        << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("O servidor confirmou o recebimento dos pedidos: eles já chegaram à distribuidora e "
                                                "não devem ser enviados de novo.")))
        << told[0].toStdString();
    EXPECT_EQ(readFile(station.folder.file("RETORNOS/RETORNO.HTM")), "<html><body>Pedido 00000001 faturado</body></html>");
    EXPECT_TRUE(station.shownPage.contains("/RETORNOS/R")) << station.shownPage.toStdString();
    EXPECT_EQ(station.scalar("SELECT FATURADO FROM PEDIDO WHERE ID = '00000001'"), QStringLiteral("S"));
    EXPECT_FALSE(station.folder.exists("receber/pedido/RETORNO.HTM"));

    // Told once: the start after it has nothing to say.
    ASSERT_TRUE(station.restartProgram());
    station.dialogs.clear();
    station.wiring->atStartLoadRoutine();
    EXPECT_TRUE(station.dialogs.texts().isEmpty()) << station.dialogs.texts().join('\n').toStdString();
}

// After an exchange, each order file is judged by what happened to it: a package the server
// confirmed arrived, one it stored without answering may have arrived, order files that waited
// behind a package were not sent. The texts say so, and the files agree.
TEST(OrderRetry, EachOrderFileIsToldWhatBecameOfIt)
{
    const QString mayHaveArrived = QStringLiteral(
        "O servidor não chegou a confirmar o recebimento dos pedidos, mas eles podem já ter chegado à distribuidora. Eles continuam "
        "guardados e irão de novo na próxima conexão: antes de conectar, confirme com a distribuidora se já os recebeu.");
    const QString earlierArrived = QStringLiteral(
        "O servidor confirmou o recebimento dos pedidos do envio anterior: eles já chegaram à distribuidora e não devem ser "
        "enviados de novo.\rOs pedidos gravados depois daquele envio ainda não chegaram ao servidor e serão enviados na próxima "
        "conexão.");
    const struct
    {
        const char* name;
        bool packageBehind;  // a package kept from a refused login, and order 00000003 converted behind it
        QStringList fault;   // of the server, for the exchange looked at
        int request;
        QString step;        // Vandrel killed there, when given
        QString told;
        QStringList inbox;   // after the exchange
        bool packageKept, filesKept;
    } cases[] = {
        {"the line drops once the server stored the upload", false, {"--fault", "upload-stored-close"}, exchange::EnviarPedidos,
         {}, mayHaveArrived, Orders, true, false},
        {"a kept package confirmed, orders behind it", true, {}, exchange::SolicitarCarga, {}, earlierArrived, Orders, false, true},
        {"a kept package confirmed, orders behind it, Vandrel killed at its end", true, {}, exchange::SolicitarCarga,
         QStringLiteral("session: quit"), "O Vandrel terminou de forma anormal durante a troca de dados.\r" + earlierArrived, Orders,
         false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExchangeStation station(std::map<std::string, std::string>{{"BLK_PED_INF_MIN", "N"}});
        ASSERT_TRUE(station.ready());
        ASSERT_TRUE(station.firstLoad());
        storeTwoOrders(station);
        if (c.packageBehind) {
            ASSERT_TRUE(station.restartServer({QStringLiteral("--fault"), QStringLiteral("refuse-login")}));
            sendFromConnectButton(station);
            ASSERT_TRUE(station.folder.exists("enviar/PEDIDO.ZIP"));
            writeFile(station.folder.file("enviar/tessped.ped"),
                      convertedOrders(station.scalar("SELECT FIRST 1 COD_CLI FROM CLIENTE ORDER BY COD_CLI"),
                                      station.scalar("SELECT FIRST 1 COD_PROD FROM PRODUTO ORDER BY COD_PROD"),
                                      {QStringLiteral("00000003")}));
        }
        ASSERT_TRUE(station.restartServer(c.fault));
        station.dialogs.clear();
        {
            std::optional<VandrelAtStep> hold;
            if (!c.step.isEmpty())
                hold.emplace(c.step, SIGKILL);
            station.requests.push_back({true, c.request, {}});
            station.wiring->runExchange();
        }
        const QStringList told = station.dialogs.texts();
        EXPECT_TRUE(told.contains(c.told)) << told.join("\n--\n").toStdString();
        EXPECT_FALSE(told.contains(NotSent)) << told.join("\n--\n").toStdString();
        EXPECT_EQ(station.ordersInInbox(), c.inbox);
        EXPECT_EQ(station.folder.exists("enviar/PEDIDO.ZIP"), c.packageKept);
        EXPECT_EQ(station.folder.exists("enviar/tessped.ped"), c.filesKept);
    }
}

// Orders the user is told arrived are no longer ticked for another send: the order manager that
// sent them does not stay open with them ticked, and opens again with nothing ticked.
TEST(OrderRetry, OrdersToldArrivedAreNotOfferedAgain)
{
    ExchangeStation station(std::map<std::string, std::string>{{"BLK_PED_INF_MIN", "N"}});
    ASSERT_TRUE(station.ready());
    ASSERT_TRUE(station.firstLoad());
    storeTwoOrders(station);
    QFile::remove(station.wiring->paths().orderFiles());
    station.dialogs.clear();
    {
        // Vandrel killed after the server confirmed the orders and before it ended.
        VandrelAtStep hold(QStringLiteral("session: quit"), SIGKILL);
        transmitTickedOrders(station);
        EXPECT_TRUE(hold.acted());
    }
    const QStringList told = station.dialogs.texts();
    EXPECT_TRUE(told.contains(QStringLiteral("O Vandrel terminou de forma anormal durante a troca de dados.\rO servidor confirmou o "
                                             "recebimento dos pedidos: eles já chegaram à distribuidora e não devem ser enviados de "
                                             "novo.")))
        << told.join("\n--\n").toStdString();
    EXPECT_EQ(station.ordersInInbox(), Orders);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    orders::OrderScreens& screens = station.wiring->orderScreens();
    EXPECT_FALSE(screens.orderManagerOpen());
    screens.ShowOrderManager();
    ASSERT_TRUE(screens.orderManager());
    for (const orders::OrderListRow& row : screens.orderManager()->model()->rows())
        EXPECT_FALSE(row.marked()) << row.order.ID.toStdString();
}

// The standard program's order file, converted and sent, is not converted and sent again by a
// later exchange, wherever its folder is (the program's own `enviar`, which Vandrel packs whole in
// file packages but not as ZIP archives, or a folder of its own), whichever way the send was
// started, in the same run or after a restart.
TEST(OrderRetry, TheOrderFileSentOnceIsNotSentAgainWhereverItsFolderIs)
{
    struct Route
    {
        const char* name;
        void (*run)(ExchangeStation&);
    };
    const Route routes[] = {
        {"Conectar, Enviar pedidos", &sendFromConnectButton},
        {"the order manager's Transmitir", &transmitTickedOrders},
    };
    struct Setup
    {
        QString folder;
        bool zipArchives; // package mode 0
    };
    const Setup setups[] = {
        {QStringLiteral("enviar\\"), false},
        {QStringLiteral("enviar\\"), true},
        {QStringLiteral("pedidos\\"), false},
    };
    for (const Setup& setup : setups) {
        const QString& folder = setup.folder;
        for (const Route& route : routes) {
            for (const bool restart : {false, true}) {
                SCOPED_TRACE("order folder " + folder.toStdString() + (setup.zipArchives ? " (ZIP archives)" : "") + ", "
                             + route.name + (restart ? ", the next exchange after a restart" : ", the next exchange in the same run"));
                ExchangeStation station(std::map<std::string, std::string>{{"BLK_PED_INF_MIN", "N"}});
                ASSERT_TRUE(station.ready());
                ASSERT_TRUE(station.firstLoad());
                {
                    core::Database& d = station.creation.database();
                    ASSERT_TRUE(QDir().mkpath(station.folder.file("pedidos")));
                    platform::db::Statement setFolder(d.db(), d.Sessao(),
                                                      QStringLiteral("UPDATE PROGRAMAS SET DIRPEDIDO = :DIR WHERE CODIGO = 1"));
                    setFolder.param(QStringLiteral("DIR")).setString(folder);
                    setFolder.execute();
                    d.Sessao().commitRetaining();
                }
                if (setup.zipArchives)
                    writeFile(station.folder.file("receber/tudo/paramusu.ini"), "ZIP=0\r\n");
                storeTwoOrders(station);
                const QString orderFile = station.wiring->paths().orderFiles();
                ASSERT_TRUE(orderFile.contains(folder.chopped(1))) << orderFile.toStdString();

                station.dialogs.clear();
                route.run(station);
                SCOPED_TRACE(station.server->log().toStdString());
                EXPECT_EQ(station.ordersInInbox(), Orders) << station.dialogs.texts().join('\n').toStdString();
                if (restart) {
                    ASSERT_TRUE(station.restartProgram());
                }

                // Nothing is left to send: the next send finds no orders and each stays once at
                // the server.
                station.dialogs.clear();
                sendFromConnectButton(station);
                const QStringList shown = station.dialogs.texts();
                EXPECT_TRUE(shown.contains(QStringLiteral("Não foi gerado nenhum arquivo de pedido para envio.\rDeseja receber carga?")))
                    << shown.join('\n').toStdString();
                EXPECT_EQ(station.ordersInInbox(), Orders) << shown.join('\n').toStdString();
                EXPECT_EQ(station.scalar("SELECT COUNT(*) FROM PEDIDO"), QStringLiteral("2"));
            }
        }
    }
}
