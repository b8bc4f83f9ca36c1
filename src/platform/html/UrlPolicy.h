#pragma once

#include <QUrl>

namespace platform::html {

// What a page may reach, decided by where it came from. A page from the web (http or https)
// never reaches the machine's files: neither a file it asks for (an image, a style sheet, a
// frame) nor a file it navigates to. Pages the program itself loads (its own files, the
// distributor's address) are always let through.
class UrlPolicy
{
public:
    // http or https with a host.
    static bool isWebUrl(const QUrl& url);
    // A resource request of a page.
    static bool mayLoad(const QUrl& request, const QUrl& requestingPage);
    // A navigation of a view from the page it shows; byProgram when the program asked for it.
    static bool mayNavigate(const QUrl& current, const QUrl& target, bool byProgram);
};

} // namespace platform::html
