/*
 * Prepares the files and folders start-up expects and gathers every failure as text instead of
 * throwing, so a failed step does not skip the next one.
 */
#include "core/mainwindow/StartFiles.h"

#include "core/mainwindow/CrashMarker.h"
#include "core/mainwindow/PendingArchives.h"
#include "platform/os/LineFile.h"
#include "platform/os/Paths.h"
#include "platform/os/ProgramFolder.h"

#include <QDir>

namespace core {

using platform::os::Paths;

QStringList StartFiles::writeDiagnostico()
{
    // An existing file is left untouched, so its contents are never overwritten at start.
    if (Paths::exists(Diagnostico))
        return {};
    const auto written = platform::os::LineFile::write(Paths::resolve(Diagnostico),
                                                       {QStringLiteral("[COMPATIBILIDADE]"), QStringLiteral("ZIP=1")});
    return written ? QStringList() : QStringList{written.error()};
}

QStringList StartFiles::makeFolders()
{
    QStringList failures;
    // Each folder is tried even when an earlier one failed, and every failure is listed.
    for (const QStringView folder : {u"DB", u"IMG", u"TEMPLATES", u"RETORNOS"}) {
        if (const auto made = Paths::makeFolder(folder); !made)
            failures << made.error();
    }
    return failures;
}

QStringList StartFiles::prepare()
{
    QStringList failures = writeDiagnostico();
    failures << PendingArchives::extractAll();
    // Relative paths of the libraries and of the icons' fallback are taken from here.
    QDir::setCurrent(platform::os::ProgramFolder::path());
    // Armed after the current folder has moved to the program folder.
    if (const auto armed = CrashMarker::arm(); !armed)
        failures << armed.error();
    failures << makeFolders();
    return failures;
}

} // namespace core
