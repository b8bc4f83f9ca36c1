// The first load of a new installation through tessora-demoimport's own path: the database made
// by the real start-up from the shipped files, the demo load imported by the load routine.
#include "tools/demoload/DemoImport.h"

#include "core/database/DatabaseSettings.h"
#include "core/database/NewDatabase.h"
#include "core/startsteps/MainWindowCreation.h"
#include "core/config/ConfigRow.h"
#include "exchange/loadage/LoadAge.h"
#include "platform/db/Statement.h"
#include "platform/os/Clock.h"
#include "platform/os/ProgramFolder.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/WaitPanel.h"
#include "support/Assertions.h"
#include "support/KilledChild.h"
#include "support/TempDatabase.h"
#include "support/TempProgramFolder.h"
#include "tools/demoload/DemoLoad.h"
#include "support/Helper.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <map>

using testing_support::TempProgramFolder;

namespace {

const char* const ChildFolderVariable = "TESSORA_TEST_FIRST_LOAD_CHILD";
constexpr double Scale = 0.01;

void shipAll(const TempProgramFolder& folder)
{
    for (const char* name : {"db.XML", "CONF.json", "settings.conf"})
        folder.ship(QLatin1String(name));
}

QString databaseFile(const TempProgramFolder& folder)
{
    return folder.file(QStringLiteral("DB/SB1.gdb"));
}

// The wait panel of the import, telling each text it is given.
class WatchingPanel : public platform::ui::WaitPanel
{
public:
    explicit WatchingPanel(std::function<void(const QString&)> watch) : m_watch(std::move(watch)) {}
    void show(const QString&, const QString& text) override { m_watch(text); }
    void setText(const QString& text) override { m_watch(text); }
    void hide() override {}

private:
    platform::ui::WaitPanelScope m_scope{*this};
    std::function<void(const QString&)> m_watch;
};

// Forced writes as the database's header holds them, read through an attachment of its own.
int forcedWrites(const QString& file)
{
    platform::db::Connection connection;
    connection.open(core::StandardConnectionParams(file));
    platform::db::Transaction transaction(connection);
    transaction.start();
    const QStringList rows = testing_support::queryRows(connection, transaction, QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE"));
    transaction.commit();
    return rows.value(0, QStringLiteral("-1")).toInt();
}

// The rows of each table as the demo import sends them.
std::map<QString, std::int64_t> sentRows()
{
    auto mapping = exchange::LoadMapping::read(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/CONF.json"));
    EXPECT_TRUE(mapping.ok());
    QTemporaryDir dir;
    tools::DemoLoadWriter writer(*mapping, tools::DemoLoadSize::scaled(Scale));
    EXPECT_TRUE(writer.write(dir.path()).ok());
    return writer.rowCounts();
}

// The rows each table of the load holds, as the program finds them at its next start.
std::map<QString, std::int64_t> storedRows()
{
    core::MainWindowCreation creation;
    EXPECT_TRUE(creation.run());
    std::map<QString, std::int64_t> rows;
    core::Database& d = creation.database();
    for (const auto& [table, sent] : sentRows())
        rows[table] = testing_support::queryRows(d.db(), d.Sessao(), QStringLiteral("SELECT COUNT(*) FROM ") + table).value(0).toLongLong();
    return rows;
}

// Runs this test program's child case, which starts the demo import in `folder` and stops at the
// fourth table; the child is killed there.
void importUntilKilled(const TempProgramFolder& folder)
{
    testing_support::runChildUntilKilled(QStringLiteral("FirstLoadChild.ImportsUntilKilled"), ChildFolderVariable,
                                         folder.path(), QByteArrayLiteral("IMPORTING 4"));
}

class FirstLoad : public ::testing::Test
{
protected:
    void SetUp() override { qputenv("TESSORA_PAUSE_SCALE", "0"); }
};
using FirstLoadChild = FirstLoad;

} // namespace

// The child of the tests below: the demo import in the folder it is given, until the fourth
// table is under way; there it says so and waits to be killed.
TESSORA_HELPER_F(FirstLoadChild, ImportsUntilKilled)
{
    const QString folder = qEnvironmentVariable(ChildFolderVariable);
    ASSERT_FALSE(folder.isEmpty());
    int tables = 0;
    WatchingPanel panel([&](const QString& text) {
        if (!text.startsWith(QStringLiteral("Importando")) || text.contains(QLatin1Char('\r')) || ++tables < 4)
            return;
        std::cout << "IMPORTING " << tables << std::endl;
        std::getchar(); // the test never writes: this process ends by being killed
    });
    (void)tools::importDemoLoad(folder, Scale);
    FAIL() << "the import ended before it was killed";
}

// A new database takes its schema and first load without waiting for the disk at every page,
// and ends on disk with forced writes, as every later write needs them.
TEST_F(FirstLoad, IsWrittenWithoutForcedWritesAndEndsOnDiskWithThem)
{
    TempProgramFolder folder;
    shipAll(folder);
    int whileImporting = -1;
    QByteArray markerWhileImporting;
    WatchingPanel panel([&](const QString& text) {
        if (whileImporting >= 0 || !text.startsWith(QStringLiteral("Importando")))
            return;
        whileImporting = forcedWrites(databaseFile(folder));
        markerWhileImporting = folder.read(QStringLiteral("DB/SB1.gdb.firstload"));
    });
    ASSERT_OK(tools::importDemoLoad(folder.path(), Scale));
    EXPECT_EQ(whileImporting, 0);
    EXPECT_EQ(markerWhileImporting, "open");
    EXPECT_EQ(forcedWrites(databaseFile(folder)), 1);
    EXPECT_FALSE(core::NewDatabase::isNew(databaseFile(folder)));
    EXPECT_EQ(storedRows(), sentRows());
}

// A first load cut short (the program killed, and with forced writes off the machine's crash may
// also have lost pages: here its header) leaves a new database that is made again at the next
// start, which then takes the whole load.
TEST_F(FirstLoad, KilledHalfWayTheNewDatabaseIsMadeAgainAndTakesTheWholeLoad)
{
    TempProgramFolder folder;
    shipAll(folder);
    importUntilKilled(folder);
    ASSERT_EQ(folder.read(QStringLiteral("DB/SB1.gdb.firstload")), "open");
    QFile file(databaseFile(folder));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_EQ(file.write(QByteArray(16384, '\0')), 16384);
    file.close();

    ASSERT_OK(tools::importDemoLoad(folder.path(), Scale));
    EXPECT_EQ(forcedWrites(databaseFile(folder)), 1);
    EXPECT_FALSE(core::NewDatabase::isNew(databaseFile(folder)));
    EXPECT_EQ(storedRows(), sentRows());
}

// A new database whose program ended in order before any load came (the user left at the access
// dialog) is on disk and kept, with what was written in it; a database that has its load is never
// made again, not even when a later import is killed half way.
TEST_F(FirstLoad, ADatabaseIsKeptOnceClosedInOrderOrLoaded)
{
    TempProgramFolder folder;
    shipAll(folder);
    {
        core::MainWindowCreation creation;
        ASSERT_TRUE(creation.run());
        core::Database& d = creation.database();
        platform::db::Statement(d.db(), d.Sessao(), QStringLiteral("INSERT INTO CONFIG (ID_CONFIG, USUARIO) VALUES (1, 'REP7')")).execute();
        d.Sessao().commitRetaining();
    }
    EXPECT_EQ(folder.read(QStringLiteral("DB/SB1.gdb.firstload")), "closed");
    {
        core::MainWindowCreation creation;
        ASSERT_TRUE(creation.run());
        core::Database& d = creation.database();
        EXPECT_EQ(testing_support::queryRows(d.db(), d.Sessao(), QStringLiteral("SELECT USUARIO FROM CONFIG")), QStringList{"REP7"});
        EXPECT_EQ(folder.read(QStringLiteral("DB/SB1.gdb.firstload")), "open");
    }

    ASSERT_OK(tools::importDemoLoad(folder.path(), Scale));
    EXPECT_FALSE(core::NewDatabase::isNew(databaseFile(folder)));
    importUntilKilled(folder);
    EXPECT_FALSE(core::NewDatabase::isNew(databaseFile(folder)));
    EXPECT_EQ(storedRows(), sentRows());
    EXPECT_EQ(forcedWrites(databaseFile(folder)), 1);
}

// The demo's load is dated at its import and current for a day; after that the order buttons
// report it, and the demo's directives let the user go on with it. The user's load date is the
// import's too. The dating touches nothing else: the installation's display settings stay the
// program's own.
TEST_F(FirstLoad, IsDatedAtTheImportAndReportedStaleADayLater)
{
    TempProgramFolder folder;
    shipAll(folder);
    const QDateTime importedAt(QDate(2027, 3, 15), QTime(12, 0, 7, 450));
    platform::os::Clock::Fixed clock(importedAt);
    ASSERT_OK(tools::importDemoLoad(folder.path(), Scale));

    const exchange::LoadAge fresh = exchange::EvaluateLoadAge(importedAt);
    EXPECT_FALSE(fresh.stale);
    EXPECT_EQ(fresh.validity, "24");
    EXPECT_EQ(fresh.loadDate, "15/03/2027 12:00:07");
    const QDateTime dayLater = QDateTime(QDate(2027, 3, 16), QTime(12, 0, 7));
    EXPECT_FALSE(exchange::EvaluateLoadAge(dayLater).stale);
    EXPECT_TRUE(exchange::EvaluateLoadAge(dayLater.addMSecs(1)).stale);

    core::MainWindowCreation creation;
    ASSERT_TRUE(creation.run());
    core::Database& d = creation.database();
    // The user's load date, as the order window's footer shows it ("Carga...........: ").
    EXPECT_EQ(creation.directives().DtCargaUsu, "15/03/2027 12:00:07");
    platform::ui::ScriptedDialogs dialogs;
    dialogs.answer(platform::ui::Answer::No);
    EXPECT_FALSE(exchange::CheckStaleLoad(creation.directives().CARGA_ANTIGA, dayLater.addSecs(60)));
    EXPECT_EQ(dialogs.texts(), QStringList{"Carga desatualizada há mais de ( 24 ) horas.\rData da carga: 15/03/2027 "
                                           "12:00:07.\r\rDeseja Atualizar?"});

    // After an exchange the received parameters are applied to the configuration row.
    const QString settings = QStringLiteral("SELECT ESTOQUE_FL, MOSTRADESC, ID_PRODCOND, ID_CLICOND FROM CONFIG");
    const QStringList before = testing_support::queryRows(d.db(), d.Sessao(), settings);
    core::ConfigRow(d.db(), d.Sessao()).ApplyUserParamsFile(folder.file(QStringLiteral("receber/tudo/paramusu.ini")));
    EXPECT_EQ(testing_support::queryRows(d.db(), d.Sessao(), settings), before);
}
