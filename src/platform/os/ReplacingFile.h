#pragma once

#include "platform/os/Result.h"

#include <QByteArrayView>
#include <QFile>
#include <QString>

namespace platform::os {

// The one way this system replaces a file. The bytes go to a fresh temporary name (hidden,
// unpredictable, created exclusively) in the target's folder, are brought to disk and then
// renamed over the target in one step, so a reader sees either the old content or the whole new
// one and a failure at any point leaves the old file as it was. The promise about links: a
// symbolic link at the target is replaced by the new file, never followed, so a planted link
// cannot carry a write elsewhere. A regular file replaced keeps its permissions (settings.conf
// stays readable by its user only) unless setPermissions chooses others; a new file gets the
// process's default mode. Dropped before it is in place, the temporary file is removed; one left
// by a killed process is removed by removeLeftovers. Errors give the reason only: the caller says
// what could not be written.
class ReplacingFile
{
public:
    explicit ReplacingFile(QString target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the temporary file; nothing else works before it succeeded.
    Status open();
    Status write(const char* data, qint64 length);
    Status write(QByteArrayView bytes) { return write(bytes.data(), bytes.size()); }
    // The mode the file will have in place.
    Status setPermissions(QFileDevice::Permissions permissions);
    // Brings the bytes to disk and renames the file into place.
    Status commit();

    // The same in two steps, for many files at once: finishWriting() closes the file, the caller
    // brings every such file to disk with one syncFileSystemOf, then moveIntoPlace() renames it.
    Status finishWriting();
    Status moveIntoPlace();
    static Status syncFileSystemOf(const QString& folder);

    // Removes the temporary files of this class left in `folder` by a process that ended before
    // it could commit or drop them. Call it only where no other process writes at the time.
    static void removeLeftovers(const QString& folder);
    // The temporary names have this ending (after a dot in front of the name).
    static const QString& temporarySuffix();

    const QString& target() const { return m_target; }

    // A whole file replaced as above, with the message "Não foi possível gravar <path>: <reason>".
    static Status writeWhole(const QString& path, QByteArrayView bytes);

private:
    Status keepPermissionsOfTarget();

    QString m_target;
    QFile m_file;
    bool m_committed = false;
};

} // namespace platform::os
