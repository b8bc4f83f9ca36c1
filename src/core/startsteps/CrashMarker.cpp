/*
 * Arms a marker by writing an empty file through ReplacingFile, and clears it by removing that
 * file when it exists.
 */
#include "core/startsteps/CrashMarker.h"

#include "core/routines/DeleteOldFiles.h"
#include "platform/os/ReplacingFile.h"
#include "platform/os/Paths.h"

#include <QFile>

namespace core {

using platform::os::Paths;

platform::os::Status CrashMarker::arm()
{
    // A marker already present sets off deleteOldFiles over IndexFiles before the file is written
    // again.
    if (Paths::exists(FileName))
        deleteOldFiles(0, IndexFiles.toString());
    return platform::os::ReplacingFile::writeWhole(Paths::resolve(FileName), QByteArrayView());
}

void CrashMarker::clear()
{
    if (Paths::exists(FileName))
        QFile::remove(Paths::resolve(FileName));
}

} // namespace core
