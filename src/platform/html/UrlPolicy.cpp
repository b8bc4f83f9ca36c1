#include "platform/html/UrlPolicy.h"

namespace platform::html {

namespace {

bool isLocal(const QUrl& url)
{
    // Whatever Chromium would read from the disk: plain files and the filesystem: wrapper.
    const QString scheme = url.scheme().toLower();
    return scheme == u"file" || scheme == u"filesystem" || url.isLocalFile();
}

} // namespace

bool UrlPolicy::isWebUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

bool UrlPolicy::mayLoad(const QUrl& request, const QUrl& requestingPage)
{
    return !(isLocal(request) && isWebUrl(requestingPage));
}

bool UrlPolicy::mayNavigate(const QUrl& current, const QUrl& target, bool byProgram)
{
    if (byProgram)
        return true;
    return !(isLocal(target) && isWebUrl(current));
}

} // namespace platform::html
