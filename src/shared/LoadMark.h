#pragma once

#include "platform/os/Result.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace shared {

// A load's own mark of completeness: whoever places a load whole beside its data files (a load
// package read to its end, a download whose every announced file arrived) writes the names of its
// data files into `carga.lst` in that folder. A load that carries fewer tables than the mapping
// names is then still known whole; a set half written has no mark. The import removes the mark
// with the load it imported.
platform::os::Status WriteLoadMark(const QString& folder, const QStringList& dataFiles);
// The names the mark of `folder` lists; nothing when there is no readable mark.
std::optional<QStringList> ReadLoadMark(const QString& folder);
void RemoveLoadMark(const QString& folder);

} // namespace shared
