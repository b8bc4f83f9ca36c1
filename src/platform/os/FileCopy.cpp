/*
 * Replaces a file with another file's content, either by streaming it through ReplacingFile (open,
 * write chunks, set permissions, commit) or, for a move, by a rename that falls back to copy and
 * delete across file systems. Every failure message starts with the path it concerns.
 */
#include "platform/os/FileCopy.h"

#include "platform/os/ReplacingFile.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform::os {

Status copyFileReplacing(const QString& source, const QString& target,
                         std::optional<QFileDevice::Permissions> permissions)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return Status::failure(QStringLiteral("%1: %2").arg(source, in.errorString()));
    const auto failed = [&target](const Status& status) { return Status::failure(QStringLiteral("%1: %2").arg(target, status.error())); };
    ReplacingFile out(target);
    if (Status opened = out.open(); !opened)
        return failed(opened);
    QByteArray chunk;
    // read returns an empty array both at end of file and on error, so the error check after the
    // loop tells the two apart.
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        if (Status written = out.write(chunk); !written)
            return failed(written);
    }
    if (in.error() != QFileDevice::NoError)
        return Status::failure(QStringLiteral("%1: %2").arg(source, in.errorString()));
    if (Status set = out.setPermissions(permissions.value_or(in.permissions())); !set)
        return failed(set);
    if (Status committed = out.commit(); !committed)
        return failed(committed);
    return {};
}

Status moveFileReplacing(const QString& source, const QString& target)
{
    // rename(2) replaces an existing target in one step (QFile::rename would refuse).
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
        return {};
    // EXDEV is the only error that falls back; if the copy succeeds but the source cannot be
    // removed, both files exist and the failure names the source.
    if (errno != EXDEV)
        return Status::failure(QStringLiteral("%1: %2").arg(source, QString::fromLocal8Bit(std::strerror(errno))));
    if (const Status copied = copyFileReplacing(source, target); !copied)
        return copied;
    QFile in(source);
    if (!in.remove())
        return Status::failure(QStringLiteral("%1: %2").arg(source, in.errorString()));
    return {};
}

} // namespace platform::os
