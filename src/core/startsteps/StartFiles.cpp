/*
 * Prepares the program folder at start and keeps Diagnostico, the support file. prepare runs its
 * steps in order: it writes Diagnostico if absent, extracts the pending archives, makes the
 * program folder current, arms the crash marker and makes the folders. Each failure is added to
 * the returned list and does not stop the later steps. note appends dated lines and keeps at most
 * MaxNotes of them, and writeSchemaNotes rewrites the schema section while keeping any dated notes
 * inside it.
 */
#include "core/startsteps/StartFiles.h"

#include "core/startsteps/CrashMarker.h"
#include "core/startsteps/PendingArchives.h"
#include "core/routines/WorkingFolders.h"
#include "platform/os/Clock.h"
#include "platform/os/Formats.h"
#include "platform/os/LineFile.h"
#include "platform/os/Paths.h"
#include "platform/os/ProgramFolder.h"

#include <QDir>
#include <QRegularExpression>

namespace core {

using platform::os::Paths;

namespace {

const QStringList& diagnosticoLines()
{
    // The compatibility section that a new Diagnostico starts with; note puts it back at the front
    // when no "ZIP" is found.
    static const QStringList lines{QStringLiteral("[COMPATIBILIDADE]"), QStringLiteral("ZIP=1")};
    return lines;
}

// A control character (a line break, an escape, a right-to-left override) as its code.
QString visible(const QString& text)
{
    QString shown;
    for (const QChar c : text) {
        // Format characters count as well: a line feed becomes <0A>, an escape <1B>, and a
        // right-to-left override <202E>. The width of 2 is only a minimum.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            shown += QStringLiteral("<%1>").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            shown += c;
    }
    return shown;
}

// A note of StartFiles::note: its date and time, then the text.
bool isDatedNote(const QString& line)
{
    // Only lines that begin with this date-and-time shape and a space count as notes. Section
    // headers and other lines are never trimmed by note.
    static const QRegularExpression noted(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d "));
    return noted.match(line).hasMatch();
}

} // namespace

QStringList StartFiles::writeDiagnostico()
{
    // An existing Diagnostico is left as it is, even when it lacks the compatibility lines.
    if (Paths::exists(Diagnostico))
        return {};
    const auto written = platform::os::LineFile::write(Paths::resolve(Diagnostico), diagnosticoLines());
    return written ? QStringList() : QStringList{written.error()};
}

platform::os::Status StartFiles::note(const QStringList& lines)
{
    QStringList text;
    if (Paths::exists(Diagnostico)) {
        const auto read = platform::os::LineFile::read(Paths::resolve(Diagnostico));
        // A read failure returns without writing, so an unreadable file is never replaced by the
        // new lines alone.
        if (!read)
            return platform::os::Status::failure(read.error());
        text = *read;
    }
    // Any line containing "ZIP" passes this check. writeSchemaNotes writes "zip" in lowercase in
    // its notes, so those lines never pass it.
    if (!text.join(u'\n').contains(QLatin1String("ZIP")))
        text = diagnosticoLines() + text;
    // All lines of one call share one time stamp.
    const QString stamp = platform::os::Formats::dateTime(platform::os::Clock::now());
    for (const QString& line : lines)
        text << stamp + u' ' + visible(line);
    // The oldest notes go first.
    qsizetype notes = 0;
    for (const QString& line : text)
        notes += isDatedNote(line);
    // Walks from the top and removes dated lines until MaxNotes remain, stepping over undated
    // ones. With three dated lines too many, the three oldest go.
    for (qsizetype i = 0; i < text.size() && notes > MaxNotes;) {
        if (isDatedNote(text.at(i))) {
            text.removeAt(i);
            --notes;
        } else {
            ++i;
        }
    }
    return platform::os::LineFile::write(Paths::resolve(Diagnostico), text);
}

QStringList StartFiles::writeSchemaNotes(const QStringList& notes)
{
    const QString path = Paths::resolve(Diagnostico);
    QStringList lines;
    if (Paths::exists(Diagnostico)) {
        auto read = platform::os::LineFile::read(path);
        if (!read)
            return {read.error()};
        lines = std::move(read).value();
    }
    QStringList kept;
    bool inSection = false;
    for (const QString& line : std::as_const(lines)) {
        // A line starting with "[" opens a section. Only the lines of SchemaSection are dropped,
        // except dated notes, which stay where they stand.
        if (line.startsWith(u'['))
            inSection = line.trimmed() == SchemaSection;
        // The dated notes of what a received archive could not place stay, wherever they stand.
        if (!inSection || isDatedNote(line))
            kept << line;
    }
    // Trailing blank lines are removed so that the new section follows directly.
    while (!kept.isEmpty() && kept.last().trimmed().isEmpty())
        kept.removeLast();
    if (!notes.isEmpty()) {
        kept << SchemaSection.toString();
        for (const QString& note : notes)
            kept << QString(note).replace(QStringLiteral("ZIP"), QStringLiteral("zip"));
    }
    // Nothing is written when nothing changed, for example with no notes and no earlier schema
    // section.
    if (kept == lines)
        return {};
    const auto written = platform::os::LineFile::write(path, kept);
    return written ? QStringList() : QStringList{written.error()};
}

QStringList StartFiles::makeFolders()
{
    QStringList failures;
    // Each folder is tried even after an earlier one failed.
    for (const QStringView folder : {u"DB", u"IMG", u"TEMPLATES"}) {
        if (const auto made = Paths::makeFolder(folder); !made)
            failures << made.error();
    }
    // The exchange's folders: the order manager writes its order file into `enviar` before
    // the communication client has ever run.
    return failures << MakeWorkingFolders();
}

QStringList StartFiles::prepare()
{
    QStringList failures = writeDiagnostico();
    // An archive that failed is kept, and the start goes on with the next steps.
    failures << PendingArchives::extractAll();
    // Relative paths of the libraries and of the icons' fallback are taken from here.
    QDir::setCurrent(platform::os::ProgramFolder::path());
    if (const auto armed = CrashMarker::arm(); !armed)
        failures << armed.error();
    failures << makeFolders();
    return failures;
}

} // namespace core
