#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "support/TempProgramFolder.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>

namespace platform::db {
class Statement;
}

namespace testing_support {

// The rows of a query, each as its fields joined by "|" (null as "<null>"): compact to compare
// with what a test expects.
QStringList queryRows(platform::db::Connection& connection, platform::db::Transaction& transaction, const QString& sql);
// A statement with its parameters set, executed: first a line per output column (name, SQL type,
// scale, length in bytes, character set), then its rows as queryRows gives them. Two statements
// a caller cannot tell apart give the same lines.
QStringList resultOf(platform::db::Statement& query);

// What the engine counted for one table on one attachment since it opened.
struct TableStats
{
    std::int64_t naturalReads = 0; // rows read by walking the whole table
    std::int64_t indexedReads = 0; // rows reached through an index
    std::int64_t inserts = 0;
    std::int64_t updates = 0;
    std::int64_t backVersions = 0; // older versions of rows it backed out, purged or expunged
};
// The counts of every table this attachment touched, by table name (read in a transaction of its
// own, so that the engine's monitoring snapshot is a fresh one).
std::map<QString, TableStats> tableStats(platform::db::Connection& connection);

// A fresh, empty database for one test, open in a temporary program folder: the file is
// DB/SB1.gdb there (dialect 3, WIN1252 default character set, UTF8 connection), copied from a
// template made once per test program, so each case starts clean in a few milliseconds.
class TempDatabase
{
public:
    TempDatabase();
    ~TempDatabase();
    TempDatabase(const TempDatabase&) = delete;
    TempDatabase& operator=(const TempDatabase&) = delete;

    platform::db::Connection& connection() { return m_connection; }
    platform::db::Transaction& transaction() { return m_transaction; }
    const TempProgramFolder& folder() const { return m_folder; }
    QString databasePath() const;
    platform::db::ConnectionParams params() const;

    // Runs a ";"-terminated script (SET TERM allowed) and commits it: for setting tables up.
    void exec(const QString& script);
    // The rows of a query in the shared transaction, each as its fields joined by "|" (null as
    // "<null>"): compact to compare with what a test expects.
    QStringList rows(const QString& sql);

private:
    TempProgramFolder m_folder;
    platform::db::Connection m_connection;
    platform::db::Transaction m_transaction;
};

} // namespace testing_support
