// Every way a load reaches receber\tudo, on the shipped files and a demo load: the real Vandrel's
// download from the stand-in server, Vandrel's packages and archives in each package mode, the
// load routine's and the updater's load package, the updater turning imported files back into
// data files, files put there by hand. Each whole, and each cut by a kill at a named step of its
// own. The load routine then imports what arrived whole (a table whose file did not come keeps its
// rows), refuses what was cut, and says the truth.
#include "../../commclient/StandinProcess.h"
#include "commclient/ExchangeFiles.h"
#include "core/startsteps/MainWindowCreation.h"
#include "exchange/load/LoadMapping.h"
#include "exchange/load/TableCatalogue.h"
#include "exchange/loadroutine/LoadRoutine.h"
#include "platform/db/Statement.h"
#include "platform/os/ProgramFolder.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/zip/ZipArchive.h"
#include "shared/FilePackage.h"
#include "support/Helper.h"
#include "support/LoadMarkState.h"
#include "support/StartedFolder.h"
#include "support/TempDatabase.h"
#include "support/TempProgramFolder.h"
#include "support/Waiting.h"
#include "tools/demoload/DemoLoad.h"
#include "updater/UpdateLog.h"
#include "updater/Updater.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include <signal.h>

using testing_support::TempProgramFolder;

namespace {

const char* const ChildFolderVariable = "TESSORA_TEST_ROUTE_FOLDER";
const char* const ChildRouteVariable = "TESSORA_TEST_ROUTE";

// The program after its start, with the load routine as the main window runs it.
struct Program
{
    platform::ui::ScriptedDialogs dialogs;
    core::MainWindowCreation creation;
    bool started = creation.run();
    core::TConfigCon config;
    bool firstRunCheck = false;
    core::TDiretivas directives = creation.directives();
    std::unique_ptr<exchange::LoadRoutine> routine;

    Program()
    {
        exchange::LoadRoutineHooks hooks;
        hooks.askUserCode = [] { return QStringLiteral("REP1"); };
        core::Database& d = creation.database();
        routine = std::make_unique<exchange::LoadRoutine>(
            exchange::LoadRoutineContext{d.db(), d.Sessao(), config, firstRunCheck, directives, nullptr}, hooks);
    }
    // What the user was told.
    QString run()
    {
        dialogs.clear();
        (void)routine->run();
        return dialogs.texts().join(QStringLiteral("\n"));
    }
    // The rows of a table as the program reads them back, in one digest.
    QByteArray digest(const QString& table)
    {
        core::Database& d = creation.database();
        QStringList columns;
        for (const auto& column : exchange::TableCatalogue::columns(d.db(), d.Sessao(), table))
            columns << column.name;
        QStringList rows = testing_support::queryRows(d.db(), d.Sessao(), QStringLiteral("SELECT %1 FROM %2").arg(columns.join(','), table));
        rows.sort();
        return QCryptographicHash::hash(rows.join('\n').toUtf8(), QCryptographicHash::Sha1).toHex();
    }
};

void copyInto(const QString& from, const QStringList& names, const QString& to, const QString& asExtension = {})
{
    QDir().mkpath(to);
    for (const QString& name : names) {
        const QString target = asExtension.isEmpty() ? name : QFileInfo(name).completeBaseName() + asExtension;
        QFile::remove(to + QLatin1Char('/') + target);
        ASSERT_TRUE(QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + target)) << name.toStdString();
    }
}

void runUpdater()
{
    updater::UpdateLog log;
    updater::Updater update(platform::os::ProgramFolder::path() + QStringLiteral("/sorvanel"),
                            platform::os::ProgramFolder::path() + QStringLiteral("/tessora-not-running"), log,
                            [](const QString&, const QStringList&, const QString&) -> platform::os::Result<qint64> { return qint64(1); });
    update.run();
}

// The real Vandrel in the program folder, asking the server it is pointed at for a load, to its end.
void runVandrel()
{
    QProcess vandrel;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TESSORA_PAUSE_SCALE"), QStringLiteral("0"));
    vandrel.setProcessEnvironment(environment);
    // A step hold is said on the standard error: the test that holds it reads it through ours.
    vandrel.setProcessChannelMode(QProcess::ForwardedChannels);
    vandrel.setWorkingDirectory(platform::os::ProgramFolder::path());
    vandrel.start(platform::os::ProgramFolder::path() + QStringLiteral("/vandrel"),
                  {QStringLiteral("-c"), QStringLiteral("12"), QStringLiteral("-pw"), QString(), QStringLiteral("-cg"), QStringLiteral("S")});
    ASSERT_TRUE(vandrel.waitForStarted(30000));
    ASSERT_TRUE(vandrel.waitForFinished(180000));
    EXPECT_EQ(vandrel.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(vandrel.exitCode(), 0);
}

// One route: what it is given (the new load's folder, the data files it brings) and what it does
// in the program folder.
struct Route
{
    const char* name;
    QStringList tables;   // the data files it brings, by table
    std::function<void(const QString& newLoad, const QStringList& files)> place;
    const char* cutAt;    // the step a kill cuts it at (nullptr: no cut case)
    // The updater turns every imported file back into a data file: the load before comes again
    // (the rows the test set apart in LINHA and PARAM_PE come back from it).
    bool rearms = false;
    // The data files it brings are served by the stand-in server, the program folder pointed at it.
    bool served = false;
};

const QString tudo = QStringLiteral("receber/tudo");
const QString pedido = QStringLiteral("receber/pedido");

QString at(const QString& relative)
{
    return platform::os::ProgramFolder::path() + QLatin1Char('/') + relative;
}

std::vector<Route> routes()
{
    return {
        {"Vandrel's download of a load from the server", {"CLIENTE", "ESTOQUE"},
         [](const QString&, const QStringList&) { runVandrel(); },
         "download: received CLIENTE.json", false, true},
        {"files by hand: a lone PARAM_PE.json", {"PARAM_PE"},
         [](const QString& load, const QStringList& files) { copyInto(load, files, at(tudo)); }, nullptr},
        {"the updater's re-import: imported files back to data files, the mapping naming one more", {},
         [](const QString&, const QStringList&) {
             // The table the new mapping names came with no earlier load.
             ASSERT_TRUE(QFile::remove(at(tudo + QStringLiteral("/TITULOS._json"))));
             QDir().mkpath(at(pedido));
             runUpdater();
         },
         "update: load files placed", true},
        {"Vandrel, package mode 1: DiretivasTessora.zip", {"PARAM_PE"},
         [](const QString& load, const QStringList& files) {
             QTemporaryDir source;
             copyInto(load, files, source.path());
             ASSERT_TRUE(shared::CompressFiles(source.path(), at(tudo + QStringLiteral("/DiretivasTessora.zip")), QStringLiteral("*.*"), false));
             EXPECT_EQ(commclient::UnpackOnClose(1), QString());
         },
         "unpack: packages expanded"},
        {"Vandrel, package mode 1: paramusu.zip", {"PARAM_PE"},
         [](const QString& load, const QStringList& files) {
             QTemporaryDir source;
             copyInto(load, files, source.path());
             QFile ini(source.filePath(QStringLiteral("paramusu.ini")));
             ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
             ini.write("S\r\n\r\n\r\nSINAL\r\nZIP=1\r\n");
             ini.close();
             ASSERT_TRUE(shared::CompressFiles(source.path(), at(tudo + QStringLiteral("/paramusu.zip")), QStringLiteral("*.*"), false));
             EXPECT_EQ(commclient::UnpackOnClose(1), QString());
         },
         "unpack: packages expanded"},
        {"Vandrel, package mode 1: carga.zip of a few tables", {"CLIENTE", "ESTOQUE", "TITULOS"},
         [](const QString& load, const QStringList& files) {
             QTemporaryDir source;
             copyInto(load, files, source.path());
             ASSERT_TRUE(shared::CompressFiles(source.path(), at(tudo + QStringLiteral("/carga.zip")), QStringLiteral("*.*"), false));
             EXPECT_EQ(commclient::UnpackOnClose(1), QString());
         },
         "unpack: packages expanded"},
        {"Vandrel, package mode 0: carga.zip as a ZIP archive", {"CLIENTE", "ESTOQUE", "TITULOS"},
         [](const QString& load, const QStringList& files) {
             QStringList paths;
             for (const QString& name : files)
                 paths << load + QLatin1Char('/') + name;
             QDir().mkpath(at(tudo));
             ASSERT_TRUE(platform::zip::addToZip(at(tudo + QStringLiteral("/carga.zip")), paths).ok());
             EXPECT_EQ(commclient::UnpackOnClose(0), QString());
         },
         // Its files all out, the archive not yet removed.
         "unpack: extracted carga.zip"},
        {"the load package, unpacked by the load routine", {"PRODUTO", "ESTOQUE"},
         [](const QString& load, const QStringList& files) {
             QTemporaryDir source;
             copyInto(load, files, source.path());
             QDir().mkpath(at(pedido));
             ASSERT_TRUE(shared::CompressFiles(source.path(), at(pedido + QStringLiteral("/cargaJSON._zip")), QStringLiteral("*.*"), false));
             // The routine itself unpacks it.
         },
         nullptr},
        {"the load package, unpacked by the updater", {"PRODUTO", "ESTOQUE"},
         [](const QString& load, const QStringList& files) {
             QTemporaryDir source;
             copyInto(load, files, source.path());
             QDir().mkpath(at(pedido));
             ASSERT_TRUE(shared::CompressFiles(source.path(), at(pedido + QStringLiteral("/cargaJSON._zip")), QStringLiteral("*.*"), false));
             runUpdater();
         },
         "load package: moved in ESTOQUE.json", true},
    };
}

class LoadRoutes : public ::testing::Test
{
protected:
    void SetUp() override { qputenv("TESSORA_PAUSE_SCALE", "0"); }

    // The program folder after its first start, with a first load imported whole.
    void startWithFirstLoad(const TempProgramFolder& folder)
    {
        testing_support::startedOnce(folder);
        folder.ship(QStringLiteral("CONF.json"));
        m_mapping = exchange::LoadMapping::read(folder.file("CONF.json")).value();
        ASSERT_TRUE(tools::DemoLoadWriter(m_mapping, tools::DemoLoadSize::scaled(0.005), 1).write(folder.file("receber/tudo")).ok());
        ASSERT_TRUE(tools::DemoLoadWriter(m_mapping, tools::DemoLoadSize::scaled(0.008), 2).write(m_newLoad.path()).ok());
        Program program;
        ASSERT_TRUE(program.started);
        ASSERT_EQ(program.run(), QString());
        // The demo writes these two alike whatever its seed: the rows before the route are told
        // apart from the ones it brings.
        core::Database& d = program.creation.database();
        platform::db::Statement(d.db(), d.Sessao(), QStringLiteral("UPDATE LINHA SET NOME = 'ANTES DA CARGA'")).execute();
        platform::db::Statement(d.db(), d.Sessao(), QStringLiteral("UPDATE PARAM_PE SET NOME_USUARIO = 'ANTES DA CARGA'")).execute();
        d.Sessao().commitRetaining();
        for (const auto& table : m_mapping.tables)
            m_before[table.table] = program.digest(table.table);
    }

    // For a route whose files come from the server: the stand-in serves them as a load, and the
    // program folder has Vandrel, pointed at it, asking for a load.
    void serveRoute(const TempProgramFolder& folder, const Route& route)
    {
        m_server.reset();
        if (!route.served)
            return;
        const QString root = m_serverDir.filePath(QStringLiteral("root"));
        QDir(root).removeRecursively();
        copyInto(m_newLoad.path(), filesOf(route.tables), root + QStringLiteral("/TUDO"));
        m_server = std::make_unique<testing_support::StandinProcess>(root, testing_support::StandinProcess::serverFor({QStringLiteral("127.0.0.1")}));
        ASSERT_NE(m_server->port(), 0);
        QFile::remove(folder.file("vandrel"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(VANDREL_PROGRAM), folder.file("vandrel")));
        m_server->pointAt(folder.path());
        folder.write("versaotessora.ini", "1\r\n0\r\n0\r\n0\r\nTUDO\r\n");
    }

    // Runs this test program's child case on `route`, held at `step`, and kills it there: the
    // child itself, or the program it started that holds there (Vandrel), and then the child.
    void runRouteUntilKilled(const TempProgramFolder& folder, const QString& route, const QString& step)
    {
        QTemporaryDir holdDir;
        const QString notice = holdDir.filePath(QStringLiteral("held"));
        QProcess child;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(ChildFolderVariable), folder.path());
        environment.insert(QString::fromLatin1(ChildRouteVariable), route);
        environment.insert(QStringLiteral("TESSORA_NEW_LOAD"), m_newLoad.path());
        environment.insert(QStringLiteral("TESSORA_HOLD_AT_STEP"), step);
        environment.insert(QStringLiteral("TESSORA_HOLD_NOTICE"), notice);
        environment.insert(QStringLiteral("TESSORA_PAUSE_SCALE"), QStringLiteral("0"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.setWorkingDirectory(folder.path());
        child.start(QCoreApplication::applicationFilePath(), {QLatin1String(testing_support::HelperOption) + QStringLiteral("RouteChild.RunsTheRouteItIsGiven")});
        ASSERT_TRUE(child.waitForStarted(30000));
        const QByteArray mark = "held at " + step.toUtf8();
        QByteArray output;
        while (!output.contains(mark) && child.state() == QProcess::Running && child.waitForReadyRead(120000))
            output += child.readAll();
        ASSERT_TRUE(output.contains(mark)) << output.toStdString();
        // The holder says so on its standard error first, and then in the notice.
        QByteArray line;
        ASSERT_TRUE(testing_support::pollFor([&] {
            line = testing_support::readFile(notice).trimmed().split('\n').last();
            return line.startsWith(mark + ' ');
        })) << line.toStdString();
        const qint64 holder = line.mid(line.lastIndexOf(' ') + 1).toLongLong();
        ASSERT_GT(holder, 0) << line.toStdString();
        // The child first: a program it started stays held without it.
        const qint64 childId = child.processId();
        child.kill();
        ASSERT_TRUE(child.waitForFinished(30000));
        if (holder != childId && !testing_support::processEnded(holder)) {
            ASSERT_EQ(::kill(pid_t(holder), SIGKILL), 0);
            ASSERT_TRUE(testing_support::pollFor([holder] { return testing_support::processEnded(holder); }));
        }
    }

    QStringList filesOf(const QStringList& tables) const
    {
        QStringList files;
        for (const auto& table : m_mapping.tables)
            if (tables.contains(table.table))
                files << table.file + QStringLiteral(".json");
        return files;
    }

    exchange::LoadMapping m_mapping;
    QTemporaryDir m_newLoad;
    QTemporaryDir m_serverDir;
    std::unique_ptr<testing_support::StandinProcess> m_server;
    std::map<QString, QByteArray> m_before;
};
using RouteChild = LoadRoutes;

} // namespace

// The child of the cut cases: runs one route in the folder it is given until it is killed at
// the step the test holds it at.
TESSORA_HELPER_F(RouteChild, RunsTheRouteItIsGiven)
{
    const QString folder = qEnvironmentVariable(ChildFolderVariable);
    platform::os::ProgramFolder::setOverride(folder);
    const QString name = qEnvironmentVariable(ChildRouteVariable);
    m_mapping = exchange::LoadMapping::read(folder + QStringLiteral("/CONF.json")).value();
    for (const Route& route : routes())
        if (name == QLatin1String(route.name)) {
            route.place(qEnvironmentVariable("TESSORA_NEW_LOAD"), filesOf(route.tables));
            if (name.contains(QStringLiteral("load routine"))) {
                Program program;
                program.run();
            }
        }
    FAIL() << "the route ended before it was killed";
}

TEST_F(LoadRoutes, EachRouteIsImportedWholeAndRefusedCut)
{
    for (const Route& route : routes()) {
        SCOPED_TRACE(route.name);
        // Whole.
        {
            TempProgramFolder folder;
            startWithFirstLoad(folder);
            ASSERT_NO_FATAL_FAILURE(serveRoute(folder, route));
            route.place(m_newLoad.path(), filesOf(route.tables));
            Program program;
            ASSERT_TRUE(program.started);
            EXPECT_EQ(program.run(), QString());
            for (const auto& table : m_mapping.tables) {
                SCOPED_TRACE(table.table.toStdString());
                if (table.table == QStringLiteral("PROGRAMAS"))
                    continue; // only ever gains codes
                if (route.tables.contains(table.table) || (route.rearms && (table.table == QStringLiteral("LINHA") || table.table == QStringLiteral("PARAM_PE"))))
                    EXPECT_NE(program.digest(table.table), m_before.at(table.table));
                else
                    EXPECT_EQ(program.digest(table.table), m_before.at(table.table));
            }
            EXPECT_EQ(testing_support::loadMarkState(folder.file("receber/tudo")), QStringLiteral("none"));
            EXPECT_TRUE(QDir(folder.file("receber/tudo")).entryList({QStringLiteral("*.json")}, QDir::Files).isEmpty());
        }
        if (!route.cutAt)
            continue;
        // Cut: nothing of it goes in, and the user is told why.
        TempProgramFolder folder;
        startWithFirstLoad(folder);
        ASSERT_NO_FATAL_FAILURE(serveRoute(folder, route));
        runRouteUntilKilled(folder, QString::fromLatin1(route.name), QString::fromLatin1(route.cutAt));
        EXPECT_EQ(testing_support::loadMarkState(folder.file("receber/tudo")), QStringLiteral("in progress"));
        Program program;
        ASSERT_TRUE(program.started);
        const QString told = program.run();
        EXPECT_TRUE(told.contains(QStringLiteral("A carga recebida foi interrompida antes de chegar inteira e não foi importada.")))
            << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("A carga anterior foi mantida; solicite a carga novamente."))) << told.toStdString();
        for (const auto& table : m_mapping.tables)
            EXPECT_EQ(program.digest(table.table), m_before.at(table.table)) << table.table.toStdString();
    }
}

// The program ended after the import's commit, with some of its files renamed: the next start
// finishes the renaming, says nothing, and the tables hold the new load.
TEST_F(LoadRoutes, AStartAfterTheImportsCommitFinishesTheRenaming)
{
    for (const char* step : {"import: committed", "import: renamed PRODUTO.json"}) {
        SCOPED_TRACE(step);
        TempProgramFolder folder;
        startWithFirstLoad(folder);
        runRouteUntilKilled(folder, QStringLiteral("the load package, unpacked by the load routine"), QString::fromLatin1(step));
        Program program;
        ASSERT_TRUE(program.started);
        EXPECT_EQ(program.run(), QString());
        for (const QString& table : {QStringLiteral("PRODUTO"), QStringLiteral("ESTOQUE")})
            EXPECT_NE(program.digest(table), m_before.at(table)) << table.toStdString();
        EXPECT_EQ(program.digest(QStringLiteral("CLIENTE")), m_before.at(QStringLiteral("CLIENTE")));
        EXPECT_TRUE(QDir(folder.file("receber/tudo")).entryList({QStringLiteral("*.json")}, QDir::Files).isEmpty());
        EXPECT_EQ(testing_support::loadMarkState(folder.file("receber/tudo")), QStringLiteral("none"));
        EXPECT_EQ(program.run(), QString());
    }
}

// A damaged load package is set aside with a word to the user: Vandrel's when it unpacks one,
// the load routine's once the updater set one aside; the load before stays whole.
TEST_F(LoadRoutes, ADamagedLoadPackageIsToldAndTheLoadBeforeStays)
{
    TempProgramFolder folder;
    startWithFirstLoad(folder);
    QTemporaryDir source;
    copyInto(m_newLoad.path(), filesOf({"PRODUTO", "ESTOQUE"}), source.path());
    const QString package = source.filePath(QStringLiteral("package"));
    ASSERT_TRUE(shared::CompressFiles(source.path(), package, QStringLiteral("*.json"), false));
    QFile whole(package);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray damaged = whole.readAll().chopped(300);

    folder.write(tudo + QStringLiteral("/carga.zip"), damaged);
    EXPECT_EQ(commclient::UnpackOnClose(1),
              QStringLiteral("O pacote carga.zip recebido está danificado e foi descartado; a carga anterior foi mantida."));
    EXPECT_FALSE(folder.exists(tudo + QStringLiteral("/carga.zip")));

    folder.write(pedido + QStringLiteral("/cargaJSON._zip"), damaged);
    runUpdater();
    ASSERT_TRUE(folder.exists(pedido + QStringLiteral("/cargaJSON._zip.bad")));
    Program program;
    ASSERT_TRUE(program.started);
    EXPECT_EQ(program.run(), QStringLiteral("A carga recebida (cargaJSON._zip) estava danificada e foi descartada; a carga anterior foi "
                                            "mantida.\rSolicite a carga novamente."));
    EXPECT_FALSE(folder.exists(pedido + QStringLiteral("/cargaJSON._zip.bad")));
    EXPECT_EQ(program.run(), QString()); // told once
    for (const auto& table : m_mapping.tables)
        EXPECT_EQ(program.digest(table.table), m_before.at(table.table)) << table.table.toStdString();
}
