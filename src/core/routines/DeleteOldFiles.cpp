/*
 * Removes each path the mask lists whose last change, moved forward by `days`, is still before the
 * clock's current time.
 */
#include "core/routines/DeleteOldFiles.h"

#include "platform/os/Clock.h"
#include "platform/os/Paths.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace core {

void deleteOldFiles(int days, const QString& maskWithFolder)
{
    const QDateTime now = platform::os::Clock::now();
    const QStringList files = platform::os::Paths::listPaths(maskWithFolder);
    for (const QString& path : files) {
        const QDateTime changed = QFileInfo(path).lastModified();
        // With days 0 every match goes; a file changed exactly `days` days ago stays, because the
        // test is strictly earlier.
        if (days == 0 || changed.addDays(days) < now)
            QFile::remove(path);
    }
}

} // namespace core
