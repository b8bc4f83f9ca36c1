/*
 * Decides what a page may load and where it may go. enter records where the entered page lives, a
 * local folder or a web site, and mayRequest and mayNavigate then judge each later address against
 * that. A page address carries a file's absolute path under one fixed host. readableFile maps it
 * back to a real file, inside the entered folder or an also-readable one.
 */
#include "platform/html/UrlPolicy.h"

#include <QFileInfo>

namespace platform::html {

namespace {

// The host of every page address: the path is the file's own.
constexpr QStringView PageHost = u"page";

bool isScheme(const QUrl& url, QStringView scheme)
{
    return url.scheme().compare(scheme, Qt::CaseInsensitive) == 0;
}

// Any scheme other than https counts as port 80.
int defaultPort(const QUrl& url)
{
    return isScheme(url, u"https") ? 443 : 80;
}

// The same host on the same port; a site that moves between http and https on their own ports
// (a redirect to its secure address) stays the same site.
bool sameSite(const QUrl& a, const QUrl& b)
{
    if (!UrlPolicy::isWebUrl(a) || !UrlPolicy::isWebUrl(b) || a.host().compare(b.host(), Qt::CaseInsensitive) != 0)
        return false;
    const int portA = a.port(defaultPort(a));
    const int portB = b.port(defaultPort(b));
    return portA == portB || (portA == defaultPort(a) && portB == defaultPort(b));
}

// Frames without an address of their own hold nothing to read.
bool isEmptyFrame(const QUrl& url)
{
    return isScheme(url, u"about") && (url.path() == u"blank" || url.path() == u"srcdoc");
}

} // namespace

bool UrlPolicy::isWebUrl(const QUrl& url)
{
    return url.isValid() && (isScheme(url, u"http") || isScheme(url, u"https")) && !url.host().isEmpty();
}

QUrl UrlPolicy::pageUrl(const QString& file)
{
    QUrl url;
    url.setScheme(PageScheme.toString());
    url.setHost(PageHost.toString());
    // Decoded mode keeps characters such as '%' or '#' in the file name as part of the path.
    url.setPath(QFileInfo(file).absoluteFilePath(), QUrl::DecodedMode);
    return url;
}

QString UrlPolicy::pageFile(const QUrl& url)
{
    const QString path = url.path(QUrl::FullyDecoded);
    if (!isScheme(url, PageScheme) || url.host() != PageHost || !path.startsWith(u'/'))
        return {};
    return path;
}

QUrl UrlPolicy::shownUrl(const QUrl& url)
{
    const QString file = pageFile(url);
    if (file.isEmpty())
        return url;
    QUrl shown = QUrl::fromLocalFile(file);
    shown.setQuery(url.query());
    shown.setFragment(url.fragment());
    return shown;
}

void UrlPolicy::enter(const QUrl& url)
{
    // Both are cleared first, so at most one is set. An address that is neither local nor web
    // leaves a page reaching only data:, blob: and empty frames.
    m_folder.clear();
    m_site.clear();
    if (url.isLocalFile())
        m_folder = QFileInfo(url.toLocalFile()).absolutePath();
    else if (const QString file = pageFile(url); !file.isEmpty())
        m_folder = QFileInfo(file).absolutePath();
    else if (isWebUrl(url))
        m_site = url;
}

bool UrlPolicy::mayRequest(const QUrl& request, bool byProgram, bool webSocket) const
{
    // Web sockets are refused even to the program.
    if (webSocket || isScheme(request, u"ws") || isScheme(request, u"wss"))
        return false;
    if (byProgram)
        return true;
    if (isScheme(request, PageScheme))
        return !m_folder.isEmpty();
    if (isWebUrl(request))
        return sameSite(request, m_site);
    // What a page holds in memory reads nothing; any other scheme (file:, ftp:, ...) is refused.
    return isScheme(request, u"data") || isScheme(request, u"blob") || isEmptyFrame(request);
}

bool UrlPolicy::mayNavigate(const QUrl& target, bool byProgram) const
{
    if (byProgram)
        return true;
    if (isEmptyFrame(target))
        return true;
    // Any page address passes while a folder is entered; which file it names is judged by
    // readableFile.
    if (isScheme(target, PageScheme))
        return !m_folder.isEmpty();
    return isWebUrl(target) && sameSite(target, m_site);
}

QString UrlPolicy::fileInside(const QString& name, const QString& folder)
{
    if (name.isEmpty() || folder.isEmpty())
        return {};
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QString path = QFileInfo(name).canonicalFilePath();
    // Canonical paths resolve links and require the file to exist. The trailing '/' keeps /a/bc
    // from passing as inside /a/b.
    if (root.isEmpty() || path.isEmpty() || !path.startsWith(root + u'/') || !QFileInfo(path).isFile())
        return {};
    return path;
}

QString UrlPolicy::readableFile(const QUrl& url) const
{
    // Without an entered folder, the also-readable folders are not consulted either.
    if (m_folder.isEmpty())
        return {};
    const QString file = pageFile(url);
    if (const QString inside = fileInside(file, m_folder); !inside.isEmpty())
        return inside;
    for (const QString& folder : m_alsoReadable)
        if (const QString inside = fileInside(file, folder); !inside.isEmpty())
            return inside;
    return {};
}

} // namespace platform::html
