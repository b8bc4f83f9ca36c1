#pragma once

#include "exchange/load/LoadMapping.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace core {
class PriceCipher;
}
namespace platform::db {
class Connection;
class Transaction;
}

namespace exchange {

// What the import is doing, told as it goes, for the caller to show: the text of the step under
// way (the table being imported, later with its row count); an empty text once it is over.
using ImportProgress = std::function<void(const QString& text)>;

// What happened to one table of the mapping whose data file was there.
struct TableImportOutcome
{
    QString table;
    QString file;              // the data file as found
    bool imported = false;     // committed with the others
    bool undone = false;       // went in, then out again with the load when a later table failed
    std::int64_t rowsRead = 0;
    std::int64_t rowsInserted = 0;
    std::int64_t rowsLeftOut = 0;  // CHAVEDEL "-99", and PROGRAMAS codes already there
    std::int64_t rowsRepeated = 0; // identical to a row already inserted (same key, same values)
    QString error;             // why the table was rolled back; empty when imported
    bool clearingFailed = false; // the failure was emptying the table
    QString fileError;         // committed, but the file could not be renamed to "._json"
    bool pricesDeciphered = false; // its enciphered prices were deciphered as its rows arrived
    std::int64_t rowsDeciphered = 0;
};

struct EncipheredTable;

struct ImportReport
{
    bool filesPresent = false; // at least one receber/tudo/*.json existed at the start
    QString mappingError;      // CONF.json unreadable (a missing one imports nothing, silently)
    QString finishError;       // a new database could not be brought to disk with its load (its
                               // rows are committed; the next import that commits tries again)
    std::vector<TableImportOutcome> tables;
    // With complete loads only: the data files the load's mark names that were not there
    // (nothing was imported then).
    QStringList missingFiles;
    // With complete loads only: the load's mark says the route that placed it was cut (nothing
    // was imported).
    bool cutLoad = false;
    // The database already held this load (its commit was the last thing done before the program
    // ended): only the files' renaming was finished.
    bool finishedEarlier = false;
    // The import stopped when asked (the session ending); nothing of it was kept.
    bool stopped = false;

    // A table that was not imported, a file left unrenamed or an unreadable mapping.
    bool hasFailures() const;
    // One text per failed table, in the system's message form.
    std::vector<QString> failureMessages() const;
};

// ImportJsonData: imports the received data files of receber/tudo into their tables as the
// mapping file CONF.json of the program folder describes them.
//
// Each table runs inside a savepoint of the transaction: it is emptied (PROGRAMAS excepted,
// which only gains codes it does not have) and refilled through one prepared insert whose
// values are all bound in their columns' types, row by row as the file is read. A table that
// fails (an unreadable file, a value its column refuses, a key given twice) goes back to its
// savepoint - keeping its previous rows - and its file stays in place for the next load. The
// tables that worked are committed together at the end, and only then are their files renamed
// "._json": an import cut short (a crash, a kill) leaves every file of the new load in place, so
// the next import takes the whole load again and no table is left holding the old one. A database
// still new (`core::NewDatabase`) is finished once a load is committed in it: forced writes on,
// the file on disk.
//
// Given the price cipher, the tables that the directive CPT names get their plain price columns
// from the enciphered ones as their rows are inserted, stored exactly as the decoding after the
// import (PriceColumnDecoder) would store them, so that no row is written twice: once CPT is
// settled (the load's PARAM_PE imported, or the stored one when the load has none), and only when
// no table it names holds rows left to decode from before. It is all or nothing: a text that
// cannot be deciphered, a value its column refuses or a key sent twice in such a table takes the
// import back to before the first table deciphered so, and the rest is imported as received,
// for the decoding after the import to decode and report as it always did.
class JsonDataImport
{
public:
    JsonDataImport(platform::db::Connection& connection, platform::db::Transaction& transaction,
                   ImportProgress progress = {});

    // Rows between two progress texts.
    void setProgressInterval(int rows) { m_progressInterval = rows; }
    // Imports only a load that arrived whole, as its mark (`shared::LoadMark`) tells: a set whose
    // route was cut ("in progress") is not imported, nor one that lacks a file its mark names
    // (the report says which). A set without a mark is imported table by table as it is: a
    // table whose file did not come stays as it was.
    void setCompleteLoadsOnly(bool only) { m_completeLoadsOnly = only; }
    // Asked between rows and tables: once it says so, the import goes back to before its first
    // table and returns at once (`ImportReport::stopped`); the files stay for the next import.
    void setStopRequested(std::function<bool()> stop) { m_stopRequested = std::move(stop); }
    // Deciphers the enciphered price columns as the rows arrive (none: they stay as received).
    void setPriceCipher(const core::PriceCipher* cipher) { m_cipher = cipher; }

    ImportReport run();

private:
    TableImportOutcome importTable(const TableMapping& mapping, const QString& path, const EncipheredTable* deciphering,
                                   bool& decipheringFailed);
    // The tables whose rows are deciphered as they arrive; none when CPT names none or when a
    // table it names still holds rows to decode.
    std::vector<const EncipheredTable*> decipheringPlan();
    void tell(const QString& text) const;
    bool stopping() const { return m_stopRequested && m_stopRequested(); }
    // Which load the database holds (its mark's name); empty when it cannot say.
    QString importedLoad();
    void recordImportedLoad(const QString& id);

    platform::db::Connection& m_connection;
    platform::db::Transaction& m_transaction;
    ImportProgress m_progress;
    int m_progressInterval = 10000;
    const core::PriceCipher* m_cipher = nullptr;
    bool m_completeLoadsOnly = false;
    std::function<bool()> m_stopRequested;
};

// The load routine's entry: the import's report, which the routine shows and on whose failures
// it stops. The import itself shows nothing; `progress` tells what it is doing.
ImportReport importJsonData(platform::db::Connection& connection, platform::db::Transaction& transaction,
                            const ImportProgress& progress = {});

} // namespace exchange
