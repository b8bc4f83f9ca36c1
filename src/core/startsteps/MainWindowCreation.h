#pragma once

#include "core/cipher/PriceCipher.h"
#include "core/convertdll/ConvertDll.h"
#include "core/database/Database.h"
#include "core/database/DatabaseSettings.h"
#include "core/directives/TDiretivas.h"

#include <QLoggingCategory>

#include <functional>
#include <memory>
#include <optional>

namespace core {

// The steps of the start as they begin ("tessora.start", information; off unless asked for).
Q_DECLARE_LOGGING_CATEGORY(lcStartSteps)
// A step of the start begins: logged, and held there when a test names it (platform::os::StepHold).
void beginStartStep(const char* step);

// The start-up work of the main window's creation, in its order: pending archives, crash
// marker, folders, the one-shot script and the schema upgrade, the directives, the price cipher
// tables and the empty page. It owns what the whole program shares at run time: the database
// connection `db` with its transaction `Sessao`, the directives and the price cipher.
//
// The database is the one thing Tessora cannot run without: when it cannot be opened the
// creation fails with a message. Every other step is guarded on its own: its failure is shown
// and the next step runs.
class MainWindowCreation
{
public:
    MainWindowCreation();
    ~MainWindowCreation();
    MainWindowCreation(const MainWindowCreation&) = delete;
    MainWindowCreation& operator=(const MainWindowCreation&) = delete;

    // False when the database could not be opened (the user has been told), or when a stop was
    // asked for (stopped()).
    bool run();

    // Asked between the steps: when it says so, the creation stops there, its work so far kept.
    void setStopRequested(std::function<bool()> stopRequested) { m_stopRequested = std::move(stopRequested); }
    bool stopped() const { return m_stopped; }

    Database& database() { return m_database; }
    // The program-wide directives: read from PARAM_PE, their defaults when it cannot be read.
    const TDiretivas& directives() const { return m_directives; }
    // The load routine replaces them after each data import.
    TDiretivas& directives() { return m_directives; }
    // The price cipher, when its tables could be built.
    const std::optional<PriceCipher>& priceCipher() const { return m_priceCipher; }
    // The conversion library of the program folder; unbound when it is missing.
    const ConvertDll& convertDll() const { return m_convertDll; }

    static QString databaseFailureMessage(const QString& error);

private:
    bool openDatabase();
    bool checkDatabaseFiles(const ConnectionSettings& login);
    bool stopNow();
    void readDirectives();
    void buildPriceCipher();
    void writeEmptyPage();

    Database m_database;
    TDiretivas m_directives;
    std::optional<PriceCipher> m_priceCipher;
    bool m_cipherSettings = true;
    std::function<bool()> m_stopRequested;
    bool m_stopped = false;
    ConvertDll m_convertDll;
    // An attachment of the start's own while its steps open and close the session's.
    std::unique_ptr<platform::db::Connection> m_keeper;
    // The session started on the database: only then is its closed state recorded.
    bool m_databaseUsed = false;
};

} // namespace core
