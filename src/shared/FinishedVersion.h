#pragma once

#include <QString>

namespace shared {

// What a version update keeps while the new version goes into place: the old version's files in
// the folder `_versao_anterior` and the copy `_tessora` of Tessora's program file. The updater
// marks the folder once the new version is in place whole; from then on neither is needed, and
// whichever program comes first (the updater at its end or at its next run, Tessora at its start)
// removes both. Without the mark the folder is a version half in place, which only the updater
// may undo.
namespace FinishedVersion {

QString keptFolder();
QString wholeMark();
bool isWhole();
// When the version is whole: the kept folder goes, and the backup with it when the program file
// is in place. True when it was whole.
bool removeLeftovers();

} // namespace FinishedVersion

} // namespace shared
