/*
 * Tests where the banner pages come from. BannerSettings::ReadBannerPaths fills the settings from
 * the received PARAM_PE._json or PARAM_PE.json; without either it keeps the local pages and the
 * given user code. PageAddresses::of turns the settings into the promotional and logo page
 * addresses. It accepts only http and https bases and otherwise falls back to the local indice.htm
 * pages. PageFallback::after decides what to show after a page load.
 */
#include "core/pages/BannerSettings.h"
#include "core/pages/PageAddresses.h"
#include "core/pages/PageFallback.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

using core::BannerSettings;
using core::PageAddresses;
using core::PageFallback;
using testing_support::TempProgramFolder;

namespace {

// Builds settings for a web base with fixed page names, so only the base and the user code vary
// between cases.
BannerSettings remote(const QString& base, const QString& user = QStringLiteral("1001"))
{
    BannerSettings settings;
    settings.promoBase = base;
    settings.promoPage = QStringLiteral("promo.htm");
    settings.logoPage = QStringLiteral("logo.htm");
    settings.userCode = user;
    return settings;
}

TEST(PageSettingsTest, WithoutASettingsFileTheLocalPagesAreShownWithoutUserCode)
{
    TempProgramFolder folder;
    BannerSettings settings;
    // The user code passed in is used when there is no settings file.
    ASSERT_TRUE(settings.ReadBannerPaths(QStringLiteral("77")).ok());
    EXPECT_TRUE(settings.isLocal());
    EXPECT_EQ(settings.userCode, QStringLiteral("77"));
    const auto addresses = PageAddresses::of(settings);
    EXPECT_FALSE(addresses.remote);
    EXPECT_EQ(addresses.promo, QUrl::fromLocalFile(folder.path() + QStringLiteral("/IMG/PROMO/indice.htm")));
    EXPECT_EQ(addresses.logo, QUrl::fromLocalFile(folder.path() + QStringLiteral("/IMG/LOGO/indice.htm")));
    // Local pages carry no query, so the user code is not added.
    EXPECT_FALSE(addresses.promo.toString().contains(QStringLiteral("usuario")));
}

// The hardening of the addresses: only http and https bases, the user code encoded, local
// folders only as bare names.
TEST(PageSettingsTest, AddressesFromTheSettings)
{
    TempProgramFolder folder;
    struct Case { QString base; QString user; const char* promo; };
    const Case cases[] = {
        {QStringLiteral("http://promo.example.com/"), QStringLiteral("1001"), "http://promo.example.com/promo/promo.htm?usuario=1001"},
        {QStringLiteral("https://promo.example.com"), QStringLiteral("10 01&x=1#a"), "https://promo.example.com/promo/promo.htm?usuario=10%2001%26x%3D1%23a"},
        {QStringLiteral("HTTP://10.0.0.5:8080/tessora/"), QStringLiteral(""), "http://10.0.0.5:8080/tessora/promo/promo.htm?usuario="},
        // Refused: not a web address; the local pages stand in.
        {QStringLiteral("ftp://promo.example.com/"), QStringLiteral("1"), nullptr},
        {QStringLiteral("file:///etc/"), QStringLiteral("1"), nullptr},
        {QStringLiteral("javascript:alert(1)//"), QStringLiteral("1"), nullptr},
        {QStringLiteral("C:\\Tessora\\IMG\\"), QStringLiteral("1"), nullptr},
        {QStringLiteral("http:///promo"), QStringLiteral("1"), nullptr},
    };
    for (const Case& c : cases) {
        // Tags every failure inside the loop with the base being tried.
        SCOPED_TRACE(c.base.toStdString());
        const auto addresses = PageAddresses::of(remote(c.base, c.user));
        if (c.promo) {
            EXPECT_TRUE(addresses.remote);
            // The promo address is base, promo folder, page and a usuario query. The user code is
            // percent-encoded, as in the second case, so its spaces, &, = and # stay inside the
            // value.
            EXPECT_EQ(addresses.promo.toString(QUrl::FullyEncoded), QLatin1String(c.promo));
            EXPECT_TRUE(addresses.logo.toString().contains(QStringLiteral("/logo/logo.htm?usuario=")));
        } else {
            EXPECT_FALSE(addresses.remote);
            // A refused base is flagged, and the promotional page falls back to the local one.
            EXPECT_TRUE(addresses.refusedBase);
            EXPECT_EQ(addresses.promo, QUrl::fromLocalFile(folder.path() + QStringLiteral("/IMG/PROMO/indice.htm")));
        }
    }
    // A value that is already well formed comes back unchanged.
    EXPECT_EQ(PageAddresses::normalisedBase(QStringLiteral("http://a.example.com/")), QStringLiteral("http://a.example.com/"));
    EXPECT_EQ(PageAddresses::normalisedFolder(QStringLiteral("PROMO/")), QStringLiteral("PROMO/"));

    // A local folder that is not a bare name falls back to its default.
    BannerSettings local;
    local.promoBase = BannerSettings::localBase();
    // A path with parent steps and an absolute path are both not bare names.
    local.promoFolder = QStringLiteral("../../etc");
    local.logoFolder = QStringLiteral("/etc");
    const auto addresses = PageAddresses::of(local);
    EXPECT_EQ(addresses.promo, QUrl::fromLocalFile(folder.path() + QStringLiteral("/IMG/PROMO/indice.htm")));
    EXPECT_EQ(addresses.logo, QUrl::fromLocalFile(folder.path() + QStringLiteral("/IMG/LOGO/indice.htm")));
}

TEST(PageSettingsTest, TheSettingsFileSetsWhatItHas)
{
    TempProgramFolder folder;
    // Entries apply in order. In the second entry the empty CPRMPE keeps the first entry's base
    // and the empty CLOG keeps the default LOGO folder, while OFERTAS replaces P1 and the empty
    // USU is taken.
    folder.write(QStringLiteral("receber/tudo/PARAM_PE.json"),
                 R"({"CAD":[{"CPRMPE":"http://old.example.com","CPRM":"P1","USU":"5"},)"
                 R"({"CPRMPE":"","CPRM":"OFERTAS","CLOG":"","HTMLP":"o.htm","HTMLL":"l.htm","USU":""}]})");
    BannerSettings settings;
    ASSERT_TRUE(settings.ReadBannerPaths(QStringLiteral("77")).ok());
    EXPECT_EQ(settings.promoBase, QStringLiteral("http://old.example.com"));
    EXPECT_EQ(settings.promoFolder, QStringLiteral("OFERTAS"));
    EXPECT_EQ(settings.logoFolder, QStringLiteral("LOGO"));
    EXPECT_EQ(settings.promoPage, QStringLiteral("o.htm"));
    EXPECT_EQ(settings.userCode, QString()); // "USU" is taken even when empty

    // The imported file (._json) wins over a newer .json; an empty base keeps the local pages.
    folder.write(QStringLiteral("receber/tudo/PARAM_PE._json"), R"({"CAD":[{"CPRMPE":"","USU":1001}]})");
    ASSERT_TRUE(settings.ReadBannerPaths(QStringLiteral("77")).ok());
    EXPECT_TRUE(settings.isLocal());
    // A numeric USU is taken as its text.
    EXPECT_EQ(settings.userCode, QStringLiteral("1001"));

    // A truncated file makes the read fail and resets the settings to the local pages with the
    // user code passed in.
    folder.write(QStringLiteral("receber/tudo/PARAM_PE._json"), "{\"CAD\":[{\"CPRMPE\":");
    const auto broken = settings.ReadBannerPaths(QStringLiteral("77"));
    EXPECT_FALSE(broken.ok());
    EXPECT_TRUE(settings.isLocal());
    EXPECT_EQ(settings.userCode, QStringLiteral("77"));
}

TEST(PageSettingsTest, AFailedLoadShowsTheEmptyPageAndNeverLoops)
{
    // empty is the fallback page. Addresses that are neither a file nor a web page, and an empty
    // address, are left as they are.
    const QUrl empty(QStringLiteral("file:///opt/t/TEMPLATES/indice_empty.htm"));
    const QUrl page(QStringLiteral("http://promo.example.com/p.htm"));
    using A = PageFallback::Action;
    struct Case { QUrl url; bool ok; bool exists; A action; };
    const Case cases[] = {
        {page, true, true, A::Keep},                 // whatever the page says
        {page, false, true, A::ShowEmptyPage},
        {page, false, false, A::ShowBlank},          // no empty page on disk
        {empty, false, true, A::ShowBlank},          // the empty page itself failed
        {QUrl(QStringLiteral("data:text/html,x")), false, true, A::Keep},
        {QUrl(), false, true, A::Keep},
    };
    // The empty page is never answered with ShowEmptyPage, so a failing fallback page cannot
    // reload itself over and over.
    for (const Case& c : cases)
        EXPECT_EQ(PageFallback::after(c.url, c.ok, empty, c.exists), c.action) << c.url.toString().toStdString() << c.ok << c.exists;
}

} // namespace
