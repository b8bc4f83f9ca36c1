#pragma once

#include <QStringList>
#include <QStringView>

namespace shared {

// What a received archive may put into the program folder, one rule for the three programs.
//
// Code, and what decides how code runs, arrives only through the version package
// (`versaoatu._zip`, unpacked by the updater): the programs, the conversion libraries, the
// schema file with its one-shot script, and the mapping of the received tables. A version's
// extra files (`ATUVERSAO.zip`, which Tessora extracts into the program folder) come only with
// that package and may bring its libraries, schema and mapping, but no program file: the
// programs are replaced by the updater alone, which keeps a copy to fall back on. Every other
// archive that writes into the program folder (the support files `filesauxatu._zip` and
// `filesaux._zip`, the promotional page of receber\PEDIDO, the styles, icons and logo) brings
// only plain files. Nothing received replaces the installation's settings, its database, a lock
// of a running program, or the updater's copy of Tessora's program file.
//
// The updater itself travels as the named copies `Sorvanel._zip` and `IMG\promo\Sorvanel.exe`,
// which only the start's replacement step installs; they are not program-folder names here.

// What a name in the program folder is (letter case ignored). A name with folders is judged by
// its first component (a folder such as the database's) and by its file name (a library in a
// sub-folder is still loaded: the toolkit looks for plug-ins below the program's folder).
enum class ProgramFolderFile {
    Program,    // tessora, vandrel, sorvanel, tessora-sheetreader
    Backup,     // _tessora: the updater's copy of Tessora's program file
    Library,    // *.so, *.so.N, *.dll
    VersionExtras, // ATUVERSAO.zip
    Settings,   // settings.conf, tessora.ini, qt.conf
    Schema,     // db.XML, ALTER.CFG
    Mapping,    // CONF.json
    Database,   // the DB folder, *.gdb, *.fdb
    Lock,       // APPLICATION.LOC, *.lock
    Plain,      // anything else
};

enum class ReceivedArchive {
    VersionPackage,
    VersionExtras,
    Other,
};

ProgramFolderFile programFolderFile(const QStringList& components);
inline ProgramFolderFile programFolderFile(QStringView name)
{
    return programFolderFile(QStringList{name.toString()});
}

// Whether `archive` may write the program-folder file named by `components` (relative to the
// program folder, already confined to it).
bool mayBring(ReceivedArchive archive, const QStringList& components);

} // namespace shared
