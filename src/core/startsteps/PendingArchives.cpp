/*
 * Extracts the archives of a fixed table that lie in the program folder into their target folders,
 * then deletes them. extractAll walks the table in order and, for logo archives, first clears the
 * target's files before calling ExtractZipFile. ExtractZipFile looks up the archive's kind through
 * kindOf, so that shared::refusal judges each entry by its path below the program folder. It hands
 * the entries it skipped to noteSkipped, which logs each one and writes them to Diagnostico.txt
 * through StartFiles::note. When extraction fails, the archive is kept.
 */
#include "core/startsteps/PendingArchives.h"

#include "core/startsteps/StartFiles.h"

#include "platform/os/Paths.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/QuotedPart.h"
#include "platform/zip/ZipArchive.h"
#include "shared/ReceivedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace core {

using platform::os::Paths;
using platform::os::Status;

const QList<PendingArchives::Archive>& PendingArchives::all()
{
    // Built once, on the first call. Both logo archives target IMG and both clear IMG's files
    // first, so when both are present the files that Receber\tudo\logo.zip put directly in IMG are
    // removed again before Receber\pedido\logo.zip is extracted.
    static const QList<Archive> archives{
        {QStringLiteral("Receber\\tudo\\filesauxatu._zip"), QString(), false, shared::ReceivedArchive::SupportFiles},
        {QStringLiteral("Receber\\pedido\\filesaux._zip"), QString(), false, shared::ReceivedArchive::SupportFiles},
        {QStringLiteral("Estilo.zip"), QStringLiteral("TEMPLATES\\CSS"), false, shared::ReceivedArchive::Other},
        {QStringLiteral("ICONS.zip"), QStringLiteral("Icons"), false, shared::ReceivedArchive::Other},
        {QStringLiteral("ATUVERSAO.zip"), QString(), false, shared::ReceivedArchive::VersionExtras},
        {QStringLiteral("Receber\\tudo\\logo.zip"), QStringLiteral("IMG"), true, shared::ReceivedArchive::Other},
        {QStringLiteral("Receber\\pedido\\logo.zip"), QStringLiteral("IMG"), true, shared::ReceivedArchive::Other},
    };
    return archives;
}

namespace {

// Splits on either separator and drops empty parts, so "Receber\tudo\x._zip",
// "Receber/tudo//x._zip" and "/Receber/tudo/x._zip" all give the same three components.
QStringList components(const QString& relative)
{
    return QString(relative).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// Compares the normalized components without regard to case, so "receber/TUDO/logo.zip" matches
// "Receber\tudo\logo.zip". A ".." part is compared as written, not resolved.
bool samePath(const QString& a, const QString& b)
{
    return components(a).join(u'/').compare(components(b).join(u'/'), Qt::CaseInsensitive) == 0;
}

// At most this many skipped entries of one archive are noted one by one: an archive of a
// million refused names costs support's file a few lines.
constexpr qsizetype NotedOneByOne = 50;

// Every skipped entry is logged, but Diagnostico gets at most NotedOneByOne lines plus one count
// line: 120 skipped entries give 50 lines and "mais 70 arquivo(s)".
void noteSkipped(const QString& archive, const QList<platform::zip::SkippedEntry>& skipped)
{
    if (skipped.isEmpty())
        return;
    QStringList lines;
    for (const platform::zip::SkippedEntry& entry : skipped) {
        qWarning("Tessora: %s: entry %s skipped: %s", qPrintable(archive), qPrintable(platform::os::quotedPart(entry.name)),
                 qPrintable(entry.reason));
        if (lines.size() < NotedOneByOne)
            lines << QStringLiteral("%1: arquivo \"%2\" não extraído: %3").arg(archive, platform::os::quotedPart(entry.name), entry.reason);
    }
    if (skipped.size() > NotedOneByOne)
        lines << QStringLiteral("%1: mais %2 arquivo(s) não extraído(s)").arg(archive).arg(skipped.size() - NotedOneByOne);
    // A failure to write the notes is only logged and does not change the extraction's result.
    if (const platform::os::Status noted = StartFiles::note(lines); !noted)
        qWarning("Tessora: %s", qPrintable(noted.error()));
}

} // namespace

shared::ReceivedArchive PendingArchives::kindOf(const QString& archive)
{
    for (const Archive& pending : all())
        if (samePath(pending.archive, archive))
            return pending.kind;
    // IMG\PROMO\promo.zip is not in the table, so extractAll never reaches it, but kindOf still
    // gives it the promotional kind.
    if (samePath(archive, QStringLiteral("IMG\\PROMO\\promo.zip")))
        return shared::ReceivedArchive::PromotionalPage;
    return shared::ReceivedArchive::Other;
}

Status PendingArchives::ExtractZipFile(const QString& archive, const QString& target)
{
    // A missing archive counts as success, so the call can be made for any archive whether it is
    // present or not.
    if (!Paths::exists(archive))
        return {};
    const QString archivePath = Paths::resolve(archive);
    // An empty target means the program folder itself.
    const QString targetPath = target.isEmpty() ? platform::os::ProgramFolder::path() : Paths::resolve(target);
    // Each entry is judged where it lands in the program folder.
    const shared::ReceivedArchive kind = kindOf(archive);
    // The target's components are put before each entry's components, so refusal sees the landing
    // path: with target "TEMPLATES\CSS", the entry "a/b.css" is judged as TEMPLATES/CSS/a/b.css.
    const QStringList below = components(target);
    const auto refusal = [&below, kind](const QStringList& entry) { return shared::refusal(kind, below + entry); };
    const auto report = platform::zip::extractZip(archivePath, targetPath, platform::zip::FolderNames::Keep, refusal);
    // Returns before the deletion below, so an archive that failed stays for the next start.
    if (!report)
        return Status::failure(QStringLiteral("Erro descompactando %1:\r%2").arg(archive, report.error()));
    noteSkipped(archive, report->skipped);
    // The check uses the file name only and matches case exactly: any archive named promo.zip is
    // kept, whatever its folder. Skipped entries do not prevent the deletion.
    if (QFileInfo(archivePath).fileName() != QLatin1String("promo.zip") && !QFile::remove(archivePath))
        return Status::failure(QStringLiteral("Não foi possível apagar %1.").arg(archive));
    return {};
}

QStringList PendingArchives::extractAll()
{
    QStringList failures;
    for (const Archive& pending : all()) {
        if (!Paths::exists(pending.archive))
            continue;
        // Runs only when the archive exists. It removes only the files directly in the target,
        // hidden ones included; subfolders stay, and a file that cannot be removed is ignored.
        if (pending.replacesLogo && Paths::isFolder(pending.target)) {
            const QString folder = Paths::resolve(pending.target);
            for (const QString& name : Paths::list(pending.target, u"*", {.files = true, .folders = false, .hidden = true}))
                QFile::remove(QDir(folder).filePath(name));
        }
        // A failure is collected and the loop goes on with the next archive.
        if (const Status extracted = ExtractZipFile(pending.archive, pending.target); !extracted)
            failures << extracted.error();
    }
    return failures;
}

} // namespace core
