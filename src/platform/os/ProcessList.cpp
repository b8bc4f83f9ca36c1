#include "platform/os/ProcessList.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <csignal>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform::os {

namespace {

// The kernel appends this to the link text of a program file that was unlinked (replaced by a
// new file, or deleted) while the process runs.
constexpr char deletedSuffix[] = " (deleted)";

bool readProgramFile(qint64 pid, RunningProcess& out)
{
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    std::string target(4096, '\0');
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<size_t>(length) >= target.size())
        return false;
    target.resize(static_cast<size_t>(length));

    // A file may really be named "... (deleted)": only strip the suffix when the file the
    // process runs has no name left on disk.
    const size_t suffixLength = sizeof(deletedSuffix) - 1;
    bool replaced = false;
    if (target.size() > suffixLength
        && target.compare(target.size() - suffixLength, suffixLength, deletedSuffix) == 0) {
        struct stat running {};
        if (::stat(link.c_str(), &running) == 0 && running.st_nlink == 0) {
            target.resize(target.size() - suffixLength);
            replaced = true;
        }
    }
    out.pid = pid;
    out.programFile = QFile::decodeName(QByteArray::fromStdString(target));
    out.programReplaced = replaced;
    return true;
}

} // namespace

std::vector<RunningProcess> listProcesses()
{
    std::vector<RunningProcess> processes;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric || pid <= 0)
            continue;
        RunningProcess process;
        if (readProgramFile(pid, process))
            processes.push_back(std::move(process));
    }
    std::sort(processes.begin(), processes.end(),
              [](const RunningProcess& a, const RunningProcess& b) { return a.pid < b.pid; });
    return processes;
}

bool endProcess(qint64 pid)
{
    if (pid <= 0)
        return false;
    return ::kill(static_cast<pid_t>(pid), SIGKILL) == 0;
}

} // namespace platform::os
