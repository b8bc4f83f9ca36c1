#include "core/startsteps/MainWindowCreation.h"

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
#include "platform/os/Paths.h"
#include "platform/os/Pause.h"
#include "platform/os/StepHold.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>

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
    // A database still waiting for its first load is kept by the next start only when closed here.
    if (const auto closed = NewDatabase::close(m_database.db().params().database); !closed)
        qWarning("Tessora: closing the new database: %s", qPrintable(closed.error()));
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
    } catch (const std::exception& e) {
        if (databaseFault(e) == DatabaseFault::Damaged) {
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
