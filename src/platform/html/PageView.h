#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QWidget;

namespace platform::html {

// A web view as the windows use it: the program's pages, confined as BrowserView confines them.
// The views and the web engine behind them live in a library of their own that the program loads
// from its folder when it first needs a view (makePageView), so that a start does not wait for
// the engine's libraries.
class PageView
{
public:
    virtual ~PageView() = default;

    // The view as a widget of its window (owned by its parent).
    virtual QWidget* widget() = 0;
    // Navigates as the program (not the page) asks: a file address shows that local page.
    virtual void navigate(const QUrl& url) = 0;
    // Shows a page given as text.
    virtual void showHtml(const QString& html) = 0;
    // Folders every local page of this view may also read (the program's own style sheets).
    virtual void setAlsoReadable(const QStringList& folders) = 0;
    // Scroll bars for pages wider or longer than the view.
    virtual void setScrollBarsShown(bool shown) = 0;
    // Called as each load ends: the address (a local page's as its file address) and whether it
    // succeeded.
    virtual void setLoadCompleted(std::function<void(const QUrl& url, bool ok)> completed) = 0;
};

// The library of the web views in the program folder.
inline constexpr QStringView PageViewLibrary = u"TessoraPages.so";
// Its one entry point: PageView* (QWidget* parent).
inline constexpr const char* MakePageViewEntry = "tessora_makePageView";

// A new view in `parent` from the library in the program folder (loaded on the first call and
// kept); null, with the reason in `error`, when the library cannot be loaded.
PageView* makePageView(QWidget* parent, QString* error = nullptr);

} // namespace platform::html
