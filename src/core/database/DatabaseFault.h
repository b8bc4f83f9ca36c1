#pragma once

#include <QString>

#include <exception>

namespace core {

// What the user is told when the database file itself fails: in Portuguese, what is wrong and
// what to do. The engine's own text (English) is kept for the log and for the details.
enum class DatabaseFault {
    None,      // not a failure of the file
    Damaged,   // the engine found the file damaged: a short file, a bad page, not a database
    Unopened,  // an existing file the engine could not open (access, a folder, in use)
    DiskFull,  // the disk holding the file or the engine's files has no room left
};

// The fault a failure of the database means; a failure that is not the engine's is None.
DatabaseFault databaseFault(const std::exception& error);

// A damaged file: the program writes nothing more to it and ends; the file is kept for whoever
// can recover it (it may hold orders not sent yet).
QString damagedDatabaseMessage(const QString& databaseFile);
// An existing file that could not be opened, with the engine's text as the detail.
QString unopenedDatabaseMessage(const QString& databaseFile, const QString& detail);
// The disk of `folder` is full (or nearly): what is free there now and what to free.
QString diskFullMessage(const QString& folder, qint64 needed);

} // namespace core
