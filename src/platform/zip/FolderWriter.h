#pragma once

#include "platform/os/Result.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>

class QTemporaryFile;

namespace platform::zip {

// Writes files and folders below one target folder and nowhere else. Names are confined
// already (see confinedEntryPath); what is checked here is the disk: no component on the way may
// be a symbolic link, because a link planted in the target folder would carry the write outside.
// A file or folder that exists under another letter case is that one, not a second beside it.
// A file's bytes go to a temporary name in its own folder and are renamed into place when
// complete, so a reader never sees half a file and a failed write leaves the old file intact.
class FolderWriter
{
public:
    explicit FolderWriter(QString targetFolder);

    // Creates the folder with its missing parents.
    platform::os::Status makeFolder(const QStringList& components) const;

    // One file being written; commit() renames it into place, dropping it discards it.
    class PendingFile
    {
    public:
        ~PendingFile();
        PendingFile(PendingFile&&) noexcept;
        platform::os::Status write(const char* data, qint64 size);
        platform::os::Status commit();

    private:
        friend class FolderWriter;
        PendingFile(std::unique_ptr<QTemporaryFile> temp, QString finalPath);
        std::unique_ptr<QTemporaryFile> m_temp;
        QString m_finalPath;
    };
    platform::os::Result<PendingFile> startFile(const QStringList& components) const;

private:
    // Checks that the path inside the target folder has no link on the way; with create, missing
    // folders are made. Returns the absolute path.
    platform::os::Result<QString> folderPath(const QStringList& components, bool create) const;

    QString m_target;
};

} // namespace platform::zip
