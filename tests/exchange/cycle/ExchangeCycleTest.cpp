// A new installation's first load, then an order sent and its billing return applied, each step
// on the program's own pieces as the main window puts them together, with the real vandrel
// talking to the stand-in server over loopback TLS.

#include "../../commclient/StandinProcess.h"
#include "core/mainwindow/MainWindowCreation.h"
#include "exchange/config/ProgramPaths.h"
#include "exchange/connect/AfterExchange.h"
#include "exchange/connect/ConnectWorkflow.h"
#include "exchange/loadroutine/LoadRoutine.h"
#include "platform/db/Statement.h"
#include "platform/os/CodePage.h"
#include "platform/ui/ScriptedDialogs.h"
#include "shared/FilePackage.h"
#include "support/TempProgramFolder.h"
#include "tools/demoload/DemoLoad.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <deque>

using testing_support::StandinProcess;
using testing_support::TempProgramFolder;

namespace {

using testing_support::readFile;
using testing_support::writeFile;

QString scalar(core::Database& d, const QString& sql)
{
    platform::db::Statement s(d.db(), d.Sessao(), sql);
    s.execute();
    return s.eof() ? QString() : s.field(0).asString();
}

// The order JSON file as the order manager writes it for the standard order program.
QByteArray orderJson(const QString& customer, const QString& product)
{
    const QStringList lines = {"[", "{", "\"NRPEDCLI\":\"00000001\"", ",\"CDCLI\":\"" + customer + "\"", ",\"CDFIL\":\"1\"",
                               ",\"IDCOND\":\"1\"", ",\"IDPZ\":\"28\"", ",\"OBS\":\"entrega às 8h\"",
                               ",\"DTHRPEDDIGIT\":\"16/12/2026 10:00:00\"", ",\"LAYOUT\":\"1\"", ",\"ITENS\":", "[", "{",
                               "\"CDPROD\":\"" + product + "\"", ",\"QTDE\":\"12\"", ",\"TPPROD\":\"0\"", "}", "]", "}", "]"};
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += platform::os::CodePage::encode(line) + "\r\n";
    return bytes;
}

} // namespace

TEST(ExchangeCycle, FirstLoadThenAnOrderGoesOutOnceAndItsReturnComesBack)
{
    TempProgramFolder folder;
    for (const char* name : {"db.XML", "CONF.json"}) {
        QFile source(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/") + QLatin1String(name));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        folder.write(QLatin1String(name), source.readAll());
    }
    ASSERT_TRUE(QFile::copy(QStringLiteral(VANDREL_PROGRAM), folder.file("vandrel")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSORA_CONVERT_LIBRARY), folder.file("Convert.so")));

    // The server has a full load for a new installation.
    QTemporaryDir serverDir;
    const QString root = serverDir.filePath("root");
    folder.write("settings.conf", StandinProcess::shippedSettings());
    // As the installation keeps it: readable by its user only.
    QFile::setPermissions(folder.file("settings.conf"), QFile::ReadOwner | QFile::WriteOwner);
    core::MainWindowCreation creation;
    ASSERT_TRUE(creation.run());
    ASSERT_TRUE(creation.priceCipher().has_value());
    const auto mapping = exchange::LoadMapping::read(folder.file("CONF.json"));
    ASSERT_TRUE(mapping.ok());
    tools::DemoLoadWriter writer(*mapping, tools::DemoLoadSize::scaled(0.005));
    writer.setCipher(&*creation.priceCipher(), tools::DemoLoadWriter::defaultEncipheredTables());
    ASSERT_TRUE(writer.write(root + "/FULL").ok());

    StandinProcess server(root, StandinProcess::serverFor({QStringLiteral("127.0.0.1")}));
    ASSERT_NE(server.port(), 0);
    folder.write("settings.conf", StandinProcess::shippedSettings() + "\n[net]\ncaFile=" + server.caFile().toUtf8() + "\n");
    folder.write("tessora.ini", QByteArray::number(server.port()) + "\r\n127.0.0.1\r\n");

    // The program's pieces, put together as its main window puts them.
    platform::ui::ScriptedDialogs dialogs;
    core::Database& d = creation.database();
    exchange::TConfigCon config;
    bool firstRunCheck = false;
    exchange::PathConfig paths;
    QStringList consumed;
    exchange::LoadRoutineHooks loadHooks;
    loadHooks.askUserCode = [] { return QStringLiteral("12"); };
    exchange::LoadRoutine loadRoutine({d.db(), d.Sessao(), config, firstRunCheck, creation.directives(), &*creation.priceCipher()},
                                      loadHooks);
    exchange::ExchangeContext context{d.db(), d.Sessao(), config, firstRunCheck, creation.directives(),
                                      &*creation.priceCipher(), creation.convertDll(), paths, consumed,
                                      loadHooks.askUserCode};
    exchange::AfterExchangeHooks afterHooks;
    afterHooks.runLoadRoutine = [&loadRoutine] { return loadRoutine.run(); };
    QString shownPage;
    afterHooks.showReturnPage = [&shownPage](const QString& page) { shownPage = page; };
    std::deque<exchange::RequestChoice> requests;
    exchange::ConnectHooks connectHooks;
    connectHooks.askRequest = [&requests](int) {
        exchange::RequestChoice next = requests.front();
        requests.pop_front();
        return next;
    };
    connectHooks.afterClient = [&context, &afterHooks] { exchange::jvExecVandrelTerminate(context, afterHooks); };
    exchange::ConnectWorkflow workflow(context, connectHooks);
    loadRoutine.setRequestFirstLoad([&workflow] { workflow.RunConnectWorkflow(-1); });

    // First start: the code is asked, the load requested, received and imported.
    requests.push_back({true, exchange::SolicitarCarga, {}});
    ASSERT_TRUE(loadRoutine.run());
    SCOPED_TRACE(server.log().toStdString());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
    EXPECT_TRUE(server.log().contains("C: 12|RECEBERFULL"));
    EXPECT_EQ(scalar(d, "SELECT COUNT(*) FROM PRODUTO").toLongLong(), writer.rowCounts().at("PRODUTO"));
    EXPECT_EQ(scalar(d, "SELECT COUNT(*) FROM TMP_PRODUTO WHERE UPDATED = 1").toLongLong(), writer.rowCounts().at("TMP_PRODUTO"));
    EXPECT_EQ(scalar(d, "SELECT USUARIO FROM CONFIG"), QStringLiteral("12"));

    // An order of the standard program waits in its folder; the server will answer with its return.
    const QString customer = scalar(d, "SELECT FIRST 1 COD_CLI FROM CLIENTE ORDER BY COD_CLI");
    const QString product = scalar(d, "SELECT FIRST 1 COD_PROD FROM PRODUTO ORDER BY COD_PROD");
    platform::db::Statement insert(d.db(), d.Sessao(),
                                   "INSERT INTO PEDIDO (ID, CLIENTE, CODDESTINO, FATURAMENT, PRAZO, ENVIADO, FATURADO) "
                                   "VALUES ('00000001', " + customer + ", '1', 1, 28, '1', 'N')");
    insert.execute();
    d.Sessao().commitRetaining();
    exchange::LoadProgramPaths(d.db(), d.Sessao(), paths);
    ASSERT_FALSE(paths.orderFiles().isEmpty());
    writeFile(paths.orderFiles(), orderJson(customer, product));
    writeFile(root + "/PEDIDO/RETORNO.HTM", "<html><body>Pedido 00000001 faturado</body></html>");
    writeFile(root + "/PEDIDO/RETORNOS.ini", ("00000001|S@C:\\NF\\nf0001.pdf*" + customer.rightJustified(9, '0') + ";N\r\n").toLatin1());

    requests.push_back({true, exchange::EnviarPedidos, {}});
    workflow.RunConnectWorkflow(-1);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();

    // The order reached the server once, in the converted order file.
    QTemporaryDir unpacked;
    shared::UnpackFilePackage(root + "/inbox", QStringLiteral("PEDIDO.ZIP"), unpacked.path());
    const QByteArray sent = readFile(unpacked.filePath("tessped.ped"));
    EXPECT_TRUE(sent.startsWith("1" + customer.rightJustified(8, '0').toLatin1() + "00000001  000028\r\n200000001\r\n"))
        << sent.toStdString();
    EXPECT_EQ(sent.count("\r\n1"), 0);
    EXPECT_EQ(scalar(d, "SELECT COUNT(*) FROM PEDIDO"), QStringLiteral("1"));

    // Its return was archived, shown and applied.
    EXPECT_EQ(scalar(d, "SELECT FATURADO || ENVIADO || ARQUIVO FROM PEDIDO"), QStringLiteral("SNnf0001.pdf"));
    EXPECT_EQ(readFile(folder.file("RETORNOS/RETORNO.HTM")), "<html><body>Pedido 00000001 faturado</body></html>");
    EXPECT_TRUE(shownPage.contains("/RETORNOS/R")) << shownPage.toStdString();
    EXPECT_FALSE(folder.exists("receber/pedido/RETORNO.HTM"));
}
