#pragma once

#include <QFile>
#include <QString>

namespace shared {

// A file written under a temporary (hidden, unpredictable) name in its target's folder and
// renamed over the target only when complete, so the target holds either its old content or
// the whole new one. A symbolic link at the target is replaced, never followed. Dropped without
// commit(), the temporary file is removed. Failures throw FilePackageError.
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

private:
    QString m_target;
    QFile m_file;
    bool m_committed = false;
};

} // namespace shared
