#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace shared {

// What a received archive may put into the program folder, one rule for the three programs. An
// entry is judged by where it lands: its path below the program folder, with every folder.
//
// Code, and what decides how code runs, arrives only through the version package
// (`versaoatu._zip`, unpacked by the updater): the programs, the conversion libraries, the
// schema file with its one-shot script, and the mapping of the received tables. A version's
// extra files (`ATUVERSAO.zip`, which Tessora extracts into the program folder) and the support
// files (`filesauxatu._zip` and `filesaux._zip`, extracted the same way) may bring libraries,
// schema and mapping, but no program file: the programs are replaced by the updater alone, which
// keeps a copy to fall back on. Every other archive that writes into the program folder (the
// styles, icons, logo and the promotional page) brings only plain files. Nothing received
// replaces the installation's settings, its database, a lock of a running program, or the
// updater's copy of Tessora's program file.
//
// The exchange's folders below `receber` are filled by the communication client and the updater
// (a version package may bring a load); no archive extracted into the program folder writes
// there. A new updater waits in three places (ProgramFiles::UpdaterCopies), which the start
// puts in place of the updater and runs: the two below `receber` are filled by the exchange,
// `IMG\promo\Sorvanel.exe` by the promotional page's archive (`promo.zip`, unpacked into
// IMG\PROMO) alone; so no other archive brings a promotional archive either.

// What a name in the program folder is (letter case ignored). A name with folders is judged by
// where it lands (an updater's waiting place, a folder such as the database's or the exchange's)
// and by its file name (a library in a sub-folder is still loaded: the toolkit looks for plug-ins
// below the program's folder).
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
    Exchange,   // the receber folder and everything below it
    UpdaterCopy, // a place where a new updater waits for the start
    PromotionalArchive, // promo.zip in the program folder or in IMG\PROMO
    Plain,      // anything else
};

enum class ReceivedArchive {
    VersionPackage,  // versaoatu._zip, unpacked by the updater
    VersionExtras,   // ATUVERSAO.zip
    SupportFiles,    // filesauxatu._zip, filesaux._zip
    PromotionalPage, // IMG\PROMO\promo.zip, extracted into IMG\PROMO
    Other,
};

ProgramFolderFile programFolderFile(const QStringList& components);
inline ProgramFolderFile programFolderFile(QStringView name)
{
    return programFolderFile(QStringList{name.toString()});
}

// Why `archive` may not write the program-folder file named by `components` (relative to the
// program folder, already confined to it), for the log; empty when it may.
QString refusal(ReceivedArchive archive, const QStringList& components);

// Whether `archive` may write the program-folder file named by `components`.
inline bool mayBring(ReceivedArchive archive, const QStringList& components)
{
    return refusal(archive, components).isEmpty();
}

} // namespace shared
