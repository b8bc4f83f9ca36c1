#pragma once

#include "platform/os/Result.h"
#include "shared/FilePackageError.h"

#include <QString>
#include <QStringList>

namespace shared {

// The file package: several files carried in one file between the synchronisation server and the
// workstation. Layout (integers are signed 32-bit little-endian, nothing between or after):
//   count, then count times: name length, name (Windows-1252 bytes), size, one zlib stream of
//   exactly size bytes. Compressed lengths are stored nowhere; a reader inflates each stream to
//   its end to find where the next entry starts.

// Packs the plain files of `folder` whose names match `mask` ("*.*", "*.ini"; letter case
// ignored; hidden files, folders and symbolic links left out) into the package `packagePath`,
// in name order. The package itself is never taken, even when it lies in `folder`. The package
// is written under a temporary name beside it and renamed into place only when complete; with
// `deleteSources` the packed files are deleted after that. On failure nothing is left behind,
// no source is deleted and an existing package of that name stays as it was. Files that match
// one of `excludedMasks` are left out too.
platform::os::Status CompressFiles(const QString& folder, const QString& packagePath,
                                   const QString& mask, bool deleteSources,
                                   const QStringList& excludedMasks = {});

// The number of files CompressFiles would take from `folder` with `mask`, leaving out the file
// named `packageName`. Throws FilePackageError when the folder cannot be listed.
int ContaArq(const QString& folder, const QString& packageName, const QString& mask = QStringLiteral("*.*"));

// Writes every entry of the package `sourceFolder`/`packageName` into `destFolder`. An entry
// may name existing sub-folders of `destFolder` ("receber\pedido\x.ini"); names that would
// reach outside it are read past without writing. Each output file is replaced whole.
// Throws FilePackageError when the package cannot be read or is damaged or truncated, or an
// output file cannot be written; entries completed before stay.
void UnpackFilePackage(const QString& sourceFolder, const QString& packageName, const QString& destFolder);

} // namespace shared
