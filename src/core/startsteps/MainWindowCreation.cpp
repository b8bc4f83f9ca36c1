#include "core/startsteps/MainWindowCreation.h"

#include "core/database/DatabaseCheck.h"
#include "core/database/DatabaseFault.h"
#include "core/database/DatabaseSettings.h"
#include "core/database/NewDatabase.h"
#include "core/directives/ReadDirectives.h"
#include "core/startsteps/IndiceEmptyPage.h"
#include "core/startsteps/SettingsCheck.h"
#include "core/startsteps/StartFiles.h"
#include "core/routines/WorkingFolders.h"
#include "core/schema/OneShotScript.h"
#include "core/schema/SchemaUpgrade.h"
#include "platform/db/DbError.h"
#include "platform/os/Paths.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/Pause.h"
#include "platform/os/StepHold.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <stdexcept>

namespace core {

Q_LOGGING_CATEGORY(lcStartSteps, "tessora.start", QtWarningMsg)

void beginStartStep(const char* step)
{
    qCInfo(lcStartSteps, "%s", step);
    platform::os::StepHold::at(QString::fromLatin1(step));
}

MainWindowCreation::MainWindowCreation() : m_directives(defaultDirectives()) {}

MainWindowCreation::~MainWindowCreation()
{
    try {
        CloseDatabase(m_database.db(), m_database.Sessao());
    } catch (const std::exception& e) {
        qWarning("Tessora: closing the database: %s", e.what());
    }
    m_keeper.reset();
    // A database still waiting for its first load is kept by the next start only when closed here.
    const QString databaseFile = m_database.db().params().database;
    if (const auto closed = NewDatabase::close(databaseFile); !closed)
        qWarning("Tessora: closing the new database: %s", qPrintable(closed.error()));
    // Closed in order: the next start finds it as this run left it and needs no check.
    if (m_databaseUsed && !m_database.db().isOpen())
        DatabaseCheck::recordClosedInOrder(databaseFile);
}

QString MainWindowCreation::databaseFailureMessage(const QString& error)
{
    return QStringLiteral("Não foi possível abrir o banco de dados. O Tessora será fechado.\r%1").arg(error);
}

bool MainWindowCreation::run()
{
    beginStartStep("start files");
    for (const QString& failure : StartFiles::prepare())
        platform::ui::error(failure);
    if (stopNow())
        return false;
    // A missing library leaves the conversions unbound; each caller reports it when it needs one.
    m_convertDll.load();
    const SettingsCheck settings = SettingsCheck::ofProgramFolder();
    if (!settings.modeWarning().isEmpty())
        platform::ui::warning(settings.modeWarning());
    if (!settings.databaseUsable()) {
        // Never a database opened with an empty password.
        platform::ui::error(settings.missingMessage());
        return false;
    }
    if (!settings.missingMessage().isEmpty())
        platform::ui::warning(settings.missingMessage());
    m_cipherSettings = settings.cipherUsable();
    if (stopNow() || !openDatabase() || stopNow())
        return false;
    beginStartStep("directives");
    platform::ui::guarded([this] { readDirectives(); });
    platform::ui::guarded([this] { buildPriceCipher(); });
    platform::ui::guarded([this] { writeEmptyPage(); });
    return !stopNow();
}

bool MainWindowCreation::stopNow()
{
    if (!m_stopped && m_stopRequested && m_stopRequested())
        m_stopped = true;
    return m_stopped;
}

bool MainWindowCreation::openDatabase()
{
    Database& d = m_database;
    const ConnectionSettings login = ConnectionSettings::fromSettings();
    beginStartStep("database check");
    if (!checkDatabaseFiles(login))
        return false;
    if (stopNow())
        return false;
    beginStartStep("one-shot script");
    // The one-shot script reports nothing: a failed one is set aside with its log. What was
    // received for the schema before it is not imported into the changed one.
    bool scriptRan = false;
    platform::ui::guarded([&] { scriptRan = runOneShotScript(d.db(), d.Sessao(), login, CleanReceiveFolders); });
    platform::ui::guarded([&] { CloseDatabase(d.db(), d.Sessao()); });
    platform::os::pause(2000);
    if (stopNow())
        return false;

    // The upgrade opens and closes the connection many times and needs a transaction for each
    // step; it runs with automatic start, as every later user of `Sessao` does.
    d.Sessao().setAutoStart(true);
    // A failed upgrade is shown and the start goes on with the database as it is. After a
    // one-shot script every procedure text is compiled again, whatever the script changed.
    beginStartStep("schema upgrade");
    SchemaUpgrade upgrade(d.db(), d.Sessao(), login);
    upgrade.setStopRequested([this] { return stopNow(); });
    upgrade.setEveryProcedureRunsAgain(scriptRan);
    const auto upgraded = upgrade.upgradeDatabase(platform::os::Paths::resolve(u"db.XML"), DatabaseFolder());
    if (!upgraded)
        platform::ui::error(upgraded.error());
    for (const QString& failure : StartFiles::writeSchemaNotes(upgrade.passedOver()))
        platform::ui::error(failure);
    // A file that is damaged or cannot be opened has been told; the program does not go on
    // with it (a damaged file is written to no more).
    if (upgrade.fault() != DatabaseFault::None)
        return false;
    QCoreApplication::processEvents();
    if (stopNow())
        return false;

    beginStartStep("working session");
    try {
        // The session starts on a connection made after the schema changed; when nothing
        // changed, the upgrade's connection serves.
        StartWorkingSession(d.db(), d.Sessao(), scriptRan || !upgraded || upgrade.changedSchema());
        m_databaseUsed = true;
    } catch (const std::exception& e) {
        if (databaseFault(e) == DatabaseFault::DiskFull) {
            platform::ui::error(diskFullMessage(QFileInfo(d.db().params().database).absolutePath(),
                                                DatabaseCheck::MinimumFreeBytes));
        } else if (databaseFault(e) == DatabaseFault::Damaged) {
            try {
                if (d.Sessao().isActive())
                    d.Sessao().rollback();
                d.db().close();
            } catch (const std::exception&) {
                // Closed with the process at the latest.
            }
            platform::ui::error(damagedDatabaseMessage(d.db().params().database));
        } else {
            platform::ui::error(databaseFailureMessage(QString::fromUtf8(e.what())));
        }
        return false;
    }
    // The session's connection holds the engine's files from here on.
    DatabaseCheck::reserveEngineLockFiles();
    m_keeper.reset();
    return true;
}

bool MainWindowCreation::checkDatabaseFiles(const ConnectionSettings& login)
{
    // Before the engine runs at all: it maps its files into memory and cannot live on a full disk.
    const QString programFolder = platform::os::ProgramFolder::path();
    const QString databaseFolder = platform::os::Paths::resolve(DatabaseFolder());
    QStringList folders{programFolder};
    if (QFileInfo(databaseFolder).isDir())
        folders << databaseFolder;
    if (const auto shortage = DatabaseCheck::diskSpaceShortage(folders)) {
        platform::ui::error(*shortage);
        return false;
    }
    // Every existing file the start opens (the one-shot script's and the schema file's), judged
    // by the engine on a copy before anything is written to it. A new database the last run left
    // unfinished is made again by the upgrade, whatever it holds.
    QStringList files = SchemaUpgrade::databaseFiles(platform::os::Paths::resolve(u"db.XML"), DatabaseFolder());
    if (platform::os::Paths::exists(OneShotDatabaseFile()))
        files.prepend(platform::os::Paths::resolve(OneShotDatabaseFile()));
    QStringList judged;
    for (const QString& file : std::as_const(files)) {
        const QString canonical = QFileInfo(file).canonicalFilePath();
        if (canonical.isEmpty() || !QFileInfo(file).isFile() || judged.contains(canonical) || NewDatabase::isUnfinished(file))
            continue;
        judged << canonical;
        const DatabaseJudgement judgement = DatabaseCheck::judge(file, login.standard(file));
        if (judgement.fault != DatabaseFault::None) {
            platform::ui::error(judgement.message);
            return false;
        }
    }
    // On a disk that is getting full, the engine's files of the database in use are given their
    // room now: an attachment of the start's own keeps them through the opening and closing of
    // the steps below, so that the disk filling up meanwhile ends in a message, not a crash.
    if (!judged.isEmpty() && DatabaseCheck::diskSpaceShortage(folders, DatabaseCheck::LowFreeBytes)) {
        try {
            auto keeper = std::make_unique<platform::db::Connection>();
            keeper->open(login.standard(judged.last()));
            m_keeper = std::move(keeper);
            DatabaseCheck::reserveEngineLockFiles();
        } catch (const platform::db::DbError& error) {
            // The steps below open it themselves and tell what fails.
            qCWarning(lcStartSteps).noquote() << "the database could not be held for the start:" << error.message();
        }
    }
    return true;
}

void MainWindowCreation::readDirectives()
{
    auto read = core::readDirectives(m_database.db(), m_database.Sessao());
    if (!read) {
        m_directives = defaultDirectives();
        platform::ui::warning(QStringLiteral("Não foi possível ler as diretivas; os valores padrão serão usados.\r%1")
                                  .arg(read.error()));
        return;
    }
    m_directives = std::move(read).value();
}

void MainWindowCreation::buildPriceCipher()
{
    // Missing keys have been reported with the settings file.
    if (!m_cipherSettings)
        return;
    auto tables = buildPriceCipherTables();
    if (!tables)
        throw std::runtime_error(tables.error().toStdString());
    m_priceCipher.emplace(std::move(tables).value());
}

void MainWindowCreation::writeEmptyPage()
{
    if (const auto written = IndiceEmptyPage::write(m_directives.COR_TELA_PRINCIPAL); !written)
        throw std::runtime_error(written.error().toStdString());
}

} // namespace core
