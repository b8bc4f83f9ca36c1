/*
 * Moves what was received in the program folder into the page folders, in a fixed order: files
 * lying directly in IMG replace the contents of IMG\LOGO, which gets a generated indice.htm when
 * none came; a promo.zip in the program folder replaces the contents of IMG\PROMO, and then the
 * indice.htm beside it and the images it names follow it there. Finally the archive in IMG\PROMO
 * is unpacked. Every move is a copy that replaces the target, followed by deleting the source only
 * when the copy succeeded. The only state kept across calls is the caller's unpackedThisRun flag.
 */
#include "core/pages/PromoImages.h"

#include "core/startsteps/PendingArchives.h"
#include "platform/os/FileCopy.h"
#include "platform/os/ReplacingFile.h"
#include "platform/os/CodePage.h"
#include "platform/os/Paths.h"
#include "platform/os/ProgramFolder.h"
#include "shared/ReceivedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace core {

using platform::os::Paths;

namespace {

// Copies a file over another (replacing it); false when it could not.
bool copyReplacing(const QString& from, const QString& to)
{
    return platform::os::copyFileReplacing(from, to).ok();
}

// Listing filter used for every folder scan here: files only, so subfolders such as IMG\LOGO and
// IMG\PROMO never show up in the listing of IMG, and hidden files are left out.
const platform::os::ListOptions FilesOnly{.files = true, .folders = false, .hidden = false};

// A file of its own: what a link leads to is never copied in its place.
bool isPlainFile(const QString& path)
{
    // QFileInfo::isFile is also true for a link that points at a file, so the separate isSymLink
    // test is what turns links away.
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink();
}

} // namespace

// Checks run from cheapest to dearest: plain file, not one of the program folder's own files,
// listed extension, then the first bytes; the file is opened only when the earlier checks pass.
bool PromoImages::isImageFile(const QString& path)
{
    const QFileInfo info(path);
    if (!isPlainFile(path) || shared::programFolderFile(info.fileName()) != shared::ProgramFolderFile::Plain)
        return false;
    static const QStringList extensions = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                           QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("webp"),
                                           QStringLiteral("ico"), QStringLiteral("svg")};
    if (!extensions.contains(info.suffix(), Qt::CaseInsensitive))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A file shorter than 1024 bytes gives a shorter head; an svg whose "<svg" comes after the
    // first 1024 bytes is refused.
    const QByteArray head = file.read(1024);
    const auto startsWith = [&head](QByteArrayView magic) { return head.startsWith(magic); };
    // Any one signature is enough whatever the extension, so a .png holding JPEG bytes passes. The
    // RIFF case also needs the four bytes at offset 8, and the last signature is built with an
    // explicit length because it holds nul bytes that would end a plain C string.
    if (startsWith("\x89PNG\r\n\x1a\n") || startsWith("\xff\xd8\xff") || startsWith("GIF87a") || startsWith("GIF89a")
        || startsWith("BM") || (startsWith("RIFF") && head.mid(8, 4) == "WEBP") || startsWith(QByteArrayView("\0\0\1\0", 4)))
        return true;
    // A drawing: XML text whose first element is svg.
    return info.suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0 && head.contains("<svg");
}

bool PromoImages::isBareName(const QString& name)
{
    // Examples: "logo.png" passes; "img/logo.png", "C:x", "..", "   " and an empty name fail.
    return !name.trimmed().isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\') &&
           !name.contains(u':') && !name.contains(QChar(0));
}

QStringList PromoImages::imageNames(const QString& pageText)
{
    QStringList names;
    // Splits on CRLF, LF or CR alone, so pages saved with any line ending give the same lines.
    for (const QString& line : pageText.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        // Only the first lowercase src=" on each line is looked at; duplicates are kept. Example:
        // a line containing src="a.png" alt="x" yields "a.png"; a line with no closing quote
        // yields the rest of that line.
        const qsizetype at = line.indexOf(QStringLiteral("src=\""));
        if (at < 0)
            continue;
        const qsizetype start = at + 5;
        const qsizetype end = line.indexOf(u'"', start);
        const QString name = line.mid(start, end < 0 ? -1 : end - start);
        if (isBareName(name))
            names.append(name);
    }
    return names;
}

void PromoImages::PreparePromoImages(bool& unpackedThisRun)
{
    (void)Paths::makeFolder(u"IMG/PROMO");
    (void)Paths::makeFolder(u"IMG/LOGO");
    const QString img = Paths::resolve(u"IMG");
    const QString logo = Paths::resolve(u"IMG/LOGO");
    const QString promo = Paths::resolve(u"IMG/PROMO");

    // A received logo: IMG\LOGO is emptied and filled with what lies in IMG.
    const QStringList received = Paths::list(u"IMG", u"*", FilesOnly);
    if (!received.isEmpty()) {
        // IMG\LOGO, including any indice.htm, is emptied only when something new arrived in IMG;
        // with nothing received, the old logo stays.
        for (const QString& name : Paths::list(u"IMG/LOGO", u"*", FilesOnly))
            QFile::remove(QDir(logo).filePath(name));
        // A file whose copy fails stays in IMG, so the next run empties IMG\LOGO and tries again.
        for (const QString& name : received)
            if (isPlainFile(QDir(img).filePath(name)) && copyReplacing(QDir(img).filePath(name), QDir(logo).filePath(name)))
                QFile::remove(QDir(img).filePath(name));
    }
    const QStringList logoFiles = Paths::list(u"IMG/LOGO", u"*", FilesOnly);
    // The page shows the first file the listing gives, with its name escaped for HTML and encoded
    // in the program's code page.
    if (!Paths::exists(u"IMG/LOGO/indice.htm") && !logoFiles.isEmpty()) {
        const QString page = QStringLiteral("<html><body><center><img SRC=\"") + logoFiles.first().toHtmlEscaped() +
                             QStringLiteral("\"></center></body></html>\r\n");
        (void)platform::os::ReplacingFile::writeWhole(QDir(logo).filePath(QStringLiteral("indice.htm")), platform::os::CodePage::encode(page));
    }

    // A received promotional page in the program folder.
    const QString root = platform::os::ProgramFolder::path();
    if (const QString zip = Paths::findEntry(root, QStringLiteral("promo.zip")); !zip.isEmpty() && isPlainFile(QDir(root).filePath(zip))) {
        // IMG\PROMO is emptied before the archive is copied, so a failed copy leaves it empty
        // while promo.zip stays in the program folder.
        for (const QString& name : Paths::list(u"IMG/PROMO", u"*", FilesOnly))
            QFile::remove(QDir(promo).filePath(name));
        if (copyReplacing(QDir(root).filePath(zip), QDir(promo).filePath(QStringLiteral("promo.zip")))) {
            QFile::remove(QDir(root).filePath(zip));
            // The page and its images are moved only once the archive has moved. An unreadable
            // page gives empty text: no images are moved, but the page itself still is.
            if (const QString page = Paths::findEntry(root, QStringLiteral("indice.htm")); !page.isEmpty()) {
                QFile file(QDir(root).filePath(page));
                const QString text = file.open(QIODevice::ReadOnly) ? platform::os::CodePage::decode(file.readAll()) : QString();
                file.close();
                for (const QString& image : imageNames(text)) {
                    const QString found = Paths::findEntry(root, image);
                    // Each named image must exist in the program folder and pass isImageFile; it
                    // keeps the name findEntry returned.
                    if (found.isEmpty() || !isImageFile(QDir(root).filePath(found)))
                        continue;
                    if (copyReplacing(QDir(root).filePath(found), QDir(promo).filePath(found)))
                        QFile::remove(QDir(root).filePath(found));
                }
                if (isPlainFile(QDir(root).filePath(page))
                    && copyReplacing(QDir(root).filePath(page), QDir(promo).filePath(QStringLiteral("indice.htm"))))
                    QFile::remove(QDir(root).filePath(page));
            }
        }
    }

    // The flag is set before extracting, so a failed extraction is not retried in the same run; an
    // archive left from an earlier run is unpacked again on each new run.
    if (Paths::exists(u"IMG/PROMO/promo.zip") && !unpackedThisRun) {
        unpackedThisRun = true;
        // A failed extraction is only logged, and startup goes on.
        if (const auto extracted = PendingArchives::ExtractZipFile(QStringLiteral("IMG/PROMO/promo.zip"), QStringLiteral("IMG/PROMO")); !extracted)
            qWarning("Tessora: %s", qPrintable(extracted.error()));
    }
}

} // namespace core
