/*
 * Installs received updater copies over the updater's program file: run() walks sources() in
 * order, copies each present one through installCopy(), and deletes a source only after its copy
 * succeeded.
 */
#include "core/startup/UpdaterReplacement.h"

#include "platform/os/FileCopy.h"
#include "platform/os/Paths.h"
#include "platform/os/ProgramFiles.h"

#include <QFile>

namespace core {

using platform::os::Paths;
using platform::os::Status;
namespace ProgramFiles = platform::os::ProgramFiles;

const QStringList& UpdaterReplacement::sources()
{
    // Built once, on the first call, from ProgramFiles::UpdaterCopies; the returned reference
    // stays valid for the rest of the program's life.
    static const QStringList list = [] {
        QStringList copies;
        for (const QStringView copy : ProgramFiles::UpdaterCopies)
            copies << copy.toString();
        return copies;
    }();
    return list;
}

Status UpdaterReplacement::installCopy(const QString& source, const QString& target)
{
    // Owner read, write and run, and group and others read and run, so the replaced updater can
    // still be started.
    const auto runnable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                          | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                          | QFileDevice::ExeOther;
    return platform::os::copyFileReplacing(source, target, runnable);
}

QStringList UpdaterReplacement::run()
{
    QStringList failures;
    const QString target = Paths::resolve(ProgramFiles::Sorvanel);
    for (const QString& relative : sources()) {
        if (!Paths::exists(relative))
            continue;
        const QString source = Paths::resolve(relative);
        if (const Status copied = installCopy(source, target); !copied) {
            failures << copied.error();
            continue;
        }
        // A source that cannot be deleted after a good copy is reported, and it is copied again at
        // the next run, since it is still present.
        if (!QFile::remove(source))
            failures << QStringLiteral("%1: não foi possível apagar").arg(source);
    }
    return failures;
}

} // namespace core
