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
#include <QTemporaryDir>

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
    exchange::LoadProgramPaths(d.db(), d.Sessao(), station.wiring->paths());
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
    exchange::LoadProgramPaths(d.db(), d.Sessao(), station.wiring->paths());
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
