#include "platform/os/ReplacingFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::os {

namespace {

QString temporaryName(const QString& target)
{
    const QFileInfo info(target);
    const quint64 random = QRandomGenerator::system()->generate64();
    // Only the start of the name: a target whose name is near the file system's limit of 255
    // bytes must still get a temporary name that fits.
    const QString name = info.fileName();
    const qsizetype kept = name.size() > 32 && name.at(31).isHighSurrogate() ? 31 : 32;
    return info.absolutePath() + QLatin1String("/.") + name.left(kept) + QLatin1Char('.')
           + QString::number(random, 36) + ReplacingFile::temporarySuffix();
}

Status systemError()
{
    return Status::failure(QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

ReplacingFile::ReplacingFile(QString target) : m_target(std::move(target)) {}

Status ReplacingFile::open()
{
    // A fresh name that did not exist (O_EXCL), so nothing that lies there is reused or followed.
    for (int attempt = 0; attempt < 8; ++attempt) {
        m_file.setFileName(temporaryName(m_target));
        if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return keepPermissionsOfTarget();
        if (!m_file.exists())
            break;
    }
    return Status::failure(m_file.errorString());
}

ReplacingFile::~ReplacingFile()
{
    if (!m_committed && !m_file.fileName().isEmpty()) {
        m_file.close();
        m_file.remove();
    }
}

Status ReplacingFile::write(const char* data, qint64 length)
{
    if (m_file.write(data, length) != length)
        return Status::failure(m_file.errorString());
    return {};
}

Status ReplacingFile::setPermissions(QFileDevice::Permissions permissions)
{
    if (!m_file.setPermissions(permissions))
        return Status::failure(m_file.errorString());
    return {};
}

const QString& ReplacingFile::temporarySuffix()
{
    static const QString suffix = QStringLiteral(".tsr-tmp");
    return suffix;
}

void ReplacingFile::removeLeftovers(const QString& folder)
{
    const QStringList names = QDir(folder).entryList({QLatin1String(".*") + temporarySuffix()}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names)
        QFile::remove(folder + QLatin1Char('/') + name);
}

// The file replaced keeps its permissions (setPermissions may still choose others); a link
// replaced gives none of its target's.
Status ReplacingFile::keepPermissionsOfTarget()
{
    struct stat existing {};
    if (::lstat(QFile::encodeName(m_target).constData(), &existing) == 0 && S_ISREG(existing.st_mode)
        && ::fchmod(m_file.handle(), existing.st_mode & 07777) != 0)
        return systemError();
    return {};
}

Status ReplacingFile::commit()
{
    if (!m_file.flush() || ::fdatasync(m_file.handle()) != 0)
        return Status::failure(m_file.errorString());
    if (Status finished = finishWriting(); !finished)
        return finished;
    return moveIntoPlace();
}

Status ReplacingFile::finishWriting()
{
    if (!m_file.flush())
        return Status::failure(m_file.errorString());
    m_file.close();
    return {};
}

Status ReplacingFile::moveIntoPlace()
{
    // rename(2) replaces the target in one step, also when it exists (QFile::rename would refuse).
    if (std::rename(QFile::encodeName(m_file.fileName()).constData(), QFile::encodeName(m_target).constData()) != 0)
        return systemError();
    m_committed = true;
    return {};
}

Status ReplacingFile::syncFileSystemOf(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::syncfs(fd) == 0;
    const Status failure = synced ? Status() : systemError();
    if (fd >= 0)
        ::close(fd);
    return failure;
}

Status ReplacingFile::writeWhole(const QString& path, QByteArrayView bytes)
{
    ReplacingFile file(path);
    Status status = file.open();
    if (status)
        status = file.write(bytes);
    if (status)
        status = file.commit();
    if (!status)
        return Status::failure(QStringLiteral("Não foi possível gravar %1: %2").arg(path, status.error()));
    return {};
}

} // namespace platform::os
