#pragma once

#include "exchange/load/LoadMapping.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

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
    std::int64_t rowsRead = 0;
    std::int64_t rowsInserted = 0;
    std::int64_t rowsLeftOut = 0;  // CHAVEDEL "-99", and PROGRAMAS codes already there
    std::int64_t rowsRepeated = 0; // identical to a row already inserted (same key, same values)
    QString error;             // why the table was rolled back; empty when imported
    bool clearingFailed = false; // the failure was emptying the table
    QString fileError;         // committed, but the file could not be renamed to "._json"
};

struct ImportReport
{
    bool filesPresent = false; // at least one receber/tudo/*.json existed at the start
    QString mappingError;      // CONF.json unreadable (a missing one imports nothing, silently)
    std::vector<TableImportOutcome> tables;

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
// the next import takes the whole load again and no table is left holding the old one.
class JsonDataImport
{
public:
    JsonDataImport(platform::db::Connection& connection, platform::db::Transaction& transaction,
                   ImportProgress progress = {});

    // Rows between two progress texts.
    void setProgressInterval(int rows) { m_progressInterval = rows; }

    ImportReport run();

private:
    TableImportOutcome importTable(const TableMapping& mapping, const QString& path);
    void tell(const QString& text) const;

    platform::db::Connection& m_connection;
    platform::db::Transaction& m_transaction;
    ImportProgress m_progress;
    int m_progressInterval = 10000;
};

// The load routine's entry: the import's report, which the routine shows and on whose failures
// it stops. The import itself shows nothing; `progress` tells what it is doing.
ImportReport importJsonData(platform::db::Connection& connection, platform::db::Transaction& transaction,
                            const ImportProgress& progress = {});

} // namespace exchange
