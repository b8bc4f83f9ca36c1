#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace shared {

// A received load package (`cargaJSON._zip`, `carga.zip`) brings a whole load or nothing: a load
// partly placed would be imported with the tables before the fault new and the rest old.
//
// The package is unpacked into a staging folder of its own, hidden inside `destFolder` (so on the
// same file system, one rename per file), and its files move into `destFolder` only once the
// whole package read cleanly. A truncated or damaged package, an entry whose stream holds more or
// fewer bytes than its size says, or a file that cannot be written leaves `destFolder` as it was;
// the error goes on as FilePackageError. Only bare names are taken (a load is the data files of
// one folder); any other entry is read past. A staging folder left by a killed run goes at the
// next unpack.
struct LoadPackageSteps
{
    // Writes every entry of the package into the staging folder; by default the shared reader
    // with `pauseMilliseconds` after each output file is created.
    std::function<void(const QString& package, const QString& staging)> unpack;
    int pauseMilliseconds = 200;
    // Once the package is known whole, before its files move in.
    std::function<void()> beforeMovingIn;
    // The load's mark beside the files: "in progress" from the first file moved in to the last,
    // then the files it names (none where they only wait to be moved elsewhere, or where the
    // route around the unpack marks what it placed).
    bool writeMark = true;
};

// Once moved in, the data files are added to the load's mark (`LoadMark`). Returns the names
// moved into `destFolder`, in name order.
QStringList UnpackLoadPackage(const QString& packagePath, const QString& destFolder, const LoadPackageSteps& steps = {});

} // namespace shared
