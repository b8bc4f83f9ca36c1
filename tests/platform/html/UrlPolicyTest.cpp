/*
 * Tests UrlPolicy. A policy is entered with the address of the page on show, and is then asked
 * whether that page may request or navigate to other addresses and which local files it may read.
 * The static helpers that map a file to a tessora-page address and back are checked against real
 * files. These files sit in a temporary tree that holds a symbolic link.
 */
#include "platform/html/UrlPolicy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::html::UrlPolicy;

namespace {

struct RequestCase
{
    const char* request;
    bool allowed;
};

// One list covers both questions: with the flags off, a request and a page-driven navigation to
// the same address must get the same answer, while the navigation flag set to true must allow
// every address.
void expectRequests(const UrlPolicy& policy, std::initializer_list<RequestCase> cases)
{
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.request);
        const QUrl url(QString::fromLatin1(c.request));
        EXPECT_EQ(policy.mayRequest(url, false, false), c.allowed);
        EXPECT_EQ(policy.mayNavigate(url, false), c.allowed);
        // The program itself may put the view anywhere.
        EXPECT_TRUE(policy.mayNavigate(url, true));
    }
}

TEST(UrlPolicyTest, ALocalPageReachesNeitherTheNetworkNorFileAddresses)
{
    UrlPolicy policy;
    policy.enter(QUrl(QStringLiteral("file:///opt/tessora/IMG/PROMO/indice.htm")));
    // The folder is the directory of the entered file, without a trailing slash; it bounds what
    // page addresses may read.
    EXPECT_EQ(policy.folder(), QStringLiteral("/opt/tessora/IMG/PROMO"));
    expectRequests(policy, {
                               {"tessora-page://page/opt/tessora/IMG/PROMO/banner.png", true},
                               {"TESSORA-PAGE://page/opt/tessora/settings.conf", true}, // the handler reads only the folder
                               {"about:blank", true},
                               {"file:///opt/tessora/settings.conf", false},
                               {"FILE:///etc/passwd", false},
                               {"filesystem:http://promo.example.com/temporary/a", false},
                               {"http://127.0.0.1:8080/steal", false},
                               {"https://promo.example.com/banner.png", false},
                               {"ftp://promo.example.com/", false},
                               {"ws://127.0.0.1:8080/", false},
                           });
    // A data address is checked only as a request, outside the shared list, because the list also
    // asserts the navigation answer.
    EXPECT_TRUE(policy.mayRequest(QUrl(QStringLiteral("data:image/png;base64,AAAA")), false, false));
    // A WebSocket never opens, whoever asks.
    EXPECT_FALSE(policy.mayRequest(QUrl(QStringLiteral("ws://127.0.0.1:8080/")), true, true));
    // Setting only the third flag still leaves a loopback web address closed to a local page.
    EXPECT_FALSE(policy.mayRequest(QUrl(QStringLiteral("http://127.0.0.1:8080/")), false, true));
}

TEST(UrlPolicyTest, AWebPageStaysOnItsSite)
{
    UrlPolicy policy;
    policy.enter(QUrl(QStringLiteral("http://promo.example.com/promo/p.htm?usuario=1")));
    // A web page has no folder, so nothing local becomes readable from it.
    EXPECT_TRUE(policy.folder().isEmpty());
    // Same site means same host, compared without case, on the scheme's default port: explicit
    // port 80 matches, while 8080 and 8443 do not. Https on its default port counts as the same
    // site.
    expectRequests(policy, {
                               {"http://promo.example.com/banner.png", true},
                               {"http://PROMO.example.com:80/other.htm", true},
                               {"http://promo.example.com:8080/banner.png", false},
                               {"https://promo.example.com/banner.png", true}, // its secure address
                               {"https://promo.example.com:8443/banner.png", false},
                               {"http://127.0.0.1/", false},
                               {"https://cdn.example.com/x.js", false},
                               {"file:///etc/passwd", false},
                               {"tessora-page://page/opt/tessora/settings.conf", false},
                               {"ws://promo.example.com/", false},
                           });
}

TEST(UrlPolicyTest, APageFromMemoryReachesNothing)
{
    UrlPolicy policy;
    policy.enter(QUrl(QStringLiteral("data:text/html,<p>x</p>")));
    // A page loaded from a data address has no site and no folder, so even its own page scheme is
    // refused.
    expectRequests(policy, {
                               {"tessora-page://page/opt/tessora/IMG/PROMO/indice.htm", false},
                               {"http://promo.example.com/", false},
                               {"file:///etc/passwd", false},
                           });
}

TEST(UrlPolicyTest, PageAddressesCarryTheFileAndAreReadOnlyInsideTheFolders)
{
    QTemporaryDir dir;
    // Paths are compared in canonical form, so a temporary directory reached through a link still
    // compares equal to what readableFile returns.
    const QString root = QDir(dir.path()).canonicalPath();
    for (const char* name : {"IMG/PROMO/indice.htm", "IMG/PROMO/a b#1.png", "TEMPLATES/CSS/indice.css", "settings.conf"}) {
        QDir().mkpath(QFileInfo(root + u'/' + QString::fromLatin1(name)).path());
        QFile file(root + u'/' + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // link.png sits inside the page folder but points at settings.conf outside it, to show that
    // reads go by where a link points.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/settings.conf"), root + QStringLiteral("/IMG/PROMO/link.png")));

    const QString page = root + QStringLiteral("/IMG/PROMO/indice.htm");
    // pageUrl and pageFile are inverses, and shownUrl turns a page address back into the file
    // address a user would recognise; other addresses pass through unchanged.
    const QUrl pageUrl = UrlPolicy::pageUrl(page);
    EXPECT_EQ(pageUrl.scheme(), QStringLiteral("tessora-page"));
    EXPECT_EQ(UrlPolicy::pageFile(pageUrl), page);
    EXPECT_EQ(UrlPolicy::shownUrl(pageUrl), QUrl::fromLocalFile(page));
    EXPECT_EQ(UrlPolicy::shownUrl(QUrl(QStringLiteral("http://a.example.com/x"))), QUrl(QStringLiteral("http://a.example.com/x")));

    UrlPolicy policy;
    policy.enter(QUrl::fromLocalFile(page));
    // TEMPLATES/CSS becomes readable besides the page's own folder.
    policy.setAlsoReadable({root + QStringLiteral("/TEMPLATES/CSS")});
    // Relative addresses are resolved against the page address, as the view would resolve them,
    // before asking for the file.
    const auto readable = [&](const QString& relative) { return policy.readableFile(pageUrl.resolved(QUrl(relative))); };
    // Percent escapes are decoded, so a space and a '#' in the file name reach the real file.
    EXPECT_EQ(readable(QStringLiteral("a%20b%231.png")), root + QStringLiteral("/IMG/PROMO/a b#1.png"));
    EXPECT_EQ(readable(QStringLiteral("../../TEMPLATES/CSS/indice.css")), root + QStringLiteral("/TEMPLATES/CSS/indice.css"));
    EXPECT_EQ(readable(QStringLiteral("indice.htm")), page);
    // Each of these escapes the folders or is not a file: climbing with '..', a link that leads
    // out, an absolute path, a folder, a missing file, and a detour through an allowed folder and
    // back out.
    for (const char* outside : {"../../settings.conf", "link.png", "/etc/passwd", "../PROMO", "missing.png", "../../TEMPLATES/CSS/../../settings.conf"})
        EXPECT_TRUE(readable(QString::fromLatin1(outside)).isEmpty()) << outside;
    // Another scheme or host is no page address at all.
    EXPECT_TRUE(policy.readableFile(QUrl::fromLocalFile(page)).isEmpty());
    // Only the host "page" marks a page address; host "other" with the same path gives nothing.
    EXPECT_TRUE(policy.readableFile(QUrl(QStringLiteral("tessora-page://other") + pageUrl.path())).isEmpty());

    // Once the view shows a web page, no local file is read at all.
    policy.enter(QUrl(QStringLiteral("http://promo.example.com/")));
    EXPECT_TRUE(policy.readableFile(pageUrl).isEmpty());
}

// A web address needs the scheme http or https and a non-empty host; any port is allowed.
TEST(UrlPolicyTest, WebAddressesAreHttpOrHttpsWithAHost)
{
    EXPECT_TRUE(UrlPolicy::isWebUrl(QUrl(QStringLiteral("http://a.example.com"))));
    EXPECT_TRUE(UrlPolicy::isWebUrl(QUrl(QStringLiteral("https://10.0.0.5:8443/x"))));
    EXPECT_FALSE(UrlPolicy::isWebUrl(QUrl(QStringLiteral("ftp://a.example.com"))));
    EXPECT_FALSE(UrlPolicy::isWebUrl(QUrl(QStringLiteral("javascript:alert(1)"))));
    EXPECT_FALSE(UrlPolicy::isWebUrl(QUrl(QStringLiteral("http:///nohost"))));
    EXPECT_FALSE(UrlPolicy::isWebUrl(QUrl(QStringLiteral("C:\\Tessora\\IMG\\"))));
}

} // namespace
