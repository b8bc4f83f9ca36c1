#include "platform/zip/FolderWriter.h"

#include "platform/os/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

namespace platform::zip {

using platform::os::Result;
using platform::os::Status;

namespace {

// The path of `name` in `folder`: an entry that exists under another letter case is that entry
// (archives made on Windows spell names as they like), anything else is created as written.
QString childPath(const QString& folder, const QString& name)
{
    const QString existing = platform::os::Paths::findEntry(folder, name);
    return folder + QLatin1Char('/') + (existing.isEmpty() ? name : existing);
}

} // namespace

FolderWriter::FolderWriter(QString targetFolder) : m_target(QDir::cleanPath(std::move(targetFolder))) {}

Result<QString> FolderWriter::folderPath(const QStringList& components, bool create) const
{
    QString path = m_target;
    for (const QString& component : components) {
        path = childPath(path, component);
        const QFileInfo info(path);
        if (info.isSymLink())
            return Result<QString>::failure(QStringLiteral("%1 é um link simbólico").arg(path));
        if (info.exists()) {
            if (!info.isDir())
                return Result<QString>::failure(QStringLiteral("%1 não é uma pasta").arg(path));
            continue;
        }
        if (!create || !QDir().mkdir(path))
            return Result<QString>::failure(QStringLiteral("não foi possível criar a pasta %1").arg(path));
    }
    return path;
}

Status FolderWriter::makeFolder(const QStringList& components) const
{
    const auto path = folderPath(components, true);
    return path ? Status() : Status::failure(path.error());
}

Result<FolderWriter::PendingFile> FolderWriter::startFile(const QStringList& components) const
{
    using R = Result<PendingFile>;
    const auto folder = folderPath(components.mid(0, components.size() - 1), true);
    if (!folder)
        return R::failure(folder.error());
    const QString finalPath = childPath(*folder, components.last());
    const QFileInfo existing(finalPath);
    if (existing.isDir() && !existing.isSymLink())
        return R::failure(QStringLiteral("%1 é uma pasta").arg(finalPath));
    auto temp = std::make_unique<QTemporaryFile>(*folder + QStringLiteral("/.extract-XXXXXX"));
    if (!temp->open())
        return R::failure(QStringLiteral("não foi possível criar um arquivo em %1: %2").arg(*folder, temp->errorString()));
    temp->setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return PendingFile(std::move(temp), finalPath);
}

FolderWriter::PendingFile::PendingFile(std::unique_ptr<QTemporaryFile> temp, QString finalPath)
    : m_temp(std::move(temp)), m_finalPath(std::move(finalPath))
{
}

FolderWriter::PendingFile::PendingFile(PendingFile&&) noexcept = default;
FolderWriter::PendingFile::~PendingFile() = default;

Status FolderWriter::PendingFile::write(const char* data, qint64 size)
{
    if (m_temp->write(data, size) != size)
        return Status::failure(QStringLiteral("erro gravando %1: %2").arg(m_finalPath, m_temp->errorString()));
    return {};
}

Status FolderWriter::PendingFile::commit()
{
    if (!m_temp->flush() || ::fsync(m_temp->handle()) != 0)
        return Status::failure(QStringLiteral("erro gravando %1: %2").arg(m_finalPath, m_temp->errorString()));
    // rename() replaces the name itself: an existing file (or a link) of that name is swapped
    // out, never written through.
    if (std::rename(QFile::encodeName(m_temp->fileName()).constData(), QFile::encodeName(m_finalPath).constData()) != 0)
        return Status::failure(QStringLiteral("não foi possível substituir %1").arg(m_finalPath));
    m_temp->setAutoRemove(false);
    m_temp->close();
    return {};
}

} // namespace platform::zip
