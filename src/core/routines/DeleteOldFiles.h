#pragma once

#include <QString>

namespace core {

// Deletes the files matching a mask written with its folder ("DB\*.NTX") whose last change is
// more than `days` days ago; with 0 days every match. Folders and hidden files are left alone.
// Whatever fails (no match, a file in use, a bad mask) is passed over in silence.
void deleteOldFiles(int days, const QString& maskWithFolder);

} // namespace core
