#pragma once

#include <QUrl>
#include <QWebEngineView>

class QWebEngineProfile;

namespace platform::html {

// An embedded web browser for pages the program shows (local pages, the distributor's pages).
// It keeps no cache between loads, and a page from the web reaches none of the machine's
// files (UrlPolicy). Each load ends with loadCompleted, which tells success or failure from the
// load itself (network errors and HTTP error statuses fail), never from the page's text.
class BrowserView : public QWebEngineView
{
    Q_OBJECT
public:
    explicit BrowserView(QWidget* parent = nullptr);
    ~BrowserView() override;

    // Navigates as the program (not the page) asks.
    void navigate(const QUrl& url);

    // The address of the last load that completed, and whether it succeeded.
    QUrl completedUrl() const { return m_completedUrl; }
    bool lastLoadSucceeded() const { return m_lastOk; }

signals:
    void loadCompleted(const QUrl& url, bool ok);

private:
    QWebEngineProfile* m_profile;
    QUrl m_completedUrl;
    bool m_lastOk = false;
};

} // namespace platform::html
