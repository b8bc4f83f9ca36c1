#pragma once

#include "platform/os/Result.h"

#include <QString>
#include <QStringList>

namespace core {

// Puts a newly received updater in place before anything could start it. The server sends it in
// three places; each one present is copied over the updater's program file, in this order, so the
// last one wins. A copy goes to a temporary name beside the updater, gets its run bit and is then
// renamed over it, so a failed copy never leaves a broken updater behind; its source is deleted
// only once it is in place, so a failed one is tried again at the next start.
class UpdaterReplacement
{
public:
    // The received updaters, relative to the program folder, in the order they are applied.
    static const QStringList& sources();

    // Applies every source present. Returns the failures (an empty list when all went well);
    // a failed source does not stop the ones after it.
    static QStringList run();

    // Copies one file over `target` as described above (the target's folder must exist).
    static platform::os::Status installCopy(const QString& source, const QString& target);
};

} // namespace core
