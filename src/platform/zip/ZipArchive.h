#pragma once

#include "platform/os/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform::zip {

struct ZipEntry
{
    QString name;           // as stored (UTF-8, or the old DOS code page when not marked)
    qint64 size = 0;        // uncompressed bytes
    bool isFolder = false;  // a folder entry (name ending in a separator)
    bool isSymlink = false; // stored as a Unix symbolic link
};

// Whether an entry keeps the folders of its stored name or lands directly in the target folder.
enum class FolderNames { Keep, Drop };

struct SkippedEntry
{
    QString name;
    QString reason;
};

struct ExtractReport
{
    QStringList written;          // paths relative to the target folder, in archive order
    QList<SkippedEntry> skipped;  // entries refused for their name or the disk; nothing written
};

// The entries of an archive, in archive order.
platform::os::Result<QList<ZipEntry>> listZip(const QString& archive);

// Extracts every entry into `targetFolder` (created when missing), replacing existing files.
// Each entry is confined to the target folder: an entry named outside it, a symbolic link, or
// one whose way leads through a link on disk is skipped and reported, and the others are still
// written. Each file appears whole or not at all. An archive that cannot be opened, or an entry
// whose data are damaged or cannot be written, ends the extraction with an error; the files
// written before it stay.
// `refusal`, when given, is asked about every entry (file or folder, by its confined components
// as it lands): an entry it gives a reason for is skipped with that reason.
platform::os::Result<ExtractReport> extractZip(const QString& archive, const QString& targetFolder,
                                               FolderNames folderNames,
                                               const std::function<QString(const QStringList&)>& refusal = {});

// Adds files to an archive under their bare names (without folders), creating the archive when
// missing and replacing entries of the same name. The archive is rewritten under a temporary
// name and renamed into place, so a failure leaves it as it was.
platform::os::Status addToZip(const QString& archive, const QStringList& files);

} // namespace platform::zip
