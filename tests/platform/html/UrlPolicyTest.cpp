#include "platform/html/UrlPolicy.h"

#include <gtest/gtest.h>

using platform::html::UrlPolicy;

namespace {

struct LoadCase
{
    const char* request;
    const char* page;
    bool allowed;
};

TEST(UrlPolicyTest, AWebPageReachesNoLocalFile)
{
    const LoadCase cases[] = {
        {"file:///etc/passwd", "http://promo.example.com/p.htm", false},
        {"file:///C:/Tessora/IMG/x.png", "https://promo.example.com/", false},
        {"FILE:///etc/passwd", "HTTPS://promo.example.com/", false},
        {"filesystem:http://promo.example.com/temporary/a", "http://promo.example.com/", false},
        {"http://promo.example.com/banner.png", "http://promo.example.com/p.htm", true},
        // Local pages keep their own images and style sheets.
        {"file:///opt/tessora/IMG/PROMO/banner.png", "file:///opt/tessora/IMG/PROMO/indice.htm", true},
        {"file:///opt/tessora/TEMPLATES/CSS/indice.css", "file:///opt/tessora/IMG/LOGO/indice.htm", true},
        // A top-level load the program makes has no requesting page.
        {"file:///opt/tessora/TEMPLATES/indice_empty.htm", "", true},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(std::string(c.request) + " from " + c.page);
        EXPECT_EQ(UrlPolicy::mayLoad(QUrl(QString::fromLatin1(c.request)), QUrl(QString::fromLatin1(c.page))), c.allowed);
    }
}

TEST(UrlPolicyTest, OnlyTheProgramTakesAViewFromTheWebToALocalFile)
{
    const QUrl web(QStringLiteral("http://promo.example.com/p.htm"));
    const QUrl empty(QStringLiteral("file:///opt/tessora/TEMPLATES/indice_empty.htm"));
    EXPECT_FALSE(UrlPolicy::mayNavigate(web, empty, false));
    EXPECT_TRUE(UrlPolicy::mayNavigate(web, empty, true));
    EXPECT_TRUE(UrlPolicy::mayNavigate(web, QUrl(QStringLiteral("https://other.example.com/")), false));
    EXPECT_TRUE(UrlPolicy::mayNavigate(empty, QUrl(QStringLiteral("file:///opt/tessora/IMG/PROMO/indice.htm")), false));
}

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
