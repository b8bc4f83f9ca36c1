#pragma once

#include "platform/os/ReplacingFile.h"
#include "platform/os/Result.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>


namespace platform::zip {

// Writes files and folders below one target folder and nowhere else. Names are confined
// already (see confinedEntryPath); what is checked here is the disk: no component on the way may
// be a symbolic link, because a link planted in the target folder would carry the write outside.
// A file or folder that exists under another letter case is that one, not a second beside it.
// A file is written through platform::os::ReplacingFile: a reader never sees half a file, a failed
// write leaves the old file intact, and a link at the file's own name is replaced, not followed.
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
        explicit PendingFile(std::unique_ptr<platform::os::ReplacingFile> file);
        std::unique_ptr<platform::os::ReplacingFile> m_file;
    };
    platform::os::Result<PendingFile> startFile(const QStringList& components) const;

private:
    // Checks that the path inside the target folder has no link on the way; with create, missing
    // folders are made. Returns the absolute path.
    platform::os::Result<QString> folderPath(const QStringList& components, bool create) const;

    QString m_target;
};

} // namespace platform::zip
