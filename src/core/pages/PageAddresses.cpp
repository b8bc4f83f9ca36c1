/*
 * Turns BannerSettings into the two addresses the promotional and logo views load. With a web base
 * the address is built as text: normalised base, lower-cased normalised folder, page name, then
 * "?usuario=" and the percent-encoded user code. The result is kept only if both URLs pass
 * UrlPolicy::isWebUrl. Otherwise refusedBase is set and, as with the local base, each view gets
 * the file URL of IMG/<folder>/indice.htm.
 */
#include "core/pages/PageAddresses.h"

#include "platform/html/UrlPolicy.h"
#include "platform/os/Paths.h"

namespace core {

namespace {

// Only the first occurrence changes: "a//b//" becomes "a/b//".
void replaceFirst(QString& text, QStringView what, QStringView with)
{
    const qsizetype at = text.indexOf(what);
    if (at >= 0)
        text.replace(at, what.size(), with.toString());
}

bool isBareName(const QString& name)
{
    // A bare name is non-empty, is not "." or "..", and has no slash, backslash or drive colon. So
    // "../x" or "C:\x" falls back to the default folder.
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\') && !name.contains(u':');
}

QUrl localPage(const QString& folder, const QString& fallback)
{
    // The folder is lower-cased: "PROMO" resolves to IMG/promo/indice.htm.
    const QString name = isBareName(folder) ? folder.toLower() : fallback.toLower();
    return QUrl::fromLocalFile(platform::os::Paths::resolve(QStringLiteral("IMG/") + name + QStringLiteral("/indice.htm")));
}

} // namespace

QString PageAddresses::normalisedBase(const QString& base)
{
    // A character no address holds stands for the "://" while the doubled "/" goes.
    const QString guard = QStringLiteral("\x01");
    QString text = base + u'/';
    replaceFirst(text, u"://", guard);
    replaceFirst(text, u"//", u"/");
    replaceFirst(text, u"\\\\", u"\\");
    replaceFirst(text, guard, u"://");
    // A base ending in a backslash, "C:\dir\", first gains "/" and then drops it: "C:\dir\/"
    // becomes "C:\dir\".
    replaceFirst(text, u"\\/", u"\\");
    return text;
}

QString PageAddresses::normalisedFolder(const QString& folder)
{
    QString text = folder + u'/';
    replaceFirst(text, u"//", u"/");
    replaceFirst(text, u"\\\\", u"\\");
    replaceFirst(text, u"\\/", u"\\");
    // Trace: "PROMO" becomes "PROMO/", "PROMO/" becomes "PROMO//" and then "PROMO/", and "PROMO\"
    // becomes "PROMO\/" and then "PROMO\".
    replaceFirst(text, u"/\\", u"\\");
    return text;
}

PageAddresses PageAddresses::of(const BannerSettings& settings)
{
    PageAddresses addresses;
    if (!settings.isLocal()) {
        const QString base = normalisedBase(settings.promoBase);
        // Percent-encoding keeps characters such as spaces or "&" in the user code from breaking
        // the query.
        const QString suffix = QStringLiteral("?usuario=") + QString::fromLatin1(QUrl::toPercentEncoding(settings.userCode));
        const QUrl promo(base + normalisedFolder(settings.promoFolder).toLower() + settings.promoPage + suffix, QUrl::StrictMode);
        const QUrl logo(base + normalisedFolder(settings.logoFolder).toLower() + settings.logoPage + suffix, QUrl::StrictMode);
        // Both URLs must pass; if either one fails, both views fall back to local pages.
        if (platform::html::UrlPolicy::isWebUrl(promo) && platform::html::UrlPolicy::isWebUrl(logo)) {
            addresses.promo = promo;
            addresses.logo = logo;
            addresses.remote = true;
            return addresses;
        }
        // refusedBase tells the caller the web base was rejected, while remote stays false.
        addresses.refusedBase = true;
    }
    addresses.promo = localPage(settings.promoFolder, QStringLiteral("PROMO"));
    addresses.logo = localPage(settings.logoFolder, QStringLiteral("LOGO"));
    return addresses;
}

} // namespace core
