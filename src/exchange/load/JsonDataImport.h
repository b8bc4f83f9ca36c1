#pragma once

#include "exchange/load/LoadMapping.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace platform::db {
class Connection;
class Transaction;
}

namespace exchange {

// What happened to one table of the mapping whose data file was there.
struct TableImportOutcome
{
    QString table;
    QString file;              // the data file as found
    bool imported = false;     // committed with the others, file renamed to "._json"
    std::int64_t rowsRead = 0;
    std::int64_t rowsInserted = 0;
    std::int64_t rowsLeftOut = 0;  // CHAVEDEL "-99", and PROGRAMAS codes already there
    std::int64_t rowsRepeated = 0; // identical to a row already inserted (same key, same values)
    QString error;             // why the table was rolled back; empty when imported
    bool clearingFailed = false; // the failure was emptying the table
};

struct ImportReport
{
    bool filesPresent = false; // at least one receber/tudo/*.json existed at the start
    QString mappingError;      // CONF.json unreadable (a missing one imports nothing, silently)
    std::vector<TableImportOutcome> tables;

    bool hasFailures() const;
    // One text per failed table, in the system's message form.
    std::vector<QString> failureMessages() const;
};

// ImportJsonData: imports the received data files of receber/tudo into their tables as the
// mapping file CONF.json of the program folder describes them.
//
// Each table runs inside a savepoint of the transaction: it is emptied (PROGRAMAS excepted,
// which only gains codes it does not have) and refilled through one prepared insert whose
// values are all bound, row by row as the file is read. A table that fails (an unreadable
// file, a value its column refuses, a key given twice with different values) goes back to
// its savepoint - keeping its previous rows - and its file stays in place for the next load;
// the tables that worked are committed together at the end and their files renamed "._json".
class JsonDataImport
{
public:
    JsonDataImport(platform::db::Connection& connection, platform::db::Transaction& transaction);

    // Rows between two progress texts of the wait panel.
    void setProgressInterval(int rows) { m_progressInterval = rows; }

    ImportReport run();

private:
    TableImportOutcome importTable(const TableMapping& mapping, const QString& path);

    platform::db::Connection& m_connection;
    platform::db::Transaction& m_transaction;
    int m_progressInterval = 10000;
};

// The load routine's entry: runs the import, shows each failed table in a message box and tells
// whether any data file was present (the routine then reloads the directives).
bool importJsonData(platform::db::Connection& connection, platform::db::Transaction& transaction);

} // namespace exchange
