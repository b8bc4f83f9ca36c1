#pragma once

#include "platform/os/Result.h"

#include <QString>

namespace platform::os {

// Brings a file's data to disk, whoever wrote it and through whatever descriptor (the database
// engine writes its file through its own). The reason when it cannot.
Status syncFile(const QString& path);
// Brings a folder's entries to disk: a file created, renamed or removed in it stays so after a
// power loss. The reason when it cannot.
Status syncFolder(const QString& path);

} // namespace platform::os
