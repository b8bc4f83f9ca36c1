#include "core/pages/PageFallback.h"

#include "core/startsteps/IndiceEmptyPage.h"
#include "platform/os/Paths.h"

namespace core {

PageFallback::Action PageFallback::after(const QUrl& completed, bool ok, const QUrl& emptyPage, bool emptyPageExists)
{
    if (ok)
        return Action::Keep;
    // The blank page from memory has no address of its own (or a data: one): it is the end.
    if (completed.isEmpty() || completed.scheme() == u"data")
        return Action::Keep;
    if (completed.matches(emptyPage, QUrl::StripTrailingSlash))
        return Action::ShowBlank;
    return emptyPageExists ? Action::ShowEmptyPage : Action::ShowBlank;
}

QUrl PageFallback::emptyPageUrl()
{
    return QUrl::fromLocalFile(platform::os::Paths::resolve(IndiceEmptyPage::RelativePath));
}

} // namespace core
