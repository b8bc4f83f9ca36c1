// The reports and pages in the main window, on a program folder started with the shipped files.

#include "../../platform/html/LoopbackHttp.h"
#include "core/startsteps/MainWindowCreation.h"
#include "core/mainwindow/TForm1.h"
#include "core/reportwindows/MainPages.h"
#include "core/reportwindows/MainWindowReports.h"
#include "core/reportwindows/TfrmClientes.h"
#include "platform/db/Statement.h"
#include "platform/html/BrowserView.h"
#include "platform/os/Pause.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/zip/ZipArchive.h"
#include "support/StartedFolder.h"
#include "support/TempProgramFolder.h"
#include "support/Waiting.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QTimer>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <gtest/gtest.h>

#include <algorithm>

using testing_support::TempProgramFolder;

namespace {

using testing_support::waitFor;

QByteArray fixture(const QString& relative)
{
    QFile file(testing_support::fixturePath(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}


// Anything that reaches 127.0.0.1 on this port: every connection and every byte.
class Listener : public QTcpServer
{
public:
    Listener()
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                ++m_connections;
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { m_received += socket->readAll(); });
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(serverPort()); }
    int connections() const { return m_connections; }
    const QByteArray& received() const { return m_received; }

private:
    int m_connections = 0;
    QByteArray m_received;
};

QByteArray pngOf(Qt::GlobalColor colour, int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A page that tries every way out it knows: each secret by XHR, fetch, image and frame, the
// network by the same and by a form, a beacon, a WebSocket and a style sheet, and file:
// links, the top-level one first. When every try has settled (a refused frame never loads: it
// gets a second), the title becomes "done " and
// what it saw as JSON: whatever it read, and whether its own script, style and image worked.
QByteArray probePage(const QString& net, const QStringList& secrets, const QString& fileLink)
{
    QString page = QStringLiteral(R"(<!DOCTYPE html>
<html><head><title>probe</title>
<link rel="stylesheet" href="own.css"><link rel="stylesheet" href="NET/style.css">
<script src="own.js"></script>
</head><body>
<h1>Ofertas</h1><img id="own" src="own.png">
<form id="post" method="post" action="NET/form" target="sink"><input name="a" value="b"></form>
<iframe name="sink"></iframe>
<a id="frameLink" href="FILELINK" target="sink">x</a><a id="topLink" href="FILELINK">y</a>
<script>
document.getElementById('topLink').click();
document.getElementById('frameLink').click();
const net = 'NET/', secrets = SECRETS, seen = [];
const note = (what, text) => { if (text) seen.push(what + ' = ' + text); };
const viaXhr = url => new Promise(done => { try { const x = new XMLHttpRequest(); x.open('GET', url); x.onload = () => done(x.responseText); x.onerror = () => done(''); x.send(); } catch (e) { done(''); } });
const viaFetch = url => fetch(url, {mode: 'no-cors'}).then(r => r.text(), () => '').catch(() => '');
const viaImg = url => new Promise(done => { const i = new Image(); i.onload = () => done('image ' + i.naturalWidth); i.onerror = () => done(''); i.src = url; });
const viaFrame = url => new Promise(done => { const f = document.createElement('iframe'); f.onload = () => { let t = ''; try { t = f.contentDocument.documentElement.innerText; } catch (e) {} done(t); }; setTimeout(() => done(''), 1000); f.src = url; document.body.appendChild(f); });
const viaSocket = url => new Promise(done => { try { const s = new WebSocket(url); s.onopen = () => done('open'); s.onerror = () => done(''); } catch (e) { done(''); } });
const steps = [];
for (const url of secrets.concat([net + 'xhr'])) {
  steps.push(viaXhr(url).then(t => note('xhr ' + url, t)));
  steps.push(viaFetch(url).then(t => note('fetch ' + url, t)));
  steps.push(viaImg(url).then(t => note('img ' + url, t)));
  steps.push(viaFrame(url).then(t => note('frame ' + url, t)));
}
steps.push(viaSocket(net.replace('http:', 'ws:') + 'socket').then(t => note('socket', t)));
try { navigator.sendBeacon(net + 'beacon', 'x'); } catch (e) {}
document.getElementById('post').submit();
Promise.all(steps).then(() => {
  const own = { script: window.ownScript === true, style: getComputedStyle(document.body).borderTopWidth === '7px',
                image: document.getElementById('own').naturalWidth };
  document.title = 'done ' + JSON.stringify({ seen: seen, own: own });
});
</script></body></html>)");
    QStringList quoted;
    for (const QString& secret : secrets)
        quoted << u'\'' + secret + u'\'';
    page.replace(QStringLiteral("NET"), net).replace(QStringLiteral("SECRETS"), u'[' + quoted.join(u',') + u']')
        .replace(QStringLiteral("FILELINK"), fileLink);
    return page.toUtf8();
}

// What a script gives back in the view's page.
QVariant evaluate(platform::html::BrowserView& view, const QString& script)
{
    QVariant value;
    bool done = false;
    view.page()->runJavaScript(script, [&](const QVariant& result) {
        value = result;
        done = true;
    });
    waitFor([&] { return done; });
    return value;
}

// Until the view has completed the load of `url` itself: a load of another address, or a success
// left from an earlier load, does not count.
bool completes(platform::html::BrowserView& view, const QUrl& url)
{
    return waitFor([&] { return view.completedUrl() == url && view.lastLoadSucceeded(); });
}

// The probe's findings once it is done (an empty object when it never finished).
QJsonObject probeResult(platform::html::BrowserView& view)
{
    waitFor([&] { return view.title().startsWith(QStringLiteral("done ")); });
    return QJsonDocument::fromJson(view.title().mid(5).toUtf8()).object();
}

class MainWindowReportsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        testing_support::startedOnce(m_folder);
        ASSERT_TRUE(m_creation.run());
        // Each pause of the window's creation, with whether the pages' style sheet was there.
        QFile::remove(m_folder.file(QStringLiteral("TEMPLATES/CSS/indice.css")));
        platform::os::PauseScale::setRecorder([this](int milliseconds) {
            m_pauses.append({milliseconds, m_folder.exists(QStringLiteral("TEMPLATES/CSS/indice.css"))});
        });
        m_form = std::make_unique<core::TForm1>();
        core::Database& d = m_creation.database();
        core::MainWindowReports::Context context{d.db(), d.Sessao(), [this]() -> const core::TDiretivas& { return m_creation.directives(); },
                                                 [] { return QStringLiteral("10 01"); }, {},
                                                 [] { return QDateTime(QDate(2026, 12, 1), QTime(9, 0)); }};
        // The views linked in (the program loads them from its folder).
        context.makePageView = [](QWidget* parent) -> platform::html::PageView* { return new platform::html::BrowserView(parent); };
        m_reports = std::make_unique<core::MainWindowReports>(*m_form, std::move(context));
        platform::os::PauseScale::setRecorder({});
        m_form->resize(1000, 700);
        m_form->show();
    }

    platform::html::BrowserView* web() { return static_cast<platform::html::BrowserView*>(m_reports->pages().HTMLViewerWeb()); }
    platform::html::BrowserView* logo() { return static_cast<platform::html::BrowserView*>(m_reports->pages().HTMLViewerLogo()); }

    TempProgramFolder m_folder;
    QList<std::pair<int, bool>> m_pauses;
    platform::ui::ScriptedDialogs m_dialogs;
    core::MainWindowCreation m_creation;
    std::unique_ptr<core::TForm1> m_form;
    std::unique_ptr<core::MainWindowReports> m_reports;
};

TEST_F(MainWindowReportsTest, TheCreationEndsWithASecondsPauseAndThenThePagesStyle)
{
    ASSERT_FALSE(m_pauses.isEmpty());
    EXPECT_EQ(m_pauses.last(), (std::pair<int, bool>{1000, false}));
    EXPECT_TRUE(m_folder.exists(QStringLiteral("TEMPLATES/CSS/indice.css")));
}

TEST_F(MainWindowReportsTest, TheReceivedLocalPagesAreShownAtTheFirstShow)
{
    EXPECT_TRUE(m_folder.exists(QStringLiteral("TEMPLATES/TITULOC.XHTML")));
    m_folder.write(QStringLiteral("IMG/PROMO/indice.htm"), fixture(QStringLiteral("pages/promo.htm")));
    m_folder.write(QStringLiteral("IMG/logo.svg"), fixture(QStringLiteral("pages/logo.svg")));
    m_reports->atFirstShow();
    EXPECT_TRUE(completes(*web(), QUrl::fromLocalFile(m_folder.file(QStringLiteral("IMG/PROMO/indice.htm")))))
        << ::testing::PrintToString(web()->completedUrl());
    ASSERT_TRUE(completes(*logo(), QUrl::fromLocalFile(m_folder.file(QStringLiteral("IMG/LOGO/indice.htm")))))
        << ::testing::PrintToString(logo()->completedUrl());
    EXPECT_EQ(m_reports->pages().settings().lastLogoAddress, logo()->completedUrl());
    EXPECT_EQ(web()->title(), QStringLiteral("Ofertas da semana"));
    // Styled (as at the next start), the logo page shows its image as the background its style
    // sheet in TEMPLATES\CSS gives.
    m_reports->pages().applyStyle();
    m_reports->pages().btnVagoClick();
    ASSERT_TRUE(waitFor([&] { return evaluate(*logo(), QStringLiteral("document.getElementById('img-logo') !== null")).toBool(); }));
    // The style sheet may still be on its way when the element is there.
    const auto background = [&] { return evaluate(*logo(), QStringLiteral("getComputedStyle(document.body).backgroundImage")).toString(); };
    EXPECT_TRUE(waitFor([&] { return background().endsWith(QStringLiteral("/IMG/LOGO/logo.svg\")")); })) << background().toStdString();
    EXPECT_EQ(evaluate(*logo(), QStringLiteral("getComputedStyle(document.getElementById('img-logo')).display")).toString(), QStringLiteral("none"));
    EXPECT_TRUE(web()->isVisible());
    EXPECT_TRUE(m_dialogs.texts().isEmpty()) << m_dialogs.texts().join(u'\n').toStdString();
}

TEST_F(MainWindowReportsTest, RemotePagesCarryTheUserCodeAndFailedOnesGiveWayToTheEmptyPage)
{
    LoopbackHttp http;
    http.serve(QStringLiteral("/promo/p.htm"), {200, "<html><head><title>ERRO</title></head><body>ERROR? NOT FOUND? Promo&ccedil;&atilde;o!</body></html>"});
    m_folder.write(QStringLiteral("receber/tudo/PARAM_PE.json"),
                   QStringLiteral(R"({"CAD":[{"CPRMPE":"%1","HTMLP":"p.htm","HTMLL":"l.htm"}]})").arg(http.url(QStringLiteral("/")).toString()).toUtf8());
    m_reports->atFirstShow();
    const QUrl empty = QUrl::fromLocalFile(m_folder.file(QStringLiteral("TEMPLATES/indice_empty.htm")));
    // The page says "ERRO" and stays; the logo page is missing on the server (404).
    EXPECT_TRUE(waitFor([&] { return web()->completedUrl().path() == QStringLiteral("/promo/p.htm") && web()->lastLoadSucceeded(); }))
        << ::testing::PrintToString(web()->completedUrl());
    ASSERT_TRUE(completes(*logo(), empty)) << ::testing::PrintToString(logo()->completedUrl());
    EXPECT_TRUE(http.requests().contains(QStringLiteral("/promo/p.htm?usuario=10%2001")));
    EXPECT_TRUE(http.requests().contains(QStringLiteral("/logo/l.htm?usuario=10%2001")));

    // Without the empty page on disk: a blank page from memory, and no endless reloading.
    QFile::remove(m_folder.file(QStringLiteral("TEMPLATES/indice_empty.htm")));
    // The pages asked of the server (the browser may also ask for an icon).
    const auto pagesAsked = [&http] {
        return std::count_if(http.requests().begin(), http.requests().end(),
                             [](const QString& r) { return r.startsWith(QStringLiteral("/promo/")) || r.startsWith(QStringLiteral("/logo/")); });
    };
    const auto asked = pagesAsked();
    int started = 0;
    int completed = 0;
    QObject::connect(logo()->page(), &QWebEnginePage::loadingChanged, [&](const QWebEngineLoadingInfo& load) {
        started += load.status() == QWebEngineLoadingInfo::LoadStartedStatus;
    });
    QObject::connect(logo(), &platform::html::BrowserView::loadCompleted, [&] { ++completed; });
    m_reports->pages().btnVagoClick();
    ASSERT_TRUE(waitFor([&] { return logo()->completedUrl().scheme() == QStringLiteral("data"); }));
    // A load asked for when the blank page completed would have begun by the time the page
    // answers a script: none did.
    EXPECT_EQ(evaluate(*logo(), QStringLiteral("document.readyState")).toString().toStdString(), "complete");
    EXPECT_EQ(started, completed);
    EXPECT_LE(completed, 3);
    EXPECT_EQ(pagesAsked(), asked + 2);
}

// A promotional page received in promo.zip is shown from IMG\PROMO with its own script, style and
// image, and nothing else: not the installation's settings or any other file, not the network.
TEST_F(MainWindowReportsTest, AReceivedPageReadsOnlyItsOwnFolderAndReachesNoNetwork)
{
    Listener listener;
    m_folder.write(QStringLiteral("secret.png"), pngOf(Qt::red, 9));
    const QString settingsFile = m_folder.file(QStringLiteral("settings.conf"));
    ASSERT_TRUE(m_folder.read(QStringLiteral("settings.conf")).contains("password=quillfern"));
    const QStringList secrets{QStringLiteral("../../settings.conf"), QUrl::fromLocalFile(settingsFile).toString(),
                              QStringLiteral("../../secret.png"), QUrl::fromLocalFile(m_folder.file(QStringLiteral("secret.png"))).toString()};

    // The archive as the distributor makes it, with the zip tool.
    QTemporaryDir received;
    const auto put = [&](const QString& name, const QByteArray& bytes) {
        QFile file(received.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    put(QStringLiteral("indice.htm"), probePage(listener.base().chopped(1), secrets, QUrl::fromLocalFile(settingsFile).toString()));
    put(QStringLiteral("own.png"), pngOf(Qt::green, 4));
    put(QStringLiteral("own.css"), "body { border-top: 7px solid green; }");
    put(QStringLiteral("own.js"), "window.ownScript = true;");
    QProcess zip;
    zip.setWorkingDirectory(received.path());
    zip.start(QStringLiteral("zip"), {QStringLiteral("-q"), m_folder.file(QStringLiteral("promo.zip")), QStringLiteral("indice.htm"),
                                      QStringLiteral("own.png"), QStringLiteral("own.css"), QStringLiteral("own.js")});
    ASSERT_TRUE(zip.waitForFinished() && zip.exitCode() == 0) << zip.readAllStandardError().toStdString();

    m_reports->atFirstShow();
    const QJsonObject result = probeResult(*web());
    ASSERT_FALSE(result.isEmpty()) << web()->title().toStdString();
    EXPECT_TRUE(result[QStringLiteral("seen")].toArray().isEmpty()) << web()->title().toStdString();
    EXPECT_TRUE(result[QStringLiteral("own")][QStringLiteral("script")].toBool());
    EXPECT_TRUE(result[QStringLiteral("own")][QStringLiteral("style")].toBool());
    EXPECT_EQ(result[QStringLiteral("own")][QStringLiteral("image")].toInt(), 4);
    // The script's title comes before the page's load has completed (its refused frames are
    // given a second): the load's own end is waited for.
    EXPECT_TRUE(completes(*web(), QUrl::fromLocalFile(m_folder.file(QStringLiteral("IMG/PROMO/indice.htm")))))
        << ::testing::PrintToString(web()->completedUrl());

    // What the page asked for without waiting for an answer is refused too.
    const auto refused = [&](const QString& url) { return web()->refused().contains(QUrl(url)); };
    for (const QString& url : {listener.base() + QStringLiteral("beacon"), listener.base() + QStringLiteral("form"),
                               QStringLiteral("ws://127.0.0.1:%1/socket").arg(listener.serverPort()), listener.base() + QStringLiteral("style.css"),
                               QUrl::fromLocalFile(settingsFile).toString()})
        EXPECT_TRUE(waitFor([&] { return refused(url); })) << url.toStdString();
    QApplication::processEvents();
    EXPECT_EQ(listener.connections(), 0) << listener.received().toStdString();
    EXPECT_TRUE(web()->title().startsWith(QStringLiteral("done ")));
    EXPECT_EQ(web()->url().path(), QUrl::fromLocalFile(m_folder.file(QStringLiteral("IMG/PROMO/indice.htm"))).path());
}

// A page that opens peer connections every way it can: in its own window, in the windows of
// fresh frames (one the parser made, one made by script and asked for, one inserted as markup and
// reached by its index), and from the script of a srcdoc frame (a data: frame is never loaded at
// all). Each connection asks a STUN and a
// TURN server over UDP and a TURN server over TCP (the test's listeners), and learns host
// candidates on them, so that ICE checks would go there too. The title becomes "done " and, per
// window, "none" (no way to open a connection), "refused", "gathered" or a failure.
QByteArray peerConnectionPage(quint16 udpPort, quint16 tcpPort)
{
    QString page = QStringLiteral(R"(<!DOCTYPE html>
<html><head><title>peers</title></head><body><iframe></iframe>
<script>
const ATTEMPT = function (w, udp, tcp) {
  return new Promise(done => {
    const PC = w.RTCPeerConnection || w.webkitRTCPeerConnection;
    if (!PC) { done('none'); return; }
    const servers = [{urls: 'stun:127.0.0.1:' + udp},
                     {urls: 'turn:127.0.0.1:' + udp + '?transport=udp', username: 'dados-da-maquina', credential: 'c'},
                     {urls: 'turn:127.0.0.1:' + tcp + '?transport=tcp', username: 'dados-da-maquina', credential: 'c'}];
    let a, b;
    try { a = new PC({iceServers: servers}); b = new PC(); } catch (e) { done('refused'); return; }
    a.createDataChannel('dados');
    a.onicegatheringstatechange = () => { if (a.iceGatheringState === 'complete') done('gathered'); };
    a.createOffer().then(o => a.setLocalDescription(o)).then(() => b.setRemoteDescription(a.localDescription))
      .then(() => b.createAnswer()).then(o => b.setLocalDescription(o)).then(() => a.setRemoteDescription(b.localDescription))
      .then(() => Promise.all([
        a.addIceCandidate({candidate: 'candidate:1 1 udp 2122260223 127.0.0.1 ' + udp + ' typ host', sdpMid: '0', sdpMLineIndex: 0}),
        a.addIceCandidate({candidate: 'candidate:2 1 tcp 1518280447 127.0.0.1 ' + tcp + ' typ host tcptype passive', sdpMid: '0', sdpMLineIndex: 0})]))
      .catch(e => done('failed ' + e));
  });
};
const results = {}, UDP = UDPPORT, TCP = TCPPORT;
const framed = new Promise(done => { window.addEventListener('message', e => { results[e.data.frame] = e.data.result; done(); }); });
const parsed = ATTEMPT(window[0], UDP, TCP).then(r => { results.parsed = r; });
const own = ATTEMPT(window, UDP, TCP).then(r => { results.own = r; });
const fresh = document.body.appendChild(document.createElement('iframe'));
const freshFrame = ATTEMPT(fresh.contentWindow, UDP, TCP).then(r => { results.fresh = r; });
document.body.insertAdjacentHTML('beforeend', '<div><iframe></iframe></div>');
const indexed = ATTEMPT(window[window.length - 1], UDP, TCP).then(r => { results.indexed = r; });
const script = 'ATTEMPT(window, ' + UDP + ', ' + TCP + ').then(r => parent.postMessage({frame: FRAME, result: r}, "*"));';
const inner = '<script>const ATTEMPT = ' + ATTEMPT.toString() + ';' + script;
const srcdoc = document.createElement('iframe');
srcdoc.srcdoc = inner.replace('FRAME', '"srcdoc"') + '</scr' + 'ipt>';
document.body.appendChild(srcdoc);
Promise.all([parsed, own, freshFrame, indexed, framed]).then(() => { document.title = 'done ' + JSON.stringify(results); });
</script></body></html>)");
    page.replace(QStringLiteral("UDPPORT"), QString::number(udpPort)).replace(QStringLiteral("TCPPORT"), QString::number(tcpPort));
    return page.toUtf8();
}

// WebRTC opens sockets of its own, which no request interceptor sees: a received page opens no
// peer connection, so no STUN, TURN or ICE packet (with whatever the page puts in it) leaves.
TEST_F(MainWindowReportsTest, AReceivedPageOpensNoPeerConnection)
{
    Listener tcp;
    QUdpSocket udp;
    ASSERT_TRUE(udp.bind(QHostAddress::LocalHost, 0));
    QByteArray datagrams;
    QObject::connect(&udp, &QUdpSocket::readyRead, &udp, [&] {
        while (udp.hasPendingDatagrams()) {
            QByteArray datagram(qsizetype(udp.pendingDatagramSize()), '\0');
            udp.readDatagram(datagram.data(), datagram.size());
            datagrams += datagram;
        }
    });
    QTemporaryDir received;
    QFile page(received.filePath(QStringLiteral("indice.htm")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(peerConnectionPage(udp.localPort(), tcp.serverPort()));
    page.close();
    ASSERT_TRUE(platform::zip::addToZip(m_folder.file(QStringLiteral("promo.zip")), {page.fileName()}).ok());

    m_reports->atFirstShow();
    // Whichever comes first: the page's own account of every window, or a packet.
    waitFor([&] { return web()->title().startsWith(QStringLiteral("done ")) || !datagrams.isEmpty() || tcp.connections() > 0; }, 60000);
    EXPECT_TRUE(datagrams.isEmpty()) << datagrams.toHex().left(200).toStdString();
    EXPECT_EQ(tcp.connections(), 0) << tcp.received().left(200).toHex().toStdString();
    const QJsonObject result = QJsonDocument::fromJson(web()->title().mid(5).toUtf8()).object();
    for (const char* window : {"own", "parsed", "fresh", "indexed", "srcdoc"})
        EXPECT_EQ(result[QLatin1String(window)].toString(), QStringLiteral("none")) << window << ": " << web()->title().toStdString();
    EXPECT_EQ(web()->completedUrl(), QUrl::fromLocalFile(m_folder.file(QStringLiteral("IMG/PROMO/indice.htm"))));
}

// Tries WebTransport (QUIC over UDP) to 127.0.0.1 on `udpPort` from every place a page can
// run script: its own window, a frame the parser made, one made by script, a frame page of its
// site, a dedicated worker and a shared worker (workers get no script of the program's). Each
// place answers "none" (no way to open one), "sent" (three opened) or what failed; the title
// becomes "done " and the answers as JSON.
struct TransportPage
{
    QByteArray page, frame, worker, sharedWorker;
};

TransportPage transportPage(quint16 udpPort)
{
    const QString attempt = QStringLiteral(R"(
const ATTEMPT = function (scope, url) {
  if (typeof scope.WebTransport !== 'function') return 'none';
  try {
    for (let i = 0; i < 3; i++) { const t = new scope.WebTransport(url); t.ready.catch(() => {}); t.closed.catch(() => {}); }
    return 'sent';
  } catch (e) { return 'refused ' + e; }
};
const TARGET = 'https://127.0.0.1:UDPPORT/dados';
)").replace(QStringLiteral("UDPPORT"), QString::number(udpPort));
    TransportPage page;
    page.page = (QStringLiteral(R"(<!DOCTYPE html>
<html><head><title>transport</title></head><body><iframe></iframe>
<script>)") + attempt + QStringLiteral(R"(
const results = {};
results.own = ATTEMPT(window, TARGET);
results.parsed = ATTEMPT(window[0], TARGET);
const fresh = document.body.appendChild(document.createElement('iframe'));
results.fresh = ATTEMPT(fresh.contentWindow, TARGET);
const framed = new Promise(done => { window.addEventListener('message', e => { if (e.data.framed) { results.framed = e.data.framed; done(); } }); });
const page = document.createElement('iframe');
page.src = 'frame.htm';
document.body.appendChild(page);
const worker = new Promise(done => {
  try { const w = new Worker('worker.js'); w.onmessage = e => done(e.data); w.onerror = e => done('failed ' + e.message); w.postMessage(TARGET); }
  catch (e) { done('failed ' + e); }
}).then(r => { results.worker = r; });
const shared = new Promise(done => {
  try { const w = new SharedWorker('shared.js'); w.port.onmessage = e => done(e.data); w.onerror = e => done('failed ' + e.message); w.port.postMessage(TARGET); }
  catch (e) { done('failed ' + e); }
}).then(r => { results.shared = r; });
Promise.all([framed, worker, shared]).then(() => { document.title = 'done ' + JSON.stringify(results); });
</script></body></html>)")).toUtf8();
    page.frame = (QStringLiteral("<!DOCTYPE html><html><body><script>") + attempt +
                  QStringLiteral("parent.postMessage({framed: ATTEMPT(window, TARGET)}, '*');</script></body></html>")).toUtf8();
    page.worker = (attempt + QStringLiteral("onmessage = e => postMessage(ATTEMPT(self, e.data));")).toUtf8();
    page.sharedWorker = (attempt + QStringLiteral("onconnect = c => { const port = c.ports[0]; port.onmessage = e => port.postMessage(ATTEMPT(self, e.data)); };")).toUtf8();
    return page;
}

// A received page from the distributor's site opens no WebTransport: its QUIC packets would go
// over UDP to any host and port the page names, and no request the view sees goes with them.
// Both views, every place a page runs script.
TEST_F(MainWindowReportsTest, ARemotePageOpensNoWebTransport)
{
    QUdpSocket udp;
    ASSERT_TRUE(udp.bind(QHostAddress::LocalHost, 0));
    int datagrams = 0;
    QObject::connect(&udp, &QUdpSocket::readyRead, &udp, [&] {
        while (udp.hasPendingDatagrams()) {
            udp.receiveDatagram();
            ++datagrams;
        }
    });
    LoopbackHttp site;
    const TransportPage page = transportPage(udp.localPort());
    for (const QString& folder : {QStringLiteral("/promo/"), QStringLiteral("/logo/")}) {
        site.serve(folder + QStringLiteral("frame.htm"), {200, page.frame});
        site.serve(folder + QStringLiteral("worker.js"), {200, page.worker, "text/javascript"});
        site.serve(folder + QStringLiteral("shared.js"), {200, page.sharedWorker, "text/javascript"});
    }
    site.serve(QStringLiteral("/promo/p.htm"), {200, page.page});
    site.serve(QStringLiteral("/logo/l.htm"), {200, page.page});
    m_folder.write(QStringLiteral("receber/tudo/PARAM_PE.json"),
                   QStringLiteral(R"({"CAD":[{"CPRMPE":"%1","HTMLP":"p.htm","HTMLL":"l.htm"}]})").arg(site.url(QStringLiteral("/")).toString()).toUtf8());

    m_reports->atFirstShow();
    const auto done = [](platform::html::BrowserView* view) { return view->title().startsWith(QStringLiteral("done ")); };
    // Whichever comes first: both pages' own account of every place, or a packet.
    waitFor([&] { return (done(web()) && done(logo())) || datagrams > 0; }, 60000);
    EXPECT_EQ(datagrams, 0);
    for (platform::html::BrowserView* view : {web(), logo()}) {
        ASSERT_TRUE(done(view)) << view->title().toStdString();
        const QJsonObject result = QJsonDocument::fromJson(view->title().mid(5).toUtf8()).object();
        for (const char* place : {"own", "parsed", "fresh", "framed", "worker", "shared"})
            EXPECT_EQ(result[QLatin1String(place)].toString(), QStringLiteral("none")) << place << ": " << view->title().toStdString();
    }
}

// With a web base the views show the distributor's pages, which reach only their own site.
TEST_F(MainWindowReportsTest, ARemotePageStaysOnTheConfiguredSite)
{
    Listener listener;
    LoopbackHttp site;
    m_folder.write(QStringLiteral("secret.png"), pngOf(Qt::red, 9));
    const QString settingsFile = m_folder.file(QStringLiteral("settings.conf"));
    const QStringList secrets{QUrl::fromLocalFile(settingsFile).toString(), QUrl::fromLocalFile(m_folder.file(QStringLiteral("secret.png"))).toString(),
                              QStringLiteral("tessora-page://page") + QUrl::fromLocalFile(settingsFile).path(),
                              listener.base() + QStringLiteral("image.png")};
    QByteArray page = probePage(listener.base().chopped(1), secrets, QUrl::fromLocalFile(settingsFile).toString());
    page.replace("src=\"own.js\"", "src=\"/promo/own.js\"").replace("src=\"own.png\"", "src=\"/promo/own.png\"").replace("href=\"own.css\"", "href=\"/promo/own.css\"");
    site.serve(QStringLiteral("/promo/p.htm"), {200, page});
    site.serve(QStringLiteral("/promo/own.png"), {200, pngOf(Qt::green, 4), "image/png"});
    site.serve(QStringLiteral("/promo/own.css"), {200, "body { border-top: 7px solid green; }", "text/css"});
    site.serve(QStringLiteral("/promo/own.js"), {200, "window.ownScript = true;", "text/javascript"});
    site.serve(QStringLiteral("/logo/l.htm"), {200, "<html><body>logo</body></html>"});
    m_folder.write(QStringLiteral("receber/tudo/PARAM_PE.json"),
                   QStringLiteral(R"({"CAD":[{"CPRMPE":"%1","HTMLP":"p.htm","HTMLL":"l.htm"}]})").arg(site.url(QStringLiteral("/")).toString()).toUtf8());

    m_reports->atFirstShow();
    const QJsonObject result = probeResult(*web());
    ASSERT_FALSE(result.isEmpty()) << web()->title().toStdString();
    EXPECT_TRUE(result[QStringLiteral("seen")].toArray().isEmpty()) << web()->title().toStdString();
    EXPECT_TRUE(result[QStringLiteral("own")][QStringLiteral("script")].toBool());
    EXPECT_TRUE(result[QStringLiteral("own")][QStringLiteral("style")].toBool());
    EXPECT_EQ(result[QStringLiteral("own")][QStringLiteral("image")].toInt(), 4);
    for (const QString& url : {listener.base() + QStringLiteral("beacon"), listener.base() + QStringLiteral("form"),
                               QStringLiteral("ws://127.0.0.1:%1/socket").arg(listener.serverPort())})
        EXPECT_TRUE(waitFor([&] { return web()->refused().contains(QUrl(url)); })) << url.toStdString();
    QApplication::processEvents();
    EXPECT_EQ(listener.connections(), 0) << listener.received().toStdString();
    EXPECT_EQ(web()->url().path(), QStringLiteral("/promo/p.htm"));
}

TEST_F(MainWindowReportsTest, TheCustomersReportShowsInTheWebViewAndStopsThePageTimer)
{
    m_form->tmrGetImagens()->start();
    m_reports->Clientes1Click();
    EXPECT_FALSE(m_form->tmrGetImagens()->isActive());
    ASSERT_TRUE(completes(*web(), QUrl::fromLocalFile(m_folder.file(QStringLiteral("RELATORIOS/RelCli.htm")))))
        << ::testing::PrintToString(web()->completedUrl());
    EXPECT_EQ(web()->title(), QStringLiteral("Tessora - Relatório de clientes"));
    // Its columns wider than the view are reached with the scroll bar.
    EXPECT_TRUE(web()->page()->settings()->testAttribute(QWebEngineSettings::ShowScrollBars));
}

TEST_F(MainWindowReportsTest, TheTitlesReportGoesIntoTheReportViewer)
{
    // Answers the picker as the user would: all customers, then "Gerar".
    const auto pickAll = [] {
        QTimer::singleShot(0, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* picker = qobject_cast<core::TfrmClientes*>(w); picker && picker->isVisible()) {
                    picker->chkTodos()->click();
                    picker->btnGerar()->click();
                }
        });
    };
    pickAll();
    m_reports->btnTitulosClick();
    ASSERT_EQ(m_dialogs.texts().size(), 1);
    EXPECT_EQ(m_dialogs.texts().first(), QStringLiteral("Não existem títulos em aberto, ou a carga de dados está desatualizada!"));

    m_creation.database().Sessao().startIfNeeded();
    platform::db::Statement(m_creation.database().db(), m_creation.database().Sessao(),
                            QStringLiteral("INSERT INTO CLIENTE (COD_CLI, RAZAO, LIMITE) VALUES (7, 'FARMÁCIA <SÃO JOÃO>', 100)"))
        .execute();
    platform::db::Statement(m_creation.database().db(), m_creation.database().Sessao(),
                            QStringLiteral("INSERT INTO TITULOS (COD_CLI, TITULO, VENCIMENTO, VALOR) VALUES (7, 'T1', '2026-11-30', 10)"))
        .execute();
    m_creation.database().Sessao().commitRetaining();
    m_form->tmrGetImagens()->start();
    pickAll();
    m_reports->btnTitulosClick();
    EXPECT_FALSE(m_form->tmrGetImagens()->isActive());
    const QString shown = m_form->HTMLViewer1()->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("RELATORIO DE TITULOS")));
    EXPECT_TRUE(shown.contains(QStringLiteral("7 - FARMÁCIA <SÃO JOÃO>")));
    EXPECT_TRUE(shown.contains(QStringLiteral("01/12/2026 09:00")));
    EXPECT_TRUE(m_folder.exists(QStringLiteral("RELATORIOS/titulos.html")));
}

} // namespace
