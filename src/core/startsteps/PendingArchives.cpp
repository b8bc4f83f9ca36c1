#include "core/startsteps/PendingArchives.h"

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
    static const QList<Archive> archives{
        {QStringLiteral("Receber\\tudo\\filesauxatu._zip"), QString(), false},
        {QStringLiteral("Receber\\pedido\\filesaux._zip"), QString(), false},
        {QStringLiteral("Estilo.zip"), QStringLiteral("TEMPLATES\\CSS"), false},
        {QStringLiteral("ICONS.zip"), QStringLiteral("Icons"), false},
        {QStringLiteral("ATUVERSAO.zip"), QString(), false},
        {QStringLiteral("Receber\\tudo\\logo.zip"), QStringLiteral("IMG"), true},
        {QStringLiteral("Receber\\pedido\\logo.zip"), QStringLiteral("IMG"), true},
    };
    return archives;
}

Status PendingArchives::ExtractZipFile(const QString& archive, const QString& target)
{
    if (!Paths::exists(archive))
        return {};
    const QString archivePath = Paths::resolve(archive);
    const QString targetPath = target.isEmpty() ? platform::os::ProgramFolder::path() : Paths::resolve(target);
    // A version's extra files may bring its libraries, schema and mapping; every other archive
    // brings plain files only.
    const shared::ReceivedArchive kind = QFileInfo(archivePath).fileName().compare(QLatin1String("ATUVERSAO.zip"), Qt::CaseInsensitive) == 0
                                             ? shared::ReceivedArchive::VersionExtras
                                             : shared::ReceivedArchive::Other;
    const QStringList below = QString(target).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const auto refused = [&below, kind](const QStringList& components) { return !shared::mayBring(kind, below + components); };
    const auto report = platform::zip::extractZip(archivePath, targetPath, platform::zip::FolderNames::Keep, refused);
    if (!report)
        return Status::failure(QStringLiteral("Erro descompactando %1:\r%2").arg(archive, report.error()));
    for (const platform::zip::SkippedEntry& skipped : report->skipped)
        qWarning("Tessora: %s: entry %s skipped: %s", qPrintable(archive), qPrintable(platform::os::quotedPart(skipped.name)),
                 qPrintable(skipped.reason));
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
        if (pending.replacesLogo && Paths::isFolder(pending.target)) {
            const QString folder = Paths::resolve(pending.target);
            for (const QString& name : Paths::list(pending.target, u"*", {.files = true, .folders = false, .hidden = true}))
                QFile::remove(QDir(folder).filePath(name));
        }
        if (const Status extracted = ExtractZipFile(pending.archive, pending.target); !extracted)
            failures << extracted.error();
    }
    return failures;
}

} // namespace core
