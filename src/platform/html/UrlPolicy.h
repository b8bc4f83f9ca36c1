#pragma once

#include <QStringList>
#include <QUrl>

namespace platform::html {

// What the pages of one view may reach. The program puts the view on a page; the page itself
// decides nothing:
// - A local page (a file the program shows) is served under the view's own scheme and reads
//   only files of its own folder (links resolved, so a link out of the folder leads nowhere) and
//   of the folders the program adds for all its pages (its own style sheets). It reaches no
//   network and no other file: no request, frame, form, beacon or WebSocket leaves the view.
// - A web page (http or https) reaches only the site the program put the view on (its host and
//   port, or the same host between http and https on their own ports), nothing local, no WebSocket.
// - A page from memory reaches nothing.
class UrlPolicy
{
public:
    // The scheme local pages are served under (an address carries the file's absolute path).
    static constexpr QStringView PageScheme = u"tessora-page";

    // http or https with a host.
    static bool isWebUrl(const QUrl& url);
    // The address under which a view shows a local file, and back; pageFile is empty for any
    // other address. shownUrl gives a page address as its file and leaves others as they are.
    static QUrl pageUrl(const QString& file);
    static QString pageFile(const QUrl& url);
    static QUrl shownUrl(const QUrl& url);

    // The program put the view on `url` (a file, a web address, or anything else, which is
    // treated as a page from memory).
    void enter(const QUrl& url);
    // Folders every local page of the view may also read.
    void setAlsoReadable(const QStringList& folders) { m_alsoReadable = folders; }

    // The local folder of the page shown (empty unless a local page is shown), the web site.
    const QString& folder() const { return m_folder; }

    // A request of the view's engine (a page, a frame, a resource, a WebSocket); byProgram for
    // the top-level load the program asked for.
    bool mayRequest(const QUrl& request, bool byProgram, bool webSocket) const;
    // A navigation of the view or of one of its frames.
    bool mayNavigate(const QUrl& target, bool byProgram) const;
    // The file a page address reads: inside the page's folder or an also-readable one (real
    // paths, links resolved), or empty.
    QString readableFile(const QUrl& url) const;

    // The file `name` names when it lies inside `folder` (real paths, links resolved), or empty.
    static QString fileInside(const QString& name, const QString& folder);

private:
    QString m_folder;
    QUrl m_site;
    QStringList m_alsoReadable;
};

} // namespace platform::html
