#include "platform/html/BrowserView.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QRegularExpression>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

// The engine learns the scheme of local pages before it starts (at the application's creation):
// the scheme is not local (its pages reach no file: address) and allows no cross-origin reading.
// Some of the engine's ways out go without a request the interceptor sees, to an address of the
// page's choice, over UDP:
// - WebRTC's sockets (STUN, TURN, ICE checks, mDNS): the engine is told to open no UDP of its
//   own for it, and every page loses the API before its scripts run (BrowserView);
// - WebTransport (QUIC): the engine offers no such API, in a window or a worker, and every page
//   loses it before its scripts run as well;
// - HTTP/3, which a site's answer may move to another host and port: the engine speaks no QUIC.
static void prepareWebEngine()
{
    QWebEngineUrlScheme scheme(platform::html::UrlPolicy::PageScheme.toLatin1());
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags({});
    QWebEngineUrlScheme::registerScheme(scheme);

    // Last, so that no earlier flag of the environment undoes it; the engine takes the last
    // value of a flag, so features the environment turns off stay off with ours.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    QByteArray disabledFeatures = "WebTransport";
    static const QRegularExpression disabling(QStringLiteral(R"((?:^|\s)--disable-blink-features=(\S+))"));
    for (auto match = disabling.globalMatch(QString::fromLocal8Bit(flags)); match.hasNext();)
        disabledFeatures += ',' + match.next().captured(1).toLocal8Bit();
    flags += " --force-webrtc-ip-handling-policy=disable_non_proxied_udp --webrtc-ip-handling-policy=disable_non_proxied_udp"
             " --disable-quic --disable-blink-features=" + disabledFeatures;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
}
Q_COREAPP_STARTUP_FUNCTION(prepareWebEngine)

namespace platform::html {

// What a view allows, shared by its page, its interceptor and its scheme handler (all called on
// the thread of the window).
struct BrowserView::Guard
{
    UrlPolicy policy;
    QList<QUrl> refused;

    // The latest refusals only: a page that keeps asking does not fill the memory.
    static constexpr qsizetype KeptRefusals = 500;

    void refuse(const QUrl& url)
    {
        if (refused.size() >= KeptRefusals)
            refused.removeFirst();
        refused.append(UrlPolicy::shownUrl(url));
    }
};

namespace {

using Guard = BrowserView::Guard;

class Interceptor : public QWebEngineUrlRequestInterceptor
{
public:
    Interceptor(std::shared_ptr<Guard> guard, QObject* parent) : QWebEngineUrlRequestInterceptor(parent), m_guard(std::move(guard)) {}

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const bool byProgram = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame &&
                               info.navigationType() == QWebEngineUrlRequestInfo::NavigationTypeTyped;
        const bool webSocket = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeWebSocket;
        if (!m_guard->policy.mayRequest(info.requestUrl(), byProgram, webSocket)) {
            info.block(true);
            m_guard->refuse(info.requestUrl());
        }
    }

private:
    std::shared_ptr<Guard> m_guard;
};

// Serves local pages: only what the policy lets the page read, only to be read.
class PageSchemeHandler : public QWebEngineUrlSchemeHandler
{
public:
    PageSchemeHandler(std::shared_ptr<Guard> guard, QObject* parent) : QWebEngineUrlSchemeHandler(parent), m_guard(std::move(guard)) {}

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        const QUrl url = job->requestUrl();
        if (job->requestMethod() != "GET") {
            m_guard->refuse(url);
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        const QString path = m_guard->policy.readableFile(url);
        if (path.isEmpty()) {
            // A file that is not there is missing, not refused.
            if (!QFileInfo::exists(UrlPolicy::pageFile(url))) {
                job->fail(QWebEngineUrlRequestJob::UrlNotFound);
                return;
            }
            m_guard->refuse(url);
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* body = new QBuffer(job);
        body->setData(file.readAll());
        body->open(QIODevice::ReadOnly);
        job->reply(QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toLatin1(), body);
    }

private:
    std::shared_ptr<Guard> m_guard;
};

// Runs in every frame before the page's own scripts: the peer-connection and WebTransport APIs
// go, so no page opens a connection the view cannot confine. Every RTC and WebTransport name goes
// (the constructors and what hangs off them), whatever the engine's version offers. A frame's first, empty document gets no
// script of the engine's, yet its window can be reached at once: every window this one reaches
// loses the API too, when a frame is inserted (by the parser, seen before its next script runs,
// or by any of the DOM's ways of inserting) and when a frame's window or document is asked for;
// and such a window's own ways of inserting are guarded the same way.
const char* const NoPeerConnections = R"JS(
(function () {
    const guarded = new WeakSet();
    const inserting = ['appendChild', 'insertBefore', 'replaceChild', 'append', 'prepend', 'before', 'after',
                       'replaceWith', 'replaceChildren', 'insertAdjacentElement', 'insertAdjacentHTML', 'innerHTML',
                       'outerHTML', 'write', 'writeln', 'insertNode', 'surroundContents', 'execCommand', 'setHTML'];
    const sweep = win => { try { for (let i = 0; i < win.length; i++) guard(win[i]); } catch (e) {} };
    const guard = win => {
        let names;
        try {
            if (!win || guarded.has(win)) return;
            names = Object.getOwnPropertyNames(win);
        } catch (e) { return; }
        guarded.add(win);
        for (const name of names) {
            if (/^(webkit)?RTC|^WebTransport/.test(name)) { try { delete win[name]; } catch (e) {} }
        }
        const after = (proto, name) => {
            const d = Object.getOwnPropertyDescriptor(proto, name);
            if (!d || !d.configurable) return;
            if (typeof d.value === 'function') {
                const f = d.value;
                d.value = function () { try { return f.apply(this, arguments); } finally { sweep(win); } };
            } else if (d.set) {
                const set = d.set;
                d.set = function (v) { try { set.call(this, v); } finally { sweep(win); } };
            } else {
                return;
            }
            Object.defineProperty(proto, name, d);
        };
        for (const key of names) {
            let proto;
            try { const v = win[key]; proto = typeof v === 'function' ? v.prototype : undefined; } catch (e) {}
            if (!proto) continue;
            for (const name of inserting) {
                try { if (Object.prototype.hasOwnProperty.call(proto, name)) after(proto, name); } catch (e) {}
            }
            for (const name of ['contentWindow', 'contentDocument']) {
                try {
                    const d = Object.getOwnPropertyDescriptor(proto, name);
                    if (!d || !d.get || !d.configurable) continue;
                    const get = d.get;
                    d.get = function () { const r = get.call(this); guard(r && r.defaultView !== undefined ? r.defaultView : r); return r; };
                    Object.defineProperty(proto, name, d);
                } catch (e) {}
            }
        }
        try { new win.MutationObserver(() => sweep(win)).observe(win.document, {childList: true, subtree: true}); } catch (e) {}
        sweep(win);
    };
    guard(window);
})();
)JS";

QWebEngineScript noPeerConnectionsScript()
{
    QWebEngineScript script;
    script.setName(QStringLiteral("tessora-no-peer-connections"));
    script.setSourceCode(QString::fromLatin1(NoPeerConnections));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    return script;
}

class GuardedPage : public QWebEnginePage
{
public:
    GuardedPage(std::shared_ptr<Guard> guard, QWebEngineProfile* profile, QObject* parent)
        : QWebEnginePage(profile, parent), m_guard(std::move(guard))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (m_guard->policy.mayNavigate(url, type == NavigationTypeTyped && isMainFrame))
            return true;
        m_guard->refuse(url);
        return false;
    }

private:
    std::shared_ptr<Guard> m_guard;
};

} // namespace

void BrowserView::setScrollBarsShown(bool shown)
{
    page()->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, shown);
}

BrowserView::BrowserView(QWidget* parent) : QWebEngineView(parent), m_guard(std::make_shared<Guard>())
{
    // Off the record: nothing of the pages is kept on disk, and nothing is read from a cache.
    m_profile = new QWebEngineProfile(this);
    m_profile->setHttpCacheType(QWebEngineProfile::NoCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->setUrlRequestInterceptor(new Interceptor(m_guard, m_profile));
    m_profile->installUrlSchemeHandler(UrlPolicy::PageScheme.toLatin1(), new PageSchemeHandler(m_guard, m_profile));
    m_profile->scripts()->insert(noPeerConnectionsScript());
    m_profile->settings()->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    auto* page = new GuardedPage(m_guard, m_profile, this);
    QWebEngineSettings* settings = page->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    setPage(page);
    setContextMenuPolicy(Qt::NoContextMenu);
    // Where the engine draws with OpenGL (the program shares its contexts with it), it draws the
    // page into a texture-based child of its own, made with the first page. A window decides
    // whether it composes such children when its native window is made; one that learns it later
    // is given a new native window, and what the window manager sent to the first one meanwhile
    // (a close, an activation) is lost. A texture-based child made with the view, never shown,
    // lets the window be made right the first time. Off screen (no display: tests, tools) no
    // window manager talks to the window, and such a child cannot be composed there.
    if (QOpenGLContext::globalShareContext() && QGuiApplication::platformName() != u"offscreen")
        (new QOpenGLWidget(this))->hide();
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (info.status() != QWebEngineLoadingInfo::LoadSucceededStatus && info.status() != QWebEngineLoadingInfo::LoadFailedStatus)
            return;
        m_completedUrl = UrlPolicy::shownUrl(info.url());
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
    m_guard->policy.enter(url);
    load(url.isLocalFile() ? UrlPolicy::pageUrl(url.toLocalFile()) : url);
}

void BrowserView::setAlsoReadable(const QStringList& folders)
{
    m_guard->policy.setAlsoReadable(folders);
}

void BrowserView::setLoadCompleted(std::function<void(const QUrl& url, bool ok)> completed)
{
    connect(this, &BrowserView::loadCompleted, this, std::move(completed));
}

const QList<QUrl>& BrowserView::refused() const
{
    return m_guard->refused;
}

} // namespace platform::html
