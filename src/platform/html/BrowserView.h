#pragma once

#include "platform/html/PageView.h"
#include "platform/html/UrlPolicy.h"

#include <QList>
#include <QUrl>
#include <QWebEngineView>

#include <memory>

class QWebEngineProfile;

namespace platform::html {

// An embedded web browser for pages the program shows (local pages, the distributor's pages).
// It keeps no cache between loads. What a page reaches is confined by UrlPolicy: a local page is
// served from its own folder under the view's own scheme (the engine reads no file itself), a
// web page stays on its site. Each load ends with loadCompleted, which tells success or failure
// from the load itself (network errors and HTTP error statuses fail), never from the page's
// text; a local page's address is given as its file address. The program makes it through the
// web views' library (PageView); tests link it directly.
class BrowserView : public QWebEngineView, public PageView
{
    Q_OBJECT
public:
    explicit BrowserView(QWidget* parent = nullptr);
    ~BrowserView() override;

    QWidget* widget() override { return this; }
    // Navigates as the program (not the page) asks: a file address shows that local page.
    void navigate(const QUrl& url) override;
    void showHtml(const QString& html) override { setHtml(html); }
    // Folders every local page of this view may also read (the program's own style sheets).
    void setAlsoReadable(const QStringList& folders) override;
    // Scroll bars for pages wider or longer than the view (off by default: banners and logos
    // fill their view and hide their overflow themselves).
    void setScrollBarsShown(bool shown) override;
    void setLoadCompleted(std::function<void(const QUrl& url, bool ok)> completed) override;

    // The address of the last load that completed, and whether it succeeded.
    QUrl completedUrl() const { return m_completedUrl; }
    bool lastLoadSucceeded() const { return m_lastOk; }
    // The latest addresses refused to the pages shown (local pages as file addresses).
    const QList<QUrl>& refused() const;

signals:
    void loadCompleted(const QUrl& url, bool ok);

public:
    struct Guard;

private:
    std::shared_ptr<Guard> m_guard;
    QWebEngineProfile* m_profile;
    QUrl m_completedUrl;
    bool m_lastOk = false;
};

} // namespace platform::html
