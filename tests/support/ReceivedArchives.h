#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace testing_support {

// One entry of an archive as a server could write it: its stored name, whatever it is ("\" or
// "/", ".", "..", any letter case; a name ending in "/" is a folder entry), and its bytes.
using RawEntry = std::pair<QByteArray, QByteArray>;

// Writes a ZIP archive entry by entry with the names as given (creating its folder); false when
// the library refused.
bool writeRawZip(const QString& path, const QList<RawEntry>& entries);

// A stand-in for the updater program: a shell script that, when run as the updater is run (with
// Tessora's program file as its argument), leaves the file `mark` beside it.
QByteArray updaterScript(const QByteArray& mark);

// A promotional archive carrying a new updater, as the promotional page may.
QByteArray promotionalArchive(const QByteArray& updater);

// Entries for an archive extracted into the program folder that land where no such archive may
// write: the places where a new updater waits, the exchange's folders (the updater's hand-over,
// a load package, the load's mark), a promotional archive (which brings a new updater with it)
// and the database. Names with folders in other letter cases, with "\", "." or "..", and a
// folder entry where a package is looked for. Each received updater is `updater`.
QList<RawEntry> entriesOutOfRoute(const QByteArray& updater);

// The paths (relative to the program folder) the entries above aim at, none of which may exist
// afterwards in any letter case.
QStringList placesOutOfRoute();

// Whether `relative` ("/" between folders) exists below `root` as a file or folder, whatever
// the letter case of each part (as the program finds its files).
bool existsInAnyCase(const QString& root, const QString& relative);

} // namespace testing_support
