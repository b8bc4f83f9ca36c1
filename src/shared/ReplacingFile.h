#pragma once

#include <QFile>
#include <QString>

namespace shared {

// A file written under a temporary (hidden, unpredictable) name in its target's folder and
// renamed over the target only when complete, so the target holds either its old content or
// the whole new one. A symbolic link at the target is replaced, never followed; a file it
// replaces keeps its permissions (settings.conf stays readable by its user only). Dropped
// without commit(), the temporary file is removed; one left by a process that was killed is
// removed by removeLeftovers. Failures throw FilePackageError.
class ReplacingFile
{
public:
    explicit ReplacingFile(QString target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    void write(const char* data, qint64 length);
    // The mode the file will have in place (a new file gets the process's default).
    void setPermissions(QFileDevice::Permissions permissions);
    // Flushes to disk and renames into place.
    void commit();

    // The same in two steps, for many files at once: finishWriting() closes the file, the caller
    // brings every such file to disk with one syncFileSystemOf, then moveIntoPlace() renames it.
    void finishWriting();
    void moveIntoPlace();
    static void syncFileSystemOf(const QString& folder);

    // Removes the temporary files of this class left in `folder` by a process that ended before
    // it could commit or drop them. Call it only where no other process writes at the time.
    static void removeLeftovers(const QString& folder);
    // The temporary names have this ending (after a dot in front of the name).
    static const QString& temporarySuffix();

private:
    void keepPermissionsOfTarget();

    QString m_target;
    QFile m_file;
    bool m_committed = false;
};

} // namespace shared
