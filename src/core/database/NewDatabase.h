#pragma once

#include "platform/db/Connection.h"
#include "platform/os/Result.h"

#include <QString>

namespace core {

// A database made new is created and filled with forced writes off: creating its schema and
// importing its first load would otherwise wait for the disk at every page written. Until the
// first load is committed and the file brought to disk, a crash (the program killed, the machine
// losing power) may leave such a database damaged; but a new database holds nothing that cannot
// be made again, and a marker beside it, "<database file>.firstload", says that it is still new.
//
// The marker reads "open" while a run works on the database and "closed" once a run that ended in
// order brought the file to disk. A start that finds it "open" knows the last run ended before it
// could close the database in order: the database is deleted and made again. Finishing it, once
// its first load is committed, switches forced writes on, brings the file to disk and only then
// removes the marker, so a database that has its first load is never dropped, nor one without a
// marker (made before this existed).
class NewDatabase
{
public:
    static QString markerPath(const QString& databaseFile);
    static bool isNew(const QString& databaseFile);
    // New and left open by the last run: the next start makes it again (discardUnfinished).
    static bool isUnfinished(const QString& databaseFile);

    // Before the database is created: the marker, "open", on disk.
    static platform::os::Status begin(const QString& databaseFile);
    // At start, before the database is opened: a new database the last run left open is deleted
    // (true); one closed in order is marked open again for this run. The reason when the file
    // cannot be deleted or the marker written.
    static platform::os::Result<bool> discardUnfinished(const QString& databaseFile);
    // When the program ends in order with the database still new and closed: the file on disk,
    // the marker "closed". Nothing for a database that is not new, nor for one this run did not
    // mark open (it may be one a crashed run left).
    static platform::os::Status close(const QString& databaseFile);
    // Once the first load is committed: forced writes on (through an attachment of its own, the
    // database may stay open), the file on disk, the marker removed. Nothing for a database that
    // is not new.
    static platform::os::Status finish(const platform::db::ConnectionParams& params);
};

} // namespace core
