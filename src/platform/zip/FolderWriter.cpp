/*
 * Resolves entry components to paths under one target folder and writes files there. folderPath
 * walks the components from the cleaned target one at a time, matching each against the disk,
 * refusing links and non-folders, and creating missing folders in order. makeFolder uses it for
 * every component, and startFile uses it for all but the last. startFile opens the file through
 * ReplacingFile and hands it out as a PendingFile, which the caller writes to and then commits.
 */
#include "platform/zip/FolderWriter.h"

#include "platform/os/Paths.h"

#include <QDir>
#include <QFileInfo>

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

// cleanPath drops trailing and doubled separators, so "/tmp/out/" becomes "/tmp/out" and childPath
// joins give "/tmp/out/a", not "/tmp/out//a".
FolderWriter::FolderWriter(QString targetFolder) : m_target(QDir::cleanPath(std::move(targetFolder))) {}

Result<QString> FolderWriter::folderPath(const QStringList& components, bool create) const
{
    QString path = m_target;
    for (const QString& component : components) {
        // Each component is resolved inside the path built so far, so a parent is checked or
        // created before its child; an empty list returns the target itself.
        path = childPath(path, component);
        const QFileInfo info(path);
        if (info.isSymLink())
            return Result<QString>::failure(QStringLiteral("%1 é um link simbólico").arg(path));
        if (info.exists()) {
            if (!info.isDir())
                return Result<QString>::failure(QStringLiteral("%1 não é uma pasta").arg(path));
            continue;
        }
        // mkdir makes only one level, which is enough because the earlier components exist by now;
        // without create, a missing folder is a failure.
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
    // components must not be empty, since last() is taken below; the parent folders are made here
    // even if the file then fails to open.
    const auto folder = folderPath(components.mid(0, components.size() - 1), true);
    if (!folder)
        return R::failure(folder.error());
    const QString finalPath = childPath(*folder, components.last());
    const QFileInfo existing(finalPath);
    // A real folder at the file's name is refused; a link there, even one to a folder, is passed
    // on to ReplacingFile.
    if (existing.isDir() && !existing.isSymLink())
        return R::failure(QStringLiteral("%1 é uma pasta").arg(finalPath));
    auto file = std::make_unique<platform::os::ReplacingFile>(finalPath);
    if (const Status opened = file->open(); !opened)
        return R::failure(QStringLiteral("não foi possível criar um arquivo em %1: %2").arg(*folder, opened.error()));
    (void)file->setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return PendingFile(std::move(file));
}

FolderWriter::PendingFile::PendingFile(std::unique_ptr<platform::os::ReplacingFile> file) : m_file(std::move(file)) {}

FolderWriter::PendingFile::PendingFile(PendingFile&&) noexcept = default;
FolderWriter::PendingFile::~PendingFile() = default;

Status FolderWriter::PendingFile::write(const char* data, qint64 size)
{
    if (const Status written = m_file->write(data, size); !written)
        return Status::failure(QStringLiteral("erro gravando %1: %2").arg(m_file->target(), written.error()));
    return {};
}

Status FolderWriter::PendingFile::commit()
{
    if (const Status committed = m_file->commit(); !committed)
        return Status::failure(QStringLiteral("não foi possível substituir %1: %2").arg(m_file->target(), committed.error()));
    return {};
}

} // namespace platform::zip
