// A new installation's first load, then an order sent and its billing return applied, each step
// on the program's own pieces as the main window puts them together, with the real vandrel
// talking to the stand-in server over loopback TLS.

#include "ExchangeStation.h"
#include "platform/db/Statement.h"
#include "platform/os/CodePage.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "shared/FilePackage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/os/ProcessList.h"

#include <algorithm>
#include <csignal>
#include <sys/types.h>

using testing_support::TempProgramFolder;

namespace {

using testing_support::readFile;
using testing_support::writeFile;

// The order JSON file as the order manager writes it for the standard order program.
QByteArray orderJson(const QString& customer, const QString& product, const QString& order = QStringLiteral("00000001"))
{
    const QStringList lines = {"[", "{", "\"NRPEDCLI\":\"" + order + "\"", ",\"CDCLI\":\"" + customer + "\"", ",\"CDFIL\":\"1\"",
                               ",\"IDCOND\":\"1\"", ",\"IDPZ\":\"28\"", ",\"OBS\":\"entrega às 8h\"",
                               ",\"DTHRPEDDIGIT\":\"16/12/2026 10:00:00\"", ",\"LAYOUT\":\"1\"", ",\"ITENS\":", "[", "{",
                               "\"CDPROD\":\"" + product + "\"", ",\"QTDE\":\"12\"", ",\"TPPROD\":\"0\"", "}", "]", "}", "]"};
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += platform::os::CodePage::encode(line) + "\r\n";
    return bytes;
}

// Order 00000001 of the first customer with the first product: stored, and waiting in the
// standard program's order file. Gives the customer's code.
QString storeWaitingOrder(ExchangeStation& station, const QString& order = QStringLiteral("00000001"))
{
    core::Database& d = station.creation.database();
    const QString customer = station.scalar("SELECT FIRST 1 COD_CLI FROM CLIENTE ORDER BY COD_CLI");
    const QString product = station.scalar("SELECT FIRST 1 COD_PROD FROM PRODUTO ORDER BY COD_PROD");
    platform::db::Statement insert(d.db(), d.Sessao(),
                                   "INSERT INTO PEDIDO (ID, CLIENTE, CODDESTINO, FATURAMENT, PRAZO, ENVIADO, FATURADO) "
                                   "VALUES (:ID, :CLIENTE, '1', 1, 28, '1', 'N')");
    insert.param(QStringLiteral("ID")).setString(order);
    insert.param(QStringLiteral("CLIENTE")).setInteger(customer.toLongLong());
    insert.execute();
    d.Sessao().commitRetaining();
    core::LoadProgramPaths(d.db(), d.Sessao(), station.wiring->paths());
    if (!station.wiring->paths().orderFiles().isEmpty())
        writeFile(station.wiring->paths().orderFiles(), orderJson(customer, product, order));
    return customer;
}

} // namespace

TEST(ExchangeCycle, FirstLoadThenAnOrderGoesOutOnceAndItsReturnComesBack)
{
    ExchangeStation station;
    ASSERT_TRUE(station.ready());
    TempProgramFolder& folder = station.folder;

    // First start: the code is asked, the load requested, received and imported.
    ASSERT_TRUE(station.firstLoad());
    SCOPED_TRACE(station.server->log().toStdString());
    EXPECT_EQ(station.scalar("SELECT COUNT(*) FROM PRODUTO").toLongLong(), station.loadedRows.at("PRODUTO"));
    EXPECT_EQ(station.scalar("SELECT COUNT(*) FROM TMP_PRODUTO WHERE UPDATED = 1").toLongLong(), station.loadedRows.at("TMP_PRODUTO"));
    EXPECT_EQ(station.scalar("SELECT USUARIO FROM CONFIG"), QStringLiteral("12"));

    // An order of the standard program waits in its folder; the server will answer with its return.
    const QString customer = storeWaitingOrder(station);
    ASSERT_FALSE(station.wiring->paths().orderFiles().isEmpty());
    station.serveReturnFile("RETORNO.HTM", "<html><body>Pedido 00000001 faturado</body></html>");
    station.serveReturnFile("RETORNOS.ini", ("00000001|S@C:\\NF\\nf0001.pdf*" + customer.rightJustified(9, '0') + ";N\r\n").toLatin1());

    station.requests.push_back({true, exchange::EnviarPedidos, {}});
    station.wiring->workflow().RunConnectWorkflow(-1);
    EXPECT_TRUE(station.dialogs.texts().isEmpty()) << station.dialogs.texts().join('\n').toStdString();

    // The order reached the server once, in the converted order file.
    const QByteArray sent = readFile(station.unpackReceivedOrders() + "/tessped.ped");
    EXPECT_TRUE(sent.startsWith("1" + customer.rightJustified(8, '0').toLatin1() + "00000001  000028\r\n200000001\r\n"))
        << sent.toStdString();
    EXPECT_EQ(sent.count("\r\n1"), 0);
    EXPECT_EQ(station.scalar("SELECT COUNT(*) FROM PEDIDO"), QStringLiteral("1"));

    // Its return was archived, shown and applied: the order names the document of its return
    // line and the archived page.
    EXPECT_EQ(readFile(folder.file("RETORNOS/RETORNO.HTM")), "<html><body>Pedido 00000001 faturado</body></html>");
    EXPECT_TRUE(station.shownPage.contains("/RETORNOS/R")) << station.shownPage.toStdString();
    EXPECT_EQ(station.scalar("SELECT FATURADO || ENVIADO || ARQUIVO || '|' || ARQRETORNO FROM PEDIDO"),
              "SNnf0001.pdf|" + QFileInfo(station.shownPage).fileName());
    EXPECT_FALSE(folder.exists("receber/pedido/RETORNO.HTM"));
}

// A server that went away during the upload leaves the order package in enviar; the next exchange,
// even a load request, sends it, and the order reaches the server once.
TEST(ExchangeCycle, AnUnconfirmedUploadIsSentByTheNextExchangeEvenALoadRequest)
{
    ExchangeStation station;
    ASSERT_TRUE(station.ready());
    ASSERT_TRUE(station.firstLoad());

    storeWaitingOrder(station);

    // The server reads the package's name line and closes.
    ASSERT_TRUE(station.restartServer({QStringLiteral("--fault"), QStringLiteral("upload-close-after-name")}));
    station.requests.push_back({true, exchange::EnviarPedidos, {}});
    station.wiring->workflow().RunConnectWorkflow(-1);
    SCOPED_TRACE(station.server->log().toStdString());
    ASSERT_TRUE(station.folder.exists("enviar/PEDIDO.ZIP"));
    const QByteArray package = station.folder.read("enviar/PEDIDO.ZIP");
    EXPECT_FALSE(QFileInfo::exists(station.serverDir.filePath("root/inbox/PEDIDO.ZIP")));

    // The next exchange asks for a load: the waiting package goes with it, as it was.
    ASSERT_TRUE(station.restartServer());
    station.requests.push_back({true, exchange::SolicitarCarga, {}});
    station.wiring->workflow().RunConnectWorkflow(-1);
    EXPECT_FALSE(station.folder.exists("enviar/PEDIDO.ZIP"));
    EXPECT_EQ(readFile(station.serverDir.filePath("root/inbox/PEDIDO.ZIP")), package);
    const QByteArray sent = readFile(station.unpackReceivedOrders() + "/tessped.ped");
    EXPECT_TRUE(sent.startsWith('1')) << sent.toStdString();
    EXPECT_EQ(sent.count("\r\n1"), 0);
}

// An order keyed while an earlier upload waits unconfirmed (the server may have it: the user is
// told so): the next send takes the waiting package's orders and the new one in one package;
// whatever the exchange after it is (a load request, or a send with another new order), every
// order reaches the server exactly once, and nothing is said to wait once nothing does.
TEST(ExchangeCycle, OrdersKeptBehindAnUnconfirmedUploadReachTheServerOnce)
{
    for (const int next : {exchange::SolicitarCarga, exchange::EnviarPedidos}) {
        SCOPED_TRACE(next == exchange::SolicitarCarga ? "then a load request" : "then a send with another order");
        ExchangeStation station;
        ASSERT_TRUE(station.ready());
        ASSERT_TRUE(station.firstLoad());
        const QString waitText = QStringLiteral("Há pedidos que ainda não chegaram ao servidor.\rEles serão enviados na próxima conexão.");

        storeWaitingOrder(station, QStringLiteral("00000001"));
        ASSERT_TRUE(station.restartServer({QStringLiteral("--fault"), QStringLiteral("upload-close-after-name")}));
        station.requests.push_back({true, exchange::EnviarPedidos, {}});
        station.dialogs.clear();
        station.wiring->workflow().RunConnectWorkflow(-1);
        ASSERT_TRUE(station.folder.exists("enviar/PEDIDO.ZIP"));
        EXPECT_FALSE(station.dialogs.texts().contains(waitText)) << station.dialogs.texts().join('\n').toStdString();
        const QStringList told = station.dialogs.texts();
        EXPECT_TRUE(std::any_of(told.begin(), told.end(),
                                [](const QString& text) { return text.contains(QStringLiteral("podem já ter chegado")); }))
            << told.join('\n').toStdString();

        ASSERT_TRUE(station.restartServer());
        storeWaitingOrder(station, QStringLiteral("00000002"));
        station.requests.push_back({true, exchange::EnviarPedidos, {}});
        station.dialogs.clear();
        station.wiring->workflow().RunConnectWorkflow(-1);
        SCOPED_TRACE(station.server->log().toStdString());
        EXPECT_FALSE(station.folder.exists("enviar/tessped.ped"));
        EXPECT_FALSE(station.folder.exists("enviar/PEDIDO.ZIP"));
        EXPECT_FALSE(station.dialogs.texts().contains(waitText)) << station.dialogs.texts().join('\n').toStdString();
        EXPECT_EQ(station.ordersInInbox(), (QStringList{QStringLiteral("00000001"), QStringLiteral("00000002")}));

        QStringList expected{QStringLiteral("00000001"), QStringLiteral("00000002")};
        if (next == exchange::EnviarPedidos) {
            storeWaitingOrder(station, QStringLiteral("00000003"));
            expected << QStringLiteral("00000003");
        }
        station.requests.push_back({true, next, {}});
        station.dialogs.clear();
        station.wiring->workflow().RunConnectWorkflow(-1);
        EXPECT_FALSE(station.dialogs.texts().contains(waitText)) << station.dialogs.texts().join('\n').toStdString();
        EXPECT_FALSE(station.folder.exists("enviar/tessped.ped"));
        EXPECT_FALSE(station.folder.exists("enviar/PEDIDO.ZIP"));

        // Every order file the server holds, each order's number line ("2" + number) counted.
        QStringList sentOrders;
        const QDir inbox(station.serverDir.filePath("root/inbox"));
        for (const QString& name : inbox.entryList({QStringLiteral("PEDIDO.ZIP*")}, QDir::Files)) {
            QTemporaryDir unpacked;
            shared::UnpackFilePackage(inbox.path(), name, unpacked.path());
            const QList<QByteArray> lines = readFile(unpacked.filePath("tessped.ped")).split('\n');
            for (const QByteArray& line : lines)
                if (line.startsWith('2'))
                    sentOrders << QString::fromLatin1(line.mid(1).trimmed());
        }
        sentOrders.sort();
        EXPECT_EQ(sentOrders, expected);
    }
}

TEST(ExchangeCycle, ASendWhoseConversionFailsEndsThereAndNothingToSendStillOffersALoad)
{
    ExchangeStation station;
    ASSERT_TRUE(station.ready());
    ASSERT_TRUE(station.firstLoad());
    SCOPED_TRACE(station.server->log().toStdString());
    core::Database& d = station.creation.database();
    const auto setOrderFolder = [&d](const QString& folder) {
        platform::db::Statement update(d.db(), d.Sessao(), "UPDATE PROGRAMAS SET DIRPEDIDO = :DIRPEDIDO WHERE CODIGO = 1");
        update.param("DIRPEDIDO").setString(folder);
        update.execute();
        d.Sessao().commitRetaining();
    };
    const auto sessions = [&station] { return station.server->log().count(QStringLiteral("session begins")); };
    core::LoadProgramPaths(d.db(), d.Sessao(), station.wiring->paths());
    const QString orderFile = station.wiring->paths().orderFiles();
    ASSERT_FALSE(orderFile.isEmpty());
    const QString orderFolder = station.scalar("SELECT DIRPEDIDO FROM PROGRAMAS WHERE CODIGO = 1");

    const struct
    {
        const char* name;
        std::function<void()> arrange, restore;
        const char* message;
    } failures[] = {
        {"an order file the conversion library refuses", [&] { writeFile(orderFile, "[{\"NRPEDCLI\":\"00000001\",\"IDPZ\":\"x\"}]"); },
         [] {}, "PEDIDO.JSON: Pedido 00000001: "},
        {"an order folder that is gone", [&] { setOrderFolder("sumiu\\"); },
         [&] { setOrderFolder(orderFolder); }, "O diretório sumiu\\ de pedidos não existe."},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const int before = sessions();
        station.dialogs.clear();
        station.requests.push_back({true, exchange::EnviarPedidos, {}});
        station.wiring->workflow().RunConnectWorkflow(-1);
        // The failure is told, and nothing more is asked or sent.
        ASSERT_EQ(station.dialogs.texts().size(), 1) << station.dialogs.texts().join('\n').toStdString();
        EXPECT_TRUE(station.dialogs.texts()[0].startsWith(QString::fromUtf8(c.message))) << station.dialogs.texts()[0].toStdString();
        EXPECT_EQ(sessions(), before);
        EXPECT_EQ(station.scalar("SELECT COUNT(*) FROM PEDIDO"), QStringLiteral("0"));
        c.restore();
    }

    // Nothing to send is no failure: a load is offered, and taken.
    QFile::remove(orderFile);
    const int before = sessions();
    station.dialogs.clear();
    station.dialogs.answer(platform::ui::Answer::Yes);
    station.requests.push_back({true, exchange::EnviarPedidos, {}});
    station.wiring->workflow().RunConnectWorkflow(-1);
    ASSERT_FALSE(station.dialogs.texts().isEmpty());
    EXPECT_EQ(station.dialogs.texts()[0], QStringLiteral("Não foi gerado nenhum arquivo de pedido para envio.\rDeseja receber carga?"));
    EXPECT_EQ(sessions(), before + 1);
}

// A hook the window side leaves out stops the wiring at once, named, instead of doing nothing
// the day it is needed; the side as the station fills it is whole.
TEST(ExchangeCycle, AWindowSideWithAHookLeftOutIsRefusedByName)
{
    ExchangeStation station;
    ASSERT_TRUE(station.ready());
    EXPECT_TRUE(station.windowSide().missing().isEmpty()) << station.windowSide().missing().join(", ").toStdString();
    const std::pair<const char*, std::function<void(app::WindowSide&)>> cases[] = {
        {"reloadBanner", [](app::WindowSide& s) { s.reloadBanner = {}; }},
        {"setButtonsEnabled", [](app::WindowSide& s) { s.setButtonsEnabled = {}; }},
        {"askRequest", [](app::WindowSide& s) { s.askRequest = {}; }},
        {"shortageDialogs.showResult", [](app::WindowSide& s) { s.shortageDialogs.showResult = {}; }},
    };
    for (const auto& [name, leaveOut] : cases) {
        SCOPED_TRACE(name);
        app::WindowSide side = station.windowSide();
        leaveOut(side);
        try {
            app::TessoraWiring wiring(station.creation, side);
            ADD_FAILURE() << "the wiring took a side without " << name;
        } catch (const std::logic_error& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
}

namespace {

// Ends the running vandrel as the end of the user's session does (SIGTERM), once `when` holds:
// what a user who gives up on a server that keeps refusing does with "Sair". The bound is only
// for a run that never gets there.
class SessionEnd
{
public:
    SessionEnd(const QString& program, std::function<bool()> when) : m_program(QFileInfo(program).canonicalFilePath()), m_when(std::move(when))
    {
        m_clock.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (!m_when() && m_clock.elapsed() < 60000)
                return;
            for (const platform::os::RunningProcess& p : platform::os::listProcesses()) {
                if (p.programFile == m_program) {
                    ::kill(pid_t(p.pid), SIGTERM);
                    m_timer.stop();
                }
            }
        });
        m_timer.start(20);
    }

private:
    QString m_program;
    std::function<bool()> m_when;
    QElapsedTimer m_clock;
    QTimer m_timer;
};

// The program folder's vandrel replaced by a script that first does `before` in the program
// folder (after Tessora prepared the exchange), then runs the real one in its place.
void wrapVandrel(ExchangeStation& station, const QByteArray& before)
{
    if (!station.folder.exists("vandrel.real")) {
        ASSERT_TRUE(QFile::rename(station.folder.file("vandrel"), station.folder.file("vandrel.real")));
    }
    station.folder.write("vandrel", "#!/bin/sh\n" + before + "\nexec ./vandrel.real \"$@\"\n");
    QFile::setPermissions(station.folder.file("vandrel"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void unwrapVandrel(ExchangeStation& station)
{
    QFile::remove(station.folder.file("vandrel"));
    ASSERT_TRUE(QFile::rename(station.folder.file("vandrel.real"), station.folder.file("vandrel")));
}

// The exchange of the request dialog's item, ended as `end` says, and the messages it showed.
QStringList exchangeTexts(ExchangeStation& station, exchange::RequestChoice request, const std::function<bool()>& end = [] { return false; })
{
    station.dialogs.clear();
    station.requests.push_back(request);
    const SessionEnd session(station.folder.file(station.folder.exists("vandrel.real") ? "vandrel.real" : "vandrel"), end);
    station.wiring->workflow().RunConnectWorkflow(-1);
    return station.dialogs.texts();
}

bool anyStartsWith(const QStringList& texts, const QString& told)
{
    return std::any_of(texts.begin(), texts.end(), [&told](const QString& t) { return t.startsWith(told); });
}

} // namespace

// Every exchange that fails says why, in Portuguese, and what to do, as Vandrel told its ending:
// never an empty address every few seconds, nor the system's English words alone, nor only that
// the orders wait.
TEST(ExchangeEndings, EachFailureIsToldWithItsCauseAndWhatToDo)
{
    ExchangeStation station;
    ASSERT_TRUE(station.ready());
    ASSERT_TRUE(station.firstLoad());
    station.serveReturnFile("RETORNO.HTM", "<html><body>" + QByteArray(4000, 'x') + "</body></html>");
    // The stand-in's log goes on across its restarts: refusals are counted from the row's start.
    const auto refusals = [&station] { return station.server->log().count(QStringLiteral("handshake failed")); };
    qsizetype refusalsBefore = 0;
    const auto refusedTwice = [&] { return refusals() - refusalsBefore >= 2; };
    const auto endpointLine = [&station](const QByteArray& port) {
        QList<QByteArray> lines = station.folder.read("tessora.ini").split('\n');
        lines[0] = port + "\r";
        station.folder.write("tessora.ini", lines.join('\n'));
    };
    const QString diskFull = QStringLiteral("Não há mais espaço no disco para gravar o que a distribuidora enviou (%1); o arquivo "
                                            "incompleto foi descartado.\rLibere espaço no disco e conecte de novo.");

    const struct
    {
        const char* name;
        std::function<void()> arrange, restore;
        std::function<bool()> end; // when the user gives up on a server that keeps refusing
        QString told;
    } cases[] = {
        {"refused login", [&] { station.restartServer({QStringLiteral("--fault"), QStringLiteral("refuse-login")}); }, {}, {},
         QStringLiteral("O servidor da distribuidora recusou o código de usuário \"12\"; nada foi enviado nem recebido.\rConfira com a "
                        "distribuidora se o código está certo e liberado. Se o código mudou, peça ao suporte que o corrija nesta instalação.")},
        {"return cut half-way", [&] { station.restartServer({QStringLiteral("--fault"), QStringLiteral("cut-return")}); }, {}, {},
         QStringLiteral("A conexão com o servidor caiu enquanto RETORNO.HTM era recebido; o arquivo incompleto foi descartado.\rConecte "
                        "de novo para receber tudo; se continuar, avise o suporte.")},
        {"disk full where the return arrives",
         [&] {
             station.restartServer();
             wrapVandrel(station, "ln -s /dev/full receber/pedido/RETORNO.HTM.part");
         },
         [&] { unwrapVandrel(station); }, {}, diskFull.arg(QStringLiteral("RETORNO.HTM, na pasta receber"))},
        // No room left even for Vandrel's account of the ending: its exit status carries the kind.
        {"disk full everywhere",
         [&] { wrapVandrel(station, "ln -s /dev/full receber/pedido/RETORNO.HTM.part && mkdir vandrel.fim"); },
         [&] {
             unwrapVandrel(station);
             QDir().rmdir(station.folder.file("vandrel.fim"));
         },
         {}, diskFull.arg(QStringLiteral("na pasta receber"))},
        {"a certificate for another server",
         [&] { station.restartServer({}, testing_support::StandinProcess::serverFor({QStringLiteral("sync.example.com")})); }, {},
         refusedTwice,
         QStringLiteral("A conexão com o servidor foi recusada porque o certificado de segurança dele não pôde ser confirmado; nada foi "
                        "enviado nem recebido.\rO certificado do servidor não é do endereço em tessora.ini: o endereço pode estar errado")},
        {"a server of an old TLS version", [&] { station.restartServer({QStringLiteral("--tls10")}); }, {}, refusedTwice,
         QStringLiteral("A conexão com o servidor foi recusada porque ele só aceita uma versão antiga do protocolo de segurança (TLS); nada "
                        "foi enviado nem recebido.\rAvise o suporte: o servidor precisa ser atualizado.")},
        {"a port that is no number in tessora.ini",
         [&] {
             station.restartServer();
             endpointLine("abc");
         },
         [&] { station.restartServer(); }, {},
         QStringLiteral("A troca de dados não foi feita.\rA porta do servidor em tessora.ini (primeira linha) é \"abc\", que não é um "
                        "número de 1 a 65535. Peça à distribuidora a porta e o endereço do servidor e corrija tessora.ini, ou avise o suporte.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        refusalsBefore = refusals();
        // A load request: every exchange uploads (its version package at least), so the return
        // is always asked for.
        const QStringList texts = exchangeTexts(station, {true, exchange::SolicitarCarga, {}},
                                              c.end ? c.end : std::function<bool()>([] { return false; }));
        EXPECT_TRUE(anyStartsWith(texts, c.told)) << texts.join("\n---\n").toStdString();
        for (const QString& text : texts) {
            EXPECT_FALSE(text.contains(QStringLiteral("endereço do servidor vazio"))) << text.toStdString();
            EXPECT_FALSE(text.startsWith(QStringLiteral("O Vandrel terminou de forma anormal"))) << text.toStdString();
        }
        if (c.restore)
            c.restore();
    }
}

// Every way into an exchange tells how it ended: a send, a load request, a return request and the
// load taken when there was nothing to send. A retry in the same run that goes through says
// nothing of the earlier failure, and an ending left on disk by an earlier exchange is never
// told as this one's.
TEST(ExchangeEndings, EveryRouteIntoAnExchangeTellsItsEnding)
{
    ExchangeStation station;
    ASSERT_TRUE(station.ready());
    ASSERT_TRUE(station.firstLoad());
    const QString refused = QStringLiteral("O servidor da distribuidora recusou o código de usuário \"12\"");
    const struct
    {
        const char* name;
        std::function<void()> arrange;
        exchange::RequestChoice request;
    } routes[] = {
        {"a send", [&] { storeWaitingOrder(station); }, {true, exchange::EnviarPedidos, {}}},
        {"a load request", [] {}, {true, exchange::SolicitarCarga, {}}},
        {"a return request", [] {}, {true, exchange::SolicitarRetorno, QDate(2026, 12, 16)}},
        {"nothing to send, a load taken",
         [&] {
             QFile::remove(station.wiring->paths().orderFiles());
             station.dialogs.answer(platform::ui::Answer::Yes); // "Deseja receber carga?"
         },
         {true, exchange::EnviarPedidos, {}}},
    };
    for (const auto& r : routes) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(station.restartServer({QStringLiteral("--fault"), QStringLiteral("refuse-login")}));
        station.dialogs.clear();
        r.arrange();
        station.requests.push_back(r.request);
        station.wiring->workflow().RunConnectWorkflow(-1);
        EXPECT_TRUE(anyStartsWith(station.dialogs.texts(), refused)) << station.dialogs.texts().join("\n---\n").toStdString();
    }

    // The user code is taken again: the retry goes through and tells no failure; then an ending
    // an earlier exchange left behind is not this one's.
    for (const char* step : {"retry in the same run", "an old ending on disk"}) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(station.restartServer());
        if (QByteArrayView(step) == "an old ending on disk")
            station.folder.write("vandrel.fim", "FIM=USUARIO_RECUSADO\r\nUSUARIO=12\r\n");
        const QStringList texts = exchangeTexts(station, {true, exchange::SolicitarCarga, {}});
        for (const QString& text : texts)
            EXPECT_FALSE(text.contains(QStringLiteral("recusou"))) << text.toStdString();
        EXPECT_TRUE(station.folder.read("vandrel.fim").startsWith("FIM=CONCLUIDA\r\n")) << station.folder.read("vandrel.fim").toStdString();
    }
}
