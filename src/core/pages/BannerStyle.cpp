/*
 * Fits the local INDICE.htm pages of IMG\LOGO and IMG\PROMO to the main window and writes
 * TEMPLATES\CSS\indice.css for them. Pages are decoded and encoded through CodePage, and they are
 * written whole through ReplacingFile. A failed write only logs a warning. The logo file name
 * found in the logo page goes into the sheet as a background, and the sheet's #body-logo and
 * #img-logo rules match the ids that withId adds. withStyleLink and styleSheet only build text, so
 * they can be called on their own.
 */
#include "core/pages/BannerStyle.h"

#include "core/startsteps/IndiceEmptyPage.h"
#include "platform/os/ReplacingFile.h"
#include "platform/os/CodePage.h"
#include "platform/os/Paths.h"

#include <QFile>
#include <QUrl>

namespace core {

using platform::os::Paths;

namespace {

QString readPage(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty text.
    return file.open(QIODevice::ReadOnly) ? platform::os::CodePage::decode(file.readAll()) : QString();
}

void savePage(const QString& path, const QString& text)
{
    if (const auto saved = platform::os::ReplacingFile::writeWhole(path, platform::os::CodePage::encode(text)); !saved)
        qWarning("Tessora: %s", qPrintable(saved.error()));
}

// Gives the first tag of a kind an id, right after the tag name.
QString withId(QString page, QStringView tag, QStringView id)
{
    // The tag match ignores case, and the id is inserted right after the tag name: "<BODY
    // class=x>" becomes "<BODY id="body-logo" class=x>". Only the first match changes.
    const qsizetype at = page.indexOf(tag, 0, Qt::CaseInsensitive);
    if (at >= 0)
        page.insert(at + tag.size(), QStringLiteral(" id=\"") + id.toString() + u'"');
    return page;
}

} // namespace

QString BannerStyle::FindLogoFile(const QString& pageText, const QString& folder)
{
    const QString upper = pageText.toUpper();
    // Only visible files are listed. When several names occur in the page, the first one in list
    // order is returned; names and page are both upper-cased, so "Logo.PNG" matches "logo.png".
    for (const QString& name : Paths::list(QStringLiteral("IMG/") + folder, u"*", {.files = true, .folders = false, .hidden = false}))
        if (upper.contains(name.toUpper()))
            return name;
    return {};
}

QString BannerStyle::withStyleLink(const QString& page, const QString& styleSheetUrl)
{
    // The address is HTML-escaped so that a quote in it cannot end the href attribute.
    const QString link = QStringLiteral("<link href=\"") + styleSheetUrl.toHtmlEscaped() + QStringLiteral("\" rel=\"stylesheet\">");
    QString text = page;
    // The match is exact and case-sensitive, so "<HEAD>" or "<head lang=...>" is not found here.
    // The 6 characters of "<head>" are replaced by themselves plus the link.
    if (qsizetype at = text.indexOf(QStringLiteral("<head>")); at >= 0)
        return text.replace(at, 6, QStringLiteral("<head>\r\t") + link);
    if (qsizetype at = text.indexOf(QStringLiteral("<html>")); at >= 0)
        return text.replace(at, 6, QStringLiteral("<html><head>") + link + QStringLiteral("</head>\r"));
    // With neither tag present, the whole text is wrapped in a new html and head.
    return QStringLiteral("<html><head>") + link + QStringLiteral("</head>") + text + QStringLiteral("</html>");
}

QString BannerStyle::styleSheet(const QString& colour, const QString& logoFile)
{
    // The sheet's lines are separated by a lone carriage return.
    const QString cr = QStringLiteral("\r");
    // The file name goes into a CSS address: encoded, so that no character of it ends the url().
    const QString logo = QString::fromLatin1(QUrl::toPercentEncoding(logoFile));
    // The sheet hides the page's own logo image and shows the file as a centred, non-repeating
    // background of the body. The address climbs from TEMPLATES/CSS to IMG/LOGO. An empty logoFile
    // points the url at that folder itself.
    return QStringLiteral("html {") + cr + QStringLiteral("\toverflow: hidden;") + cr + QStringLiteral("\t-ms-overflow-style: none;") + cr +
           QStringLiteral("\tborder: 0px;") + cr + QStringLiteral("\tbackground-color: #") + colour + QStringLiteral(" !important;") + cr +
           QStringLiteral("}") + cr + QStringLiteral("table {") + cr + QStringLiteral("\tborder: 0px;") + cr + QStringLiteral("\tborder-spacing: 0px;") +
           cr + QStringLiteral("\tpadding: 0px;") + cr + QStringLiteral("}") + cr + QStringLiteral("body {") + cr +
           QStringLiteral("\toverflow-y: hidden !important;") + cr + QStringLiteral("\toverflow-x: hidden !important;") + cr +
           QStringLiteral("\t-ms-overflow-style: none !important;") + cr + QStringLiteral("}") + cr + QStringLiteral("#img-logo {") + cr +
           QStringLiteral("\tdisplay: none !important;") + cr + QStringLiteral("}") + cr + QStringLiteral("#body-logo {") + cr +
           QStringLiteral("\twidth: 100%;") + cr + QStringLiteral("\theight: 100%;") + cr + QStringLiteral("\toverflow: auto;") + cr +
           QStringLiteral("\tbackground-image: url(\"../../IMG/LOGO/") + logo + QStringLiteral("\");") + cr +
           QStringLiteral("\tbackground-repeat: no-repeat;") + cr + QStringLiteral("\tbackground-position: center;") + cr + QStringLiteral("}");
}

void BannerStyle::ApplyBannerStyle(const BannerSettings& settings, const QString& mainColourDirective)
{
    // With a web base, neither the pages nor the sheet are touched.
    if (!settings.isLocal())
        return;
    // htmlColour gives the hex text that the sheet puts after the "#".
    const QString colour = IndiceEmptyPage::htmlColour(mainColourDirective);
    // When the folder cannot be made, nothing is written, not even the page links.
    const auto folder = Paths::makeFolder(u"TEMPLATES/CSS");
    if (!folder) {
        qWarning("Tessora: %s", qPrintable(folder.error()));
        return;
    }
    // The pages sit in IMG\<folder>\ and are shown confined to what they may read: the sheet is
    // named relative to them (a file address would be refused to them). Pages linked to the
    // sheet's file address before take the relative one.
    const QString sheetUrl = QStringLiteral("../../TEMPLATES/CSS/indice.css");
    const QString oldSheetUrl = QUrl::fromLocalFile(Paths::resolve(u"TEMPLATES/CSS/indice.css")).toString();
    QString logoFile;
    // The logo file is looked up before the page changes. Without a logo page it stays empty.
    if (Paths::exists(u"IMG/LOGO/INDICE.htm")) {
        const QString path = Paths::resolve(u"IMG/LOGO/INDICE.htm");
        QString page = readPage(path);
        logoFile = FindLogoFile(page, QStringLiteral("LOGO"));
        // Any mention of "indice.css" counts as already linked, so the link goes in only once
        // across runs.
        if (!page.contains(QStringLiteral("indice.css"))) {
            // The link goes in first, then the body id, then the id of the first image.
            page = withId(withId(withStyleLink(page, sheetUrl), u"<body", u"body-logo"), u"<img", u"img-logo");
            savePage(path, page);
        } else if (page.contains(oldSheetUrl)) {
            savePage(path, page.replace(oldSheetUrl, sheetUrl));
        }
    }
    // The promotional page gets the link only, with no ids.
    if (Paths::exists(u"IMG/PROMO/INDICE.htm")) {
        const QString path = Paths::resolve(u"IMG/PROMO/INDICE.htm");
        QString page = readPage(path);
        if (!page.contains(QStringLiteral("indice.css")))
            savePage(path, withStyleLink(page, sheetUrl));
        else if (page.contains(oldSheetUrl))
            savePage(path, page.replace(oldSheetUrl, sheetUrl));
    }
    // The sheet is written on every call with the local base, even when neither page exists.
    savePage(Paths::resolve(u"TEMPLATES/CSS/indice.css"), styleSheet(colour, logoFile));
}

} // namespace core
