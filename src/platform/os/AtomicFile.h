#pragma once

#include "platform/os/Result.h"

#include <QByteArrayView>
#include <QString>

namespace platform::os {

// Writes a whole file so that a reader sees either the old content or the new one, never a
// half-written file: the bytes go to a temporary name in the same folder, which is renamed into
// place once they are all on disk. An existing file keeps its permissions.
class AtomicFile
{
public:
    static Status write(const QString& path, QByteArrayView bytes);
};

} // namespace platform::os
