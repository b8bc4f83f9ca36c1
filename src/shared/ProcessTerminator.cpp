#include "shared/ProcessTerminator.h"

#include "platform/os/Paths.h"
#include "platform/os/ProcessList.h"

#include <QFileInfo>

#include <cstdlib>
#include <unistd.h>

namespace shared {

namespace {

// The program file a full path names, as the kernel reports program files: found like every
// path of the system's files (letter case ignored where the file exists), absolute, symbolic
// links resolved. A file that is gone keeps its name in its (resolved) folder.
QString canonicalProgramPath(const QString& path)
{
    const QFileInfo info(platform::os::Paths::resolve(path));
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName();
}

QChar asciiUpper(QChar c)
{
    return c >= QLatin1Char('a') && c <= QLatin1Char('z') ? QChar(c.unicode() - 'a' + 'A') : c;
}

// Letter case ignored for A to Z only, as file names were compared where these programs began.
bool sameNameIgnoringCase(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (asciiUpper(a[i]) != asciiUpper(b[i]))
            return false;
    }
    return true;
}

QStringView fileNameOf(const QString& path)
{
    return QStringView(path).mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

std::vector<qint64> ProcessesByPath(const QString& path)
{
    std::vector<qint64> found;
    if (path.isEmpty())
        return found;
    // The system writes its paths the Windows way too ("IMG\\promo\\Sorvanel.exe"): any folder
    // separator makes it a path, resolved like every other path of the system's files.
    const bool fullPath = path.contains(QLatin1Char('/')) || path.contains(QLatin1Char('\\'));
    const QString wanted = fullPath ? canonicalProgramPath(path) : path;
    for (const platform::os::RunningProcess& process : platform::os::listProcesses()) {
        const bool matches = fullPath ? process.programFile == wanted
                                      : sameNameIgnoringCase(fileNameOf(process.programFile), wanted);
        if (matches)
            found.push_back(process.pid);
    }
    return found;
}

bool TerminateProcessesByPath(const QString& path, const std::function<void()>& endOwnProcess)
{
    const qint64 ownPid = ::getpid();
    bool ended = false;
    bool endOwn = false;
    for (const qint64 pid : ProcessesByPath(path)) {
        if (pid == ownPid)
            endOwn = true;
        else if (platform::os::endProcess(pid))
            ended = true;
    }
    if (endOwn) {
        endOwnProcess();
        return true;
    }
    return ended;
}

bool TerminateProcessesByPath(const QString& path)
{
    return TerminateProcessesByPath(path, [] { std::exit(0); });
}

} // namespace shared
