/*
 * Drives a shown BrowserView against a loopback HTTP server and local temporary files. load
 * navigates and waits for the view's loadCompleted signal, then returns its ok flag. title waits
 * until the page title becomes one of two values, because scripts in the page set it after the
 * load finishes. The first test checks that success follows the HTTP status and connection
 * failures rather than the page text. The second checks that pages served over HTTP can neither
 * load nor navigate to local files, while a local page may load images named relative to its
 * folder.
 */
#include "LoopbackHttp.h"
#include "platform/html/BrowserView.h"
#include "support/LogCapture.h"
#include "support/Waiting.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <gtest/gtest.h>


using platform::html::BrowserView;

namespace {

using testing_support::waitFor;

struct Load
{
    // done records that the signal arrived; ok holds its outcome and means something only when
    // done is true.
    bool done = false;
    bool ok = false;
};

Load load(BrowserView& view, const QUrl& url)
{
    Load result;
    // The lambda captures result by reference, so the connection is removed before result leaves
    // scope.
    const auto connection = QObject::connect(&view, &BrowserView::loadCompleted, [&](const QUrl&, bool ok) {
        result.done = true;
        result.ok = ok;
    });
    view.navigate(url);
    // A load that never completes fails the test with its URL named, and result.done stays false.
    EXPECT_TRUE(waitFor([&] { return result.done; })) << url.toString().toStdString();
    QObject::disconnect(connection);
    return result;
}

QString title(BrowserView& view, const QString& expectedOneOf1, const QString& expectedOneOf2)
{
    // The wait's result is ignored; if neither title appears, the current title is returned and
    // the caller's comparison fails.
    waitFor([&] { return view.title() == expectedOneOf1 || view.title() == expectedOneOf2; });
    return view.title();
}

// The load's own outcome decides, never the words on the page.
TEST(BrowserViewTest, SuccessAndFailureComeFromTheLoadNotFromThePageText)
{
    LoopbackHttp http;
    // This body contains ERROR and NOT FOUND under status 200, while the 404 and 500 bodies read
    // as success, so only the status can decide.
    http.serve(QStringLiteral("/promo.htm"), {200, "<html><body>ERRO? Nao: ERROR e NOT FOUND sao promocoes</body></html>"});
    http.serve(QStringLiteral("/gone.htm"), {404, "<html><body>Tudo certo</body></html>"});
    http.serve(QStringLiteral("/broken.htm"), {500, "<html><body>ok</body></html>"});
    BrowserView view;
    view.resize(300, 200);
    view.show();

    EXPECT_TRUE(load(view, http.url(QStringLiteral("/promo.htm?usuario=1001"))).ok);
    EXPECT_FALSE(load(view, http.url(QStringLiteral("/gone.htm"))).ok);
    EXPECT_FALSE(load(view, http.url(QStringLiteral("/broken.htm"))).ok);
    // Nobody listens on this port any more.
    QUrl closed;
    {
        LoopbackHttp gone;
        // The URL is taken while the server exists and is used after its destructor has run.
        closed = gone.url(QStringLiteral("/x.htm"));
    }
    EXPECT_FALSE(load(view, closed).ok);
    // The query string must reach the server intact.
    EXPECT_TRUE(http.requests().contains(QStringLiteral("/promo.htm?usuario=1001")));
}

TEST(BrowserViewTest, AWebPageCannotReachLocalFiles)
{
    QTemporaryDir dir;
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString secret = dir.filePath(QStringLiteral("secret.png"));
    ASSERT_TRUE(image.save(secret));
    // The title starts as wait and becomes loaded or refused, depending on whether the image
    // loads.
    const QByteArray imagePage = "<html><head><title>wait</title></head><body><img src=\"" +
                                 QUrl::fromLocalFile(secret).toEncoded() +
                                 "\" onload=\"document.title='loaded'\" onerror=\"document.title='refused'\"></body></html>";

    LoopbackHttp http;
    http.serve(QStringLiteral("/img.htm"), {200, imagePage});
    BrowserView view;
    view.resize(300, 200);
    view.show();

    ASSERT_TRUE(load(view, http.url(QStringLiteral("/img.htm"))).ok);
    // From a page served over HTTP, the absolute file URL must be refused.
    EXPECT_EQ(title(view, QStringLiteral("loaded"), QStringLiteral("refused")), QStringLiteral("refused"));

    // A local page shows the images of its folder, named relative to it, and no file address.
    const QString local = dir.filePath(QStringLiteral("img.htm"));
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(imagePage);
    file.close();
    ASSERT_TRUE(load(view, QUrl::fromLocalFile(local)).ok);
    // completedUrl reports the local file's own URL.
    EXPECT_EQ(view.completedUrl(), QUrl::fromLocalFile(local));
    // The same absolute file address fails from the local page as well.
    EXPECT_EQ(title(view, QStringLiteral("loaded"), QStringLiteral("refused")), QStringLiteral("refused"));
    QByteArray relative = imagePage;
    relative.replace(QUrl::fromLocalFile(secret).toEncoded(), "secret.png");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(relative);
    file.close();
    ASSERT_TRUE(load(view, QUrl::fromLocalFile(local)).ok);
    // Named relative to the page's folder, the same image loads.
    EXPECT_EQ(title(view, QStringLiteral("loaded"), QStringLiteral("refused")), QStringLiteral("loaded"));

    // A web page that sends the view to a local file stays where it is.
    ASSERT_TRUE(load(view, http.url(QStringLiteral("/img.htm"))).ok);
    // Refused by the engine itself (which tells the page's console) or by the view.
    testing_support::LogCapture console("js");
    // Navigation is issued by script from the HTTP page; the wait accepts either the view's
    // refused list or the engine's console message.
    view.page()->runJavaScript(QStringLiteral("window.location.href = '%1';").arg(QUrl::fromLocalFile(local).toString()));
    EXPECT_TRUE(waitFor([&] {
        return view.refused().contains(QUrl::fromLocalFile(local)) ||
               console.messages().join(u'\n').contains(QStringLiteral("Not allowed to load local resource: ") +
                                                        QUrl::fromLocalFile(local).toString());
    })) << console.messages().join(u'\n').toStdString();
    // The view still shows an http URL, so the navigation did not happen.
    EXPECT_TRUE(view.url().scheme() == QStringLiteral("http")) << view.url().toString().toStdString();
}

} // namespace

