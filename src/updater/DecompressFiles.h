#pragma once

#include <QString>

namespace updater {

class KeptFiles;
class UpdateLog;

// The updater's reader of a file package: every entry of `package` (a full path; the package
// stays) is written into `destination` as UnpackFilePackage does, with each step logged and a
// pause before each output file, in which Tessora, still ending, lets go of its files. A file
// replaced keeps its mode; Tessora's program file, written under a temporary name and renamed
// over the old one, gets the mode of the program file (or of its backup). Throws
// FilePackageError like UnpackFilePackage; the status then shows the end of the reading too.
// `programFileReplaced`, when given, is set as soon as Tessora's program file was replaced,
// also when a later entry fails. With `kept` nothing goes into place before the whole package
// was read: then every file goes in, the one it replaces kept first in `kept`. With
// `bareNamesOnly` an entry naming a folder is read past (a load is the files of one folder).
void DecompressFiles(const QString& package, const QString& destination, UpdateLog& log,
                     bool* programFileReplaced = nullptr, KeptFiles* kept = nullptr, bool bareNamesOnly = false);

} // namespace updater
