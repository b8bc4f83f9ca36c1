/*
 * Finds the kept-version folder and its mark beside the program, and, once the mark is there,
 * removes the backup copy of Tessora and the folder.
 */
#include "shared/FinishedVersion.h"

#include "platform/os/Paths.h"
#include "platform/os/ProgramFiles.h"
#include "platform/os/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace shared {

namespace ProgramFiles = platform::os::ProgramFiles;

QString FinishedVersion::keptFolder()
{
    return QDir::cleanPath(platform::os::ProgramFolder::path()) + QLatin1Char('/') + ProgramFiles::KeptVersionFolder.toString();
}

QString FinishedVersion::wholeMark()
{
    return keptFolder() + QStringLiteral("/inteira");
}

bool FinishedVersion::isWhole()
{
    return QFileInfo(wholeMark()).isFile();
}

bool FinishedVersion::removeLeftovers()
{
    if (!isWhole())
        return false;
    // The backup first: the folder's mark is what tells a later run that the backup may go.
    const QString program = platform::os::Paths::resolve(ProgramFiles::Tessora);
    const QString backup = platform::os::Paths::resolve(ProgramFiles::TessoraBackup);
    // The backup is taken only while Tessora's own file exists beside it; the results of both
    // removals are ignored and true is still returned.
    if (QFileInfo(program).isFile() && QFileInfo(backup).isFile())
        QFile::remove(backup);
    QDir(keptFolder()).removeRecursively();
    return true;
}

} // namespace shared
