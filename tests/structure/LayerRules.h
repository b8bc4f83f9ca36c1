#pragma once

#include <QList>
#include <QString>

// The rules of docs/ARCHITECTURE.md ("Layers") checked over a source tree: what may include what,
// where Qt's window modules and the outside libraries may be used, no circle between folders and
// no file over the size the house keeps. The tree is read as it is on disk (its src/ and tools/
// folders), so a new file is checked as soon as it exists.
namespace structure {

struct Violation
{
    QString file; // relative to the tree's root
    int line = 0; // 0: the whole file
    QString rule;
    QString detail;
};

struct LayerCheckOptions
{
    // Where the Qt module folders are (QtCore, QtWidgets, ...): an include <QFoo> belongs to the
    // module whose folder holds QFoo.
    QString qtHeaders;
    int maxLines = 800;
};

QList<Violation> checkLayers(const QString& root, const LayerCheckOptions& options);

// One line per violation, for a failure message.
QString describe(const QList<Violation>& violations);

} // namespace structure
