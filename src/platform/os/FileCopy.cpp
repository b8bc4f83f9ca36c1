#include "platform/os/FileCopy.h"

#include <QFile>
#include <QSaveFile>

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
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return Status::failure(QStringLiteral("%1: %2").arg(target, out.errorString()));
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        if (out.write(chunk) != chunk.size())
            return Status::failure(QStringLiteral("%1: %2").arg(target, out.errorString()));
    }
    if (in.error() != QFileDevice::NoError)
        return Status::failure(QStringLiteral("%1: %2").arg(source, in.errorString()));
    if (!out.setPermissions(permissions.value_or(in.permissions())))
        return Status::failure(QStringLiteral("%1: %2").arg(target, out.errorString()));
    if (!out.commit())
        return Status::failure(QStringLiteral("%1: %2").arg(target, out.errorString()));
    return {};
}

Status moveFileReplacing(const QString& source, const QString& target)
{
    // rename(2) replaces an existing target in one step (QFile::rename would refuse).
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
        return {};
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
