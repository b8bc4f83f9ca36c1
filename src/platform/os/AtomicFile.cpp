/*
 * Writes a file through QSaveFile, so nothing replaces the target until commit. Any failure
 * returns the path together with Qt's error text.
 */
#include "platform/os/AtomicFile.h"

#include <QSaveFile>

namespace platform::os {

Status AtomicFile::write(const QString& path, QByteArrayView bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Status::failure(QStringLiteral("Não foi possível gravar %1: %2").arg(path, file.errorString()));
    // A short write cancels the save, which discards the temporary file and leaves the target as
    // it was.
    if (file.write(bytes.data(), bytes.size()) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return Status::failure(QStringLiteral("Não foi possível gravar %1: %2").arg(path, error));
    }
    // commit moves the new content into place and reports whether it succeeded.
    if (!file.commit())
        return Status::failure(QStringLiteral("Não foi possível gravar %1: %2").arg(path, file.errorString()));
    return {};
}

} // namespace platform::os
