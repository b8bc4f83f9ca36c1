/*
 * Copies the program file to its backup before an update and moves the backup back on failure. At
 * the end it either deletes the backup or, when the program file is missing, puts the backup in
 * its place.
 */
#include "updater/ProgramFileBackup.h"

#include "platform/os/FileCopy.h"
#include "platform/os/Paths.h"
#include "platform/os/ProgramFiles.h"

#include <QFile>
#include <QFileInfo>

namespace updater {

namespace {

using platform::os::Paths;
using platform::os::Status;
namespace ProgramFiles = platform::os::ProgramFiles;

QString programFile()
{
    return Paths::resolve(ProgramFiles::Tessora);
}

QString backupFile()
{
    return Paths::resolve(ProgramFiles::TessoraBackup);
}

} // namespace

Status ProgramFileBackup::make()
{
    const QString program = programFile();
    // Without a program file this succeeds, and any earlier backup is left untouched.
    if (!QFileInfo(program).isFile())
        return {};
    const Status copied = platform::os::copyFileReplacing(program, backupFile());
    if (!copied)
        return Status::failure(QStringLiteral("Não foi possível criar a cópia de segurança \"%1\": %2")
                                   .arg(backupFile(), copied.error()));
    return {};
}

Status ProgramFileBackup::restore()
{
    const Status moved = platform::os::moveFileReplacing(backupFile(), programFile());
    if (!moved)
        return Status::failure(QStringLiteral("Não foi possível restaurar \"%1\": %2").arg(programFile(), moved.error()));
    return {};
}

void ProgramFileBackup::finish()
{
    if (!exists())
        return;
    // The result of the move back is ignored, so a failed move leaves the backup for a later call.
    if (QFileInfo::exists(programFile()))
        QFile::remove(backupFile());
    else
        (void)platform::os::moveFileReplacing(backupFile(), programFile());
}

bool ProgramFileBackup::exists()
{
    // Only a regular file counts as a backup.
    return QFileInfo(backupFile()).isFile();
}

} // namespace updater
