#pragma once

#include "platform/os/Result.h"

#include <QStringList>
#include <QStringView>

namespace core {

// The file steps of the main window's creation that come before the database: the
// communication client's compatibility file, the pending archives, the crash marker and the
// program's own folders. Each step goes on after a failure of the one before; the failures
// come back in order, to be shown.
class StartFiles
{
public:
    static constexpr QStringView Diagnostico = u"Diagnostico.txt";
    static constexpr QStringView SchemaSection = u"[ESQUEMA]";

    static QStringList prepare();

    // Diagnostico.txt, read by the communication client for its package mode, when missing.
    static QStringList writeDiagnostico();
    // Adds lines for support to Diagnostico.txt, each after the date and time, with control
    // characters shown as their codes. The package mode stays where the communication client
    // reads it (the first "ZIP" of the file): a file without one gets the lines written when it
    // is missing first. The newest MaxNotes notes are kept.
    static platform::os::Status note(const QStringList& lines);
    static constexpr qsizetype MaxNotes = 500;
    static QStringList makeFolders();

    // Where support looks: the notes of the last schema upgrade (statements of db.XML passed
    // over) in the section "[ESQUEMA]" of Diagnostico.txt, after what the file holds; the section
    // is replaced at each start and goes when there is nothing to note. The communication client
    // reads its package mode from the file's first "ZIP": a note never carries those letters.
    // The failure to show, when the file cannot be written.
    static QStringList writeSchemaNotes(const QStringList& notes);
};

} // namespace core
