#pragma once

#include "platform/os/Result.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace shared {

// A load's own mark (`carga.lst` beside its data files in receber\tudo) says what happened to the
// data files there, whoever placed them (a download, a package, an archive, the updater):
//
// - "in progress": a route that places data files began and has not finished. Killed half-way,
//   it leaves the mark so, and the set is known cut: it is never imported.
// - "complete": the routes that placed files finished; the mark names the data files they placed
//   and the load by a name of its own (`id`), which the import records in the database with the
//   load's rows.
//
// Without a mark, the files were put there otherwise (by hand, by an older version): each table
// whose file is there is imported, the others stay as they are. The import removes the mark with
// the load it imported.
struct LoadMark
{
    bool inProgress = false;
    QString route;         // in progress: the route that began
    QString id;            // empty in the plain list of names an older version wrote
    QStringList dataFiles; // as placed, in their letter case

    // A new name for a load, never given before.
    static QString newId();
};

platform::os::Status WriteLoadMark(const QString& folder, const LoadMark& mark);
// The mark of `folder`; nothing when there is none.
std::optional<LoadMark> ReadLoadMark(const QString& folder);
void RemoveLoadMark(const QString& folder);

// One route that places load files into a folder, from its first file to its end:
//
//     LoadPlacing placing(folder);
//     placing.begin();            // before the first file lands: the mark says "in progress"
//     ... place the files ...
//     placing.finish(placed);     // the mark names what was placed, under a new load name
//
// A route that finds the folder's mark already "in progress" by another route (one cut half-way)
// cannot vouch for those files: the mark stays so. The same route run again to its end (its
// source, a package or an archive, goes only once placed whole, so the run placed it all again)
// makes the set whole. A route that placed nothing leaves the mark as it found it.
class LoadPlacing
{
public:
    LoadPlacing(QString folder, QString route);

    const QString& folder() const { return m_folder; }
    // Writes "in progress" (keeping the names a complete mark listed), once.
    platform::os::Status begin();
    bool begun() const { return m_begun; }
    // This run also placed whole, again, what `route` places (a package another route unpacks).
    void redone(const QString& route) { m_redone << route; }
    // The data files (".json") among `placed` are added to those the mark listed.
    platform::os::Status finish(const QStringList& placed);

private:
    QString m_folder;
    QString m_route;
    QStringList m_redone;
    std::optional<LoadMark> m_before;
    bool m_begun = false;
};

// What the data files of a folder are at one moment, to tell afterwards which ones a route
// placed or replaced (a file renamed over another is a new file).
class DataFileSnapshot
{
public:
    explicit DataFileSnapshot(const QString& folder);
    // The ".json" files of the folder now that were not there, or not the same file, before.
    QStringList placedSince() const;

private:
    struct Seen
    {
        qint64 size = 0;
        qint64 modified = 0;
        quint64 inode = 0;
        bool operator==(const Seen&) const = default;
    };
    static QHash<QString, Seen> take(const QString& folder);
    QString m_folder;
    QHash<QString, Seen> m_files;
};

} // namespace shared
