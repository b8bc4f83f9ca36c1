#pragma once

#include "platform/db/Connection.h"

#include <QString>

namespace platform::db {

// What the engine finds when it checks a database file page by page and record by record (its
// full validation, through the embedded engine's services manager).
struct ValidationResult
{
    // No error found: the engine reads the file whole. Warnings alone (pages a crash left
    // unused) do not count against it.
    bool whole = false;
    // The engine's own report (English): the error, or the summary of what it found.
    QString report;
};

// Checks the database file of `params` (user and password log on to the services manager).
// The check attaches to the file, and the engine writes its own bookkeeping into every file it
// attaches to: check a copy of a file that must stay as it is. Raises DbError when the check
// cannot be made at all (the services manager refuses, the disk is full); a file the engine
// finds damaged is a result, not an error.
ValidationResult validateDatabase(const ConnectionParams& params);

} // namespace platform::db
