#pragma once

#include "core/database/DatabaseFault.h"
#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace core {

// What the start decided about an existing database file before it let the engine write to it.
struct DatabaseJudgement
{
    DatabaseFault fault = DatabaseFault::None;
    // For the user, in Portuguese, when the file is not used.
    QString message;
};

// The start judges the database by what the engine finds, never by the file's size: a file the
// engine reads whole is used whatever its length (a disk that filled up during an import leaves
// half a page more), and a file it finds damaged is written to no more. The engine writes its own
// bookkeeping into every file it attaches to, even to check it: the check runs on a copy taken
// before the start's first write, and the file itself is not touched until the copy passed.
//
// A file this program closed in order and nothing changed since is not checked again: its size
// and time of change are recorded beside it ("<file>.closed") when it is closed in order, and a
// start that finds them as recorded uses it at once. Any other start (after a crash, a file
// copied in, a change by another program) checks the copy.
class DatabaseCheck
{
public:
    // The free space the engine needs before it may start: it maps its lock files (in the
    // program folder) into memory, and on a full disk its first touch of them ends the process
    // without a word; then the first pages the start writes to the database.
    static constexpr qint64 MinimumFreeBytes = 16 * 1024 * 1024;
    // Below this the disk may well fill up during the start: the start holds the engine's files.
    static constexpr qint64 LowFreeBytes = 512 * 1024 * 1024;

    // The message when a folder's disk has less than `needed` free; nothing when each has it.
    static std::optional<QString> diskSpaceShortage(const QStringList& folders, qint64 needed = MinimumFreeBytes);

    // Whether the existing file may be used (fault None). A file judged whole once in this run,
    // unchanged since, is not checked again.
    static DatabaseJudgement judge(const QString& databaseFile, const platform::db::ConnectionParams& login);

    // The file closed in order by this run: its state recorded for the next start.
    static void recordClosedInOrder(const QString& databaseFile);
    static QString closedMarkerPath(const QString& databaseFile);

    // The engine's lock files (mapped into memory) get their disk space now, while there is some:
    // a disk that fills up later cannot end the process through them.
    static void reserveEngineLockFiles();
};

} // namespace core
