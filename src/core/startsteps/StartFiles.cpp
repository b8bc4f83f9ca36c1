#include "core/startsteps/StartFiles.h"

#include "core/startsteps/CrashMarker.h"
#include "core/startsteps/PendingArchives.h"
#include "core/routines/WorkingFolders.h"
#include "platform/os/LineFile.h"
#include "platform/os/Paths.h"
#include "platform/os/ProgramFolder.h"

#include <QDir>

namespace core {

using platform::os::Paths;

QStringList StartFiles::writeDiagnostico()
{
    if (Paths::exists(Diagnostico))
        return {};
    const auto written = platform::os::LineFile::write(Paths::resolve(Diagnostico),
                                                       {QStringLiteral("[COMPATIBILIDADE]"), QStringLiteral("ZIP=1")});
    return written ? QStringList() : QStringList{written.error()};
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
        if (line.startsWith(u'['))
            inSection = line.trimmed() == SchemaSection;
        if (!inSection)
            kept << line;
    }
    while (!kept.isEmpty() && kept.last().trimmed().isEmpty())
        kept.removeLast();
    if (!notes.isEmpty()) {
        kept << SchemaSection.toString();
        for (const QString& note : notes)
            kept << QString(note).replace(QStringLiteral("ZIP"), QStringLiteral("zip"));
    }
    if (kept == lines)
        return {};
    const auto written = platform::os::LineFile::write(path, kept);
    return written ? QStringList() : QStringList{written.error()};
}

QStringList StartFiles::makeFolders()
{
    QStringList failures;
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
    failures << PendingArchives::extractAll();
    // Relative paths of the libraries and of the icons' fallback are taken from here.
    QDir::setCurrent(platform::os::ProgramFolder::path());
    if (const auto armed = CrashMarker::arm(); !armed)
        failures << armed.error();
    failures << makeFolders();
    return failures;
}

} // namespace core
