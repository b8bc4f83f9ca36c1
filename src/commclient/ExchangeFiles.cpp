/*
 * Moves files between the program folder and its enviar and receber folders around an exchange.
 * Before the exchange, BuildPackageUploads or BuildZipUploads packs waiting orders into
 * enviar\PEDIDO.ZIP and the version files into enviar\versao.ZIP. Afterwards, UnpackOnClose
 * expands the known file packages when the package mode is above 0, then ExtractReceivedZips
 * unpacks the remaining archives. ExtractReceivedZips installs a received promotional page through
 * InstallPromoPage, while RemoveOldPromoPage clears the previous page's images. Names are matched
 * without regard to letter case through Paths::findEntry. isBareName and isProtectedName decide
 * which received names may land in the program folder.
 */
#include "commclient/ExchangeFiles.h"

#include "platform/os/Clock.h"
#include "platform/os/ReplacingFile.h"
#include "platform/os/Paths.h"
#include "platform/os/Pause.h"
#include "platform/os/QuotedPart.h"
#include "platform/os/StepHold.h"
#include "platform/zip/ZipArchive.h"
#include "shared/FilePackage.h"
#include "shared/FilePackageReader.h"
#include "shared/LoadMark.h"
#include "shared/LoadPackage.h"
#include "shared/PackageFolderSink.h"
#include "shared/ReceivedFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace commclient {

using platform::os::Paths;
using platform::os::Status;
using platform::os::pause;

namespace {

const QStringList& knownPackages()
{
    // The packages ExpandReceivedPackages looks for, in this order. carga.zip is the one that
    // clears the old load files before moving in.
    static const QStringList names = {QStringLiteral("paramusu.zip"), QStringLiteral("DiretivasTessora.zip"),
                                      QStringLiteral("carga.zip"), QStringLiteral("retorno.zip"),
                                      QStringLiteral("versaoatu.zip")};
    return names;
}

const QStringList& versionFiles()
{
    // Copied from the program folder toward enviar, then packed as the upload's version
    // information.
    static const QStringList names = {QStringLiteral("versaodisc.ini"), QStringLiteral("versaotessora.ini"),
                                      QStringLiteral("ControleVersao.ini")};
    return names;
}

bool holdsZip(QStringView folder)
{
    return !Paths::list(folder, u"*.zip").isEmpty();
}

// The path of name in folder as it exists (letter case ignored), or empty.
QString existing(QStringView folder, const QString& name)
{
    const QString dir = Paths::resolve(folder);
    const QString found = Paths::findEntry(dir, name);
    // findEntry gives the name as it is on disk, so "PED.OK" is found when asked for "ped.ok".
    return found.isEmpty() ? QString() : dir + QLatin1Char('/') + found;
}

// Replaces dest (or the file of that name in another letter case) with a copy of source.
bool copyReplacing(const QString& source, const QString& destFolder, const QString& name)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QString dir = Paths::resolve(destFolder);
    const QString found = Paths::findEntry(dir, name);
    // Writing to the name found keeps its letter case, so "Paramusu.ini" is replaced instead of a
    // second "paramusu.ini" appearing beside it. The source is read whole into memory.
    return bool(platform::os::ReplacingFile::writeWhole(dir + QLatin1Char('/') + (found.isEmpty() ? name : found), in.readAll()));
}

bool moveReplacing(const QString& source, const QString& dir, const QString& name)
{
    const QString found = Paths::findEntry(dir, name);
    const QString target = dir + QLatin1Char('/') + (found.isEmpty() ? name : found);
    // rename(2) replaces an existing target in one step. It works only within one file system,
    // which holds for extractGuarded because its staging folder lies inside dir.
    return ::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0;
}

// A package goes into its folder whole or not at all: its entries land beside the folder first
// and move in once the whole package read cleanly. carga.zip first clears the old load files.
// False when the package is damaged (nothing of it was placed).
bool expandPackage(const QString& packagePath, const QString& folder, bool isLoad)
{
    shared::LoadPackageSteps steps;
    if (isLoad)
        steps.beforeMovingIn = ClearOldLoadFiles;
    // The route around the unpacking marks what it placed in receber\tudo.
    steps.writeMark = false;
    try {
        shared::UnpackLoadPackage(packagePath, folder, steps);
    } catch (const shared::FilePackageError& e) {
        qWarning("Vandrel: %s not unpacked, nothing of it was placed: %s", qPrintable(packagePath), qPrintable(e.message()));
        return false;
    }
    return true;
}

// Extracts an archive into a folder where received files must never replace certain ones: the
// entries land beside it first, and only those with names allowed there move in.
Status extractGuarded(const QString& archive, const QString& targetFolder)
{
    // The staging folder lies inside the target, so each move below is a rename on one file
    // system. QTemporaryDir deletes the folder, with any refused entries, when it goes out of
    // scope.
    QTemporaryDir staging(targetFolder + QStringLiteral("/.zip-XXXXXX"));
    if (!staging.isValid())
        return Status::failure(QStringLiteral("pasta temporária não criada em %1").arg(targetFolder));
    const auto report = platform::zip::extractZip(archive, staging.path(), platform::zip::FolderNames::Drop);
    if (!report)
        return Status::failure(report.error());
    // Hidden files are listed too, so a dotted name is refused and logged rather than passed over
    // unnoticed.
    for (const QString& name : QDir(staging.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (isProtectedName(name) || !isBareName(name)) {
            qWarning("Vandrel: %s of %s not extracted: it may not be replaced", qPrintable(platform::os::quotedPart(name)), qPrintable(archive));
            continue;
        }
        // A failed move stops the loop, and entries already moved stay in the target.
        if (!moveReplacing(staging.path() + QLatin1Char('/') + name, targetFolder, name))
            return Status::failure(QStringLiteral("%1 não gravado em %2").arg(name, targetFolder));
    }
    return {};
}

Status extractAndDelete(const QString& archive, QStringView target)
{
    const auto folder = Paths::makeFolder(target);
    if (!folder)
        return Status::failure(folder.error());
    const auto report = platform::zip::extractZip(archive, *folder, platform::zip::FolderNames::Drop);
    if (!report)
        return Status::failure(report.error());
    for (const auto& skipped : report->skipped)
        qWarning("Vandrel: %s of %s not extracted: %s", qPrintable(platform::os::quotedPart(skipped.name)), qPrintable(archive), qPrintable(skipped.reason));
    platform::os::StepHold::at(QStringLiteral("unpack: extracted ") + QFileInfo(archive).fileName());
    // The archive is removed only after a successful extraction, and StepHold lets a test stop
    // between the two steps.
    if (!QFile::remove(archive))
        return Status::failure(QStringLiteral("Não foi possível apagar %1").arg(archive));
    return {};
}

} // namespace

bool isBareName(const QString& name)
{
    // Beyond the shared rule: nothing hidden, and no longer than a file system takes.
    return Paths::isBareName(name) && name.size() <= 255 && !name.startsWith(u'.');
}

bool isProtectedName(const QString& name)
{
    // The promotional page's own files, where the program folder is the page's folder.
    static const QStringList pageFiles = {QStringLiteral("INDICE.HTM"), QStringLiteral("OLD_INDICE.HTM")};
    for (const QString& n : pageFiles) {
        // The comparison ignores case, so "indice.htm" is protected too. Any other name is
        // protected when shared::mayBring refuses it for an archive of kind Other.
        if (name.compare(n, Qt::CaseInsensitive) == 0)
            return true;
    }
    return !shared::mayBring(shared::ReceivedArchive::Other, {name});
}

Status BuildPackageUploads()
{
    const QString enviar = Paths::resolve(u"enviar");
    const QString marker = existing(u"enviar", QStringLiteral("ped.ok"));
    // ped.ok is written at start when TESSPED.PED exists, and marks orders not yet packed.
    if (!marker.isEmpty()) {
        if (!existing(u"enviar", QStringLiteral("PEDIDO.ZIP")).isEmpty()) {
            // The orders of an exchange that failed are still waiting to go; these wait for the next.
            qWarning("Vandrel: an unsent PEDIDO.ZIP waits; the new orders stay for the next exchange");
        } else {
            // Everything in enviar except archives and the marker goes into PEDIDO.ZIP.
            const Status packed = shared::CompressFiles(enviar, enviar + QStringLiteral("/PEDIDO.ZIP"), QStringLiteral("*.*"),
                                                        true, {QStringLiteral("*.zip"), QStringLiteral("ped.ok")});
            if (!packed)
                return packed;
            // The marker is removed only after packing succeeded, so the next exchange tries a
            // failed packing again.
            QFile::remove(marker);
        }
    }
    for (const QString& name : versionFiles()) {
        const QString source = existing(u"", name);
        // A version file missing from the program folder is skipped. One that cannot be copied
        // stops the build.
        if (!source.isEmpty() && !copyReplacing(source, QStringLiteral("enviar"), name))
            return Status::failure(QStringLiteral("%1 não copiado para enviar").arg(name));
    }
    // Built from every *.ini then in enviar, including the version files just copied.
    return shared::CompressFiles(enviar, enviar + QStringLiteral("/versao.ZIP"), QStringLiteral("*.ini"), true);
}

Status BuildZipUploads()
{
    const QString enviar = Paths::resolve(u"enviar");
    QStringList orders;
    // ZIP mode packs only these two order files, found in any letter case.
    for (const QString& name : {QStringLiteral("PEDIDO.XML"), QStringLiteral("TESSPED.PED")}) {
        if (const QString path = existing(u"enviar", name); !path.isEmpty())
            orders << path;
    }
    if (!orders.isEmpty()) {
        if (!existing(u"enviar", QStringLiteral("PEDIDO.ZIP")).isEmpty()) {
            qWarning("Vandrel: an unsent PEDIDO.ZIP waits; the new orders stay for the next exchange");
        } else {
            if (Status added = platform::zip::addToZip(enviar + QStringLiteral("/PEDIDO.ZIP"), orders); !added)
                return added;
            // The order files are removed only once they are in PEDIDO.ZIP.
            for (const QString& path : orders)
                QFile::remove(path);
        }
    }
    QStringList versions;
    for (const QString& name : versionFiles()) {
        if (const QString path = existing(u"", name); !path.isEmpty())
            versions << path;
    }
    // The previous versao.ZIP is removed first, so with no version file present enviar is left
    // without one.
    if (const QString old = existing(u"enviar", QStringLiteral("versao.ZIP")); !old.isEmpty())
        QFile::remove(old);
    if (versions.isEmpty())
        return {};
    // Here the version files are added straight from the program folder rather than copied into
    // enviar first.
    return platform::zip::addToZip(enviar + QStringLiteral("/versao.ZIP"), versions);
}

void ClearOldLoadFiles()
{
    const QString folder = Paths::resolve(u"Receber\\Tudo");
    for (const QString& name : Paths::list(folder, u"*")) {
        // Suffixes match in any letter case: "CLIENTES.XML" goes, "paramusu.ini" stays.
        // expandPackage calls this before a carga.zip moves in.
        if (name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) || name.endsWith(QLatin1String(".XMOLD"), Qt::CaseInsensitive)
            || name.endsWith(QLatin1String("._json"), Qt::CaseInsensitive))
            QFile::remove(folder + QLatin1Char('/') + name);
    }
}

QStringList ExpandReceivedPackages()
{
    QStringList damaged;
    QList<QStringView> folders;
    if (holdsZip(u"Receber\\Tudo"))
        folders << u"Receber\\Tudo";
    if (holdsZip(u"Receber\\Pedido"))
        folders << u"Receber\\Pedido";
    // A folder without any .zip is skipped whole.
    for (const QStringView folder : folders) {
        const QString dir = Paths::resolve(folder);
        for (const QString& name : knownPackages()) {
            const QString package = existing(folder, name);
            if (package.isEmpty())
                continue;
            // A package that cannot be opened for reading is left in place for a later run.
            if (QFile probe(package); !probe.open(QIODevice::ReadOnly))
                continue;
            // A damaged package is still deleted below, and only its name is reported.
            if (!expandPackage(package, dir, name == QLatin1String("carga.zip")))
                damaged << name;
            QFile::remove(package);
        }
    }
    // Runs after the expansion, so a paramusu.ini just brought by paramusu.zip is the one copied
    // to Receber\pedido.
    if (const QString paramUsu = existing(u"Receber\\tudo", QStringLiteral("paramusu.ini")); !paramUsu.isEmpty())
        copyReplacing(paramUsu, QStringLiteral("Receber\\pedido"), QStringLiteral("paramusu.ini"));
    return damaged;
}

Status ExtractReceivedZips()
{
    // The order matters. promoatu.zip, promo.zip and logo.zip are extracted and deleted before the
    // loops over every *.ZIP, so those loops never unpack them again. The first failure returns at
    // once, and later archives wait for the next run.
    pause(500);
    if (const QString a = existing(u"receber\\tudo", QStringLiteral("promoatu.zip")); !a.isEmpty()) {
        if (Status s = extractAndDelete(a, u"receber\\tudo"); !s)
            return s;
    }
    if (const QString a = existing(u"receber\\tudo", QStringLiteral("promo.zip")); !a.isEmpty()) {
        // A promo.zip from receber\tudo is unpacked into receber\tmp_promo, which InstallPromoPage
        // then installs from and empties.
        const auto tmp = Paths::makeFolder(u"receber\\tmp_promo");
        if (!tmp)
            return Status::failure(tmp.error());
        pause(500);
        const auto report = platform::zip::extractZip(a, *tmp, platform::zip::FolderNames::Drop);
        if (!report)
            return Status::failure(report.error());
        InstallPromoPage(promoFolder(), *tmp);
        if (!QFile::remove(a))
            return Status::failure(QStringLiteral("Não foi possível apagar %1").arg(a));
    }
    if (const QString a = existing(u"receber\\PEDIDO", QStringLiteral("promo.zip")); !a.isEmpty()) {
        const QString program = Paths::resolve(u"");
        // A promo.zip from receber\PEDIDO is copied into the program folder and unpacked there
        // through extractGuarded, which keeps protected and non-bare names out.
        copyReplacing(a, QString(), QStringLiteral("promo.zip"));
        if (Status s = extractGuarded(a, program); !s)
            return s;
        if (!QFile::remove(a))
            return Status::failure(QStringLiteral("Não foi possível apagar %1").arg(a));
    }
    for (const QStringView folder : {u"receber\\tudo", u"receber\\PEDIDO"}) {
        if (const QString a = existing(folder, QStringLiteral("logo.zip")); !a.isEmpty()) {
            // Every IMG\logo* file is removed before the new logo is extracted into IMG.
            for (const QString& old : Paths::listPaths(u"IMG\\logo*"))
                QFile::remove(old);
            if (Status s = extractAndDelete(a, u"IMG"); !s)
                return s;
        }
    }
    for (const QString& a : Paths::listPaths(u"receber\\tudo\\*.ZIP")) {
        if (Status s = extractAndDelete(a, u"receber\\tudo"); !s)
            return s;
    }
    pause(300);
    pause(300);
    // The PEDIDO archives are listed once, before the loop, and extraction works on that list.
    const QStringList pedido = Paths::listPaths(u"receber\\PEDIDO\\*.ZIP");
    pause(300);
    for (const QString& a : pedido) {
        if (Status s = extractAndDelete(a, u"receber\\PEDIDO"); !s)
            return s;
    }
    return {};
}

QString UnpackOnClose(int packageMode)
{
    const QString folder = promoFolder();
    const bool anyZip = holdsZip(u"Receber\\Tudo") || holdsZip(u"Receber\\Pedido");
    // Runs on every close, even when nothing was received.
    RemoveOldPromoPage(folder);
    if (!anyZip)
        return {};
    // Every archive of receber\tudo but the page and the logo lands in receber\tudo: from the first
    // one on the load's mark says "in progress", and once all are in it names the data files they
    // placed. An unpacking cut half-way leaves the set refused.
    const QString tudo = Paths::resolve(u"Receber\\Tudo");
    shared::LoadPlacing placing(tudo, QStringLiteral("Vandrel: arquivos recebidos"));
    // Taken before anything lands, so placedSince can name the data files this unpacking placed.
    const shared::DataFileSnapshot before(tudo);
    // The mark is begun once, on the first archive that is neither promo.zip nor logo.zip. A
    // failure to begin is only logged, and the unpacking goes on.
    for (const QString& name : Paths::list(tudo, u"*.zip"))
        if (name.compare(QLatin1String("promo.zip"), Qt::CaseInsensitive) != 0 && name.compare(QLatin1String("logo.zip"), Qt::CaseInsensitive) != 0) {
            if (Status begun = placing.begin(); !begun)
                qWarning("Vandrel: %s", qPrintable(begun.error()));
            break;
        }
    QStringList messages;
    // With package mode 0 the file packages are not expanded here and are left to
    // ExtractReceivedZips.
    if (packageMode > 0) {
        for (const QString& damaged : ExpandReceivedPackages())
            messages << (damaged == QLatin1String("carga.zip")
                             ? QStringLiteral("O pacote %1 recebido está danificado e foi descartado; a carga anterior foi mantida.").arg(damaged)
                             : QStringLiteral("O pacote %1 recebido está danificado e foi descartado.").arg(damaged));
    }
    platform::os::StepHold::at(u"unpack: packages expanded");
    if (Status extracted = ExtractReceivedZips(); !extracted) {
        // Part of an archive may be in: the mark stays "in progress".
        messages << QStringLiteral("Erro descompactando;\rErro: ") + extracted.error();
        return messages.join(QStringLiteral("\r\r"));
    }
    if (Status marked = placing.finish(before.placedSince()); !marked)
        qWarning("Vandrel: %s", qPrintable(marked.error()));
    // An empty text means nothing went wrong. Messages are separated by two carriage returns.
    return messages.join(QStringLiteral("\r\r"));
}

QString promoFolder()
{
    // IMG\Promo when that folder exists, otherwise the program folder itself.
    return Paths::isFolder(u"IMG\\Promo") ? Paths::resolve(u"IMG\\Promo") : Paths::resolve(u"");
}

// Each src=" found is rewritten in the page to source=", so the next search finds the following
// one and the loop ends. For <img src="a.jpg"> the name is a.jpg, and the page then reads <img
// source="a.jpg">. An unclosed quote ends the scan.
QStringList readSrcNames(QByteArray& page)
{
    QStringList names;
    for (;;) {
        const qsizetype at = page.indexOf("src=\"");
        if (at < 0)
            break;
        const qsizetype start = at + 5;
        const qsizetype end = page.indexOf('"', start);
        if (end < 0)
            break;
        const QByteArray name = page.mid(start, end - start);
        names << QString::fromLatin1(name);
        page.replace(at, 5, "source=\"");
    }
    return names;
}

void InstallPromoPage(const QString& target, const QString& source)
{
    const QString pagePath = Paths::findEntry(source, QStringLiteral("INDICE.HTM"));
    if (pagePath.isEmpty())
        return;
    QFile pageFile(source + QLatin1Char('/') + pagePath);
    if (!pageFile.open(QIODevice::ReadOnly))
        return;
    QByteArray page = pageFile.readAll();
    pageFile.close();
    const QStringList names = readSrcNames(page);
    if (names.isEmpty())
        return;
    QStringList noted;
    for (const QString& name : names) {
        // A name from the page that is not a bare file name stays as it is: nothing of it is copied.
        if (!isBareName(name) || isProtectedName(name))
            continue;
        const QString found = Paths::findEntry(source, name);
        if (found.isEmpty())
            continue;
        // The new name is fourteen digits of the current day, month, year, hour, minute and
        // second, followed by the image's own name.
        const QString stamped = platform::os::Clock::now().toString(QStringLiteral("ddMMyyyyHHmmss")) + name;
        if (!QFile::rename(source + QLatin1Char('/') + found, source + QLatin1Char('/') + stamped))
            continue;
        const QByteArray from = "source=\"" + name.toLatin1() + '"';
        // Only the first source=" entry for this name is turned back into src=" with the stamped
        // name. Names skipped above keep the source=" form the scan left.
        const qsizetype at = page.indexOf(from);
        if (at >= 0)
            page.replace(at, from.size(), "src=\"" + stamped.toLatin1() + '"');
        pause(200);
        copyReplacing(source + QLatin1Char('/') + stamped, target, stamped);
    }
    // The rewritten page is saved in the staging folder first. The installed page is replaced only
    // when that save succeeds.
    if (platform::os::ReplacingFile::writeWhole(source + QStringLiteral("/INDICE.HTM"), page)) {
        pause(200);
        const QString current = Paths::findEntry(target, QStringLiteral("INDICE.HTM"));
        if (!current.isEmpty()) {
            // The installed page becomes OLD_INDICE.HTM, which the next RemoveOldPromoPage reads
            // to find the images to delete.
            moveReplacing(target + QLatin1Char('/') + current, target, QStringLiteral("OLD_INDICE.HTM"));
            pause(200);
        }
        copyReplacing(source + QStringLiteral("/INDICE.HTM"), target, QStringLiteral("INDICE.HTM"));
        pause(200);
    }
    // Every file left in the staging folder is deleted, whether it was installed or not.
    for (const QString& name : QDir(source).entryList(QDir::Files, QDir::Name)) {
        QFile::remove(source + QLatin1Char('/') + name);
        pause(200);
    }
}

void RemoveOldPromoPage(const QString& folder)
{
    // Removes a promo.zip lying in the folder, then each image OLD_INDICE.HTM names, then
    // OLD_INDICE.HTM itself. Without OLD_INDICE.HTM, only the zip goes.
    if (const QString zip = Paths::findEntry(folder, QStringLiteral("promo.zip")); !zip.isEmpty()) {
        QFile::remove(folder + QLatin1Char('/') + zip);
        pause(200);
    }
    const QString old = Paths::findEntry(folder, QStringLiteral("OLD_INDICE.HTM"));
    if (old.isEmpty())
        return;
    QFile file(folder + QLatin1Char('/') + old);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray page = file.readAll();
    file.close();
    // The old page holds src=" entries for the stamped names InstallPromoPage gave its images.
    for (const QString& name : readSrcNames(page)) {
        pause(200);
        // Only images the page could have brought: never a path, a program or a setting.
        if (isBareName(name) && !isProtectedName(name)) {
            if (const QString found = Paths::findEntry(folder, name); !found.isEmpty())
                QFile::remove(folder + QLatin1Char('/') + found);
        }
        pause(200);
    }
    pause(200);
    QFile::remove(folder + QLatin1Char('/') + old);
    pause(200);
}

} // namespace commclient
