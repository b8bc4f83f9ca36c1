#pragma once

#include "platform/os/Result.h"

#include <QString>
#include <QStringList>
#include <QStringView>

namespace platform::os {

// What a folder listing returns; hidden entries are the dot-files.
struct ListOptions
{
    bool files = true;
    bool folders = false;
    bool hidden = false;
};

// The system names its files the Windows way ("Receber\Tudo\ParamUsu.ini") and never minds the
// letter case, while this file system does. Every path of the system's own files therefore goes
// through here: written with "\" or "/", relative to the program folder unless it starts with
// "/", resolved component by component against what exists.
class Paths
{
public:
    // The components of a path written with "\" and/or "/" (empty and "." components dropped).
    static QStringList components(QStringView path);

    // The absolute path on disk. Each component that exists is found whatever its case (the
    // spelling given wins when several exist); from the first one that does not exist on, the
    // standard folders take their canonical spelling (see standardFolders) and other names stay
    // as written, which is how a new file or folder gets created.
    static QString resolve(QStringView path);
    static bool exists(QStringView path);
    static bool isFolder(QStringView path);
    // The name under which `name` exists in `folder` (a path on disk), letter case ignored: the
    // exact spelling when it exists (a symbolic link counts, whether or not it leads anywhere),
    // else the first match in name order; empty when there is none.
    static QString findEntry(const QString& folder, const QString& name);

    // The folders the system creates in the program folder, in their canonical spelling.
    static const QStringList& standardFolders();
    // Creates a folder with its missing parents and returns its resolved path.
    static Result<QString> makeFolder(QStringView path);
    static Status makeStandardFolders();

    // True for a name that stays in the folder it is used in: not empty, no "\" or "/", no drive
    // or stream (":"), not "." or "..", no control character. Names that come from outside
    // (server data, settings) are checked with it before they become part of a path.
    static bool isBareName(QStringView name);

    // True when a name matches a mask of "*" and "?" in any letter case; "*.*" matches every name.
    static bool matchesMask(QStringView name, QStringView mask);
    // Names of the entries of a folder that match the mask, sorted by name (letter case ignored).
    static QStringList list(QStringView folder, QStringView mask, ListOptions options = {});
    // Full paths of the entries matching a mask written with its folder ("DB\*.NTX").
    static QStringList listPaths(QStringView maskWithFolder, ListOptions options = {});
};

} // namespace platform::os
