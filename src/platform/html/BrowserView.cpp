#include "platform/html/BrowserView.h"

#include "platform/html/UrlPolicy.h"

#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

namespace platform::html {

namespace {

class Interceptor : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        // The initiator is the origin that asked; a top-level load has none, and then the page
        // it belongs to decides.
        const QUrl from = info.initiator().isEmpty() ? info.firstPartyUrl() : info.initiator();
        if (info.navigationType() != QWebEngineUrlRequestInfo::NavigationTypeTyped && !UrlPolicy::mayLoad(info.requestUrl(), from))
            info.block(true);
    }
};

class GuardedPage : public QWebEnginePage
{
public:
    GuardedPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        const bool byProgram = type == NavigationTypeTyped && isMainFrame;
        return UrlPolicy::mayNavigate(this->url(), url, byProgram);
    }
};

} // namespace

BrowserView::BrowserView(QWidget* parent) : QWebEngineView(parent)
{
    // Off the record: nothing of the pages is kept on disk, and nothing is read from a cache.
    m_profile = new QWebEngineProfile(this);
    m_profile->setHttpCacheType(QWebEngineProfile::NoCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->setUrlRequestInterceptor(new Interceptor(m_profile));
    auto* page = new GuardedPage(m_profile, this);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    setPage(page);
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (info.status() != QWebEngineLoadingInfo::LoadSucceededStatus && info.status() != QWebEngineLoadingInfo::LoadFailedStatus)
            return;
        m_completedUrl = info.url();
        m_lastOk = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
        emit loadCompleted(m_completedUrl, m_lastOk);
    });
}

BrowserView::~BrowserView()
{
    // The page goes before its profile.
    delete page();
}

void BrowserView::navigate(const QUrl& url)
{
    load(url);
}

} // namespace platform::html
