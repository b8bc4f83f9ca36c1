/*
 * Opens a path only to fsync it and close it again, so data written through any other descriptor
 * reaches disk.
 */
#include "platform/os/FileSync.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform::os {

namespace {

Status sync(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return Status::failure(QString::fromLocal8Bit(std::strerror(errno)));
    const bool synced = ::fsync(fd) == 0;
    // errno is saved before close, which may overwrite it.
    const int error = errno;
    ::close(fd);
    if (!synced)
        return Status::failure(QString::fromLocal8Bit(std::strerror(error)));
    return {};
}

} // namespace

Status syncFile(const QString& path)
{
    return sync(path, O_RDONLY);
}

Status syncFolder(const QString& path)
{
    // O_DIRECTORY makes the open fail for a path that is not a folder.
    return sync(path, O_RDONLY | O_DIRECTORY);
}

} // namespace platform::os
