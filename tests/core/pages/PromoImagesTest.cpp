/*
 * Tests PromoImages::PreparePromoImages, which files received images and pages into IMG/LOGO and
 * IMG/PROMO of the program folder. It also tests BannerStyle::ApplyBannerStyle, which links local
 * banner pages to a generated style sheet. Loose images with no received page replace IMG/LOGO's
 * contents, with an indice.htm naming one of them. A received indice.htm moves to IMG/PROMO with
 * only the images it names that are bare, real image files. promo.zip is unpacked there once per
 * run, tracked by the unpacked flag. The sheet carries the background colour and the logo image,
 * and a web base leaves everything untouched.
 */
#include "core/pages/BannerSettings.h"
#include "core/pages/BannerStyle.h"
#include "core/pages/PromoImages.h"
#include "platform/zip/ZipArchive.h"
#include "support/TempProgramFolder.h"

#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

using core::BannerSettings;
using core::BannerStyle;
using core::PromoImages;
using testing_support::TempProgramFolder;

namespace {

// The start of a PNG file, as an image viewer recognises one.
const QByteArray pngBytes = QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

TEST(PromoImagesTest, AReceivedLogoMovesToItsFolderWithAPageOfItsOwn)
{
    TempProgramFolder folder;
    folder.write(QStringLiteral("IMG/LOGO/old.png"), "old");
    // A name containing quotes checks that the page writes them as &quot;, so they cannot end the
    // SRC attribute.
    folder.write(QStringLiteral("IMG/a \"logo\".png"), "A");
    folder.write(QStringLiteral("IMG/b.png"), "B");
    bool unpacked = false;
    PromoImages::PreparePromoImages(unpacked);
    EXPECT_FALSE(folder.exists(QStringLiteral("IMG/LOGO/old.png")));
    EXPECT_EQ(folder.read(QStringLiteral("IMG/LOGO/b.png")), "B");
    EXPECT_FALSE(folder.exists(QStringLiteral("IMG/b.png")));
    EXPECT_EQ(folder.read(QStringLiteral("IMG/LOGO/indice.htm")),
              "<html><body><center><img SRC=\"a &quot;logo&quot;.png\"></center></body></html>\r\n");
    // No archive was present, so unpacked stays false.
    EXPECT_FALSE(unpacked);
}

// Image names come from a received page: only bare names of files in the program folder move.
TEST(PromoImagesTest, AReceivedPromotionalPageMovesWithItsImagesOnly)
{
    TempProgramFolder folder;
    folder.write(QStringLiteral("banner.png"), pngBytes);
    folder.write(QStringLiteral("secret.txt"), "secret");
    folder.write(QStringLiteral("DB/SB1.gdb"), "database");
    folder.write(QStringLiteral("IMG/PROMO/stale.png"), "stale");
    folder.write(QStringLiteral("promo.htm"), "x");
    // The page names one real image in the program folder, plus files reached by a parent step, a
    // subfolder, an absolute path and a drive prefix; none of those may move.
    folder.write(QStringLiteral("indice.htm"),
                 "<html><body>\r\n<img src=\"banner.png\">\r\n<img src=\"../secret.txt\">\r\n<img src=\"DB/SB1.gdb\">\r\n"
                 "<img src=\"/etc/hostname\">\r\n<img src=\"C:secret.txt\">\r\n</body></html>");
    ASSERT_TRUE(platform::zip::addToZip(folder.file(QStringLiteral("promo.zip")), {folder.file(QStringLiteral("promo.htm"))}).ok());
    bool unpacked = false;
    PromoImages::PreparePromoImages(unpacked);
    EXPECT_EQ(folder.read(QStringLiteral("IMG/PROMO/banner.png")), pngBytes);
    EXPECT_FALSE(folder.exists(QStringLiteral("banner.png")));
    EXPECT_TRUE(folder.exists(QStringLiteral("secret.txt")));
    EXPECT_TRUE(folder.exists(QStringLiteral("DB/SB1.gdb")));
    EXPECT_FALSE(folder.exists(QStringLiteral("IMG/PROMO/secret.txt")));
    // What was already in IMG/PROMO is cleared before the new page's images arrive.
    EXPECT_FALSE(folder.exists(QStringLiteral("IMG/PROMO/stale.png")));
    EXPECT_TRUE(folder.exists(QStringLiteral("IMG/PROMO/indice.htm")));
    EXPECT_FALSE(folder.exists(QStringLiteral("indice.htm")));
    EXPECT_FALSE(folder.exists(QStringLiteral("promo.zip")));
    // The archive is unpacked into IMG\PROMO and kept, once per run.
    EXPECT_TRUE(unpacked);
    EXPECT_TRUE(folder.exists(QStringLiteral("IMG/PROMO/promo.zip")));
    EXPECT_EQ(folder.read(QStringLiteral("IMG/PROMO/promo.htm")), "x");
    QFile::remove(folder.file(QStringLiteral("IMG/PROMO/promo.htm")));
    // With unpacked already true, the archive is not unpacked again, so the removed page stays
    // gone.
    PromoImages::PreparePromoImages(unpacked);
    EXPECT_FALSE(folder.exists(QStringLiteral("IMG/PROMO/promo.htm")));

    // Only the first src on a line is taken, and an unclosed value runs to the end of the text.
    EXPECT_EQ(PromoImages::imageNames(QStringLiteral("<img src=\"a.png\"><img src=\"b.png\">\n<img src=\"c.png")),
              (QStringList{QStringLiteral("a.png"), QStringLiteral("c.png")}));
}

// A received page names the program's own files as its images: none of them moves, nor a file
// that only looks like an image by its name, nor what a link leads to; real images still do.
TEST(PromoImagesTest, AReceivedPageMovesImagesOnlyNeverTheProgramsOwnFiles)
{
    TempProgramFolder folder;
    folder.ship(QStringLiteral("settings.conf"));
    folder.ship(QStringLiteral("db.XML"));
    folder.ship(QStringLiteral("CONF.json"));
    const QStringList own{QStringLiteral("settings.conf"), QStringLiteral("db.XML"), QStringLiteral("CONF.json"),
                          QStringLiteral("sorvanel"), QStringLiteral("tessora"), QStringLiteral("vandrel"),
                          QStringLiteral("Convert.so"), QStringLiteral("Brevanto.so"), QStringLiteral("tessora.ini"),
                          QStringLiteral("APPLICATION.LOC"), QStringLiteral("ALTER.CFG"), QStringLiteral("tessora.lock")};
    // Each own file's content is recorded so any change or move shows afterwards; files not
    // shipped get content of their own first.
    QMap<QString, QByteArray> before;
    for (const QString& name : own) {
        if (!folder.exists(name))
            folder.write(name, "own file " + name.toUtf8());
        before[name] = folder.read(name);
    }
    // Named as an image, but the settings or plain text inside.
    ASSERT_TRUE(QFile::link(folder.file(QStringLiteral("settings.conf")), folder.file(QStringLiteral("linked.png"))));
    folder.write(QStringLiteral("text.png"), "password=quillfern");
    folder.write(QStringLiteral("photo.JPG"), QByteArray("\xff\xd8\xff\xe0", 4) + "jpeg");
    folder.write(QStringLiteral("banner.png"), pngBytes);
    QByteArray page = "<html><body>\r\n";
    // BANNER.png differs in case from the file banner.png, yet the file is expected to move, so
    // names are matched without regard to case.
    for (const QString& name : own + QStringList{QStringLiteral("linked.png"), QStringLiteral("text.png"), QStringLiteral("photo.JPG"),
                                                QStringLiteral("BANNER.png")})
        page += "<img src=\"" + name.toUtf8() + "\">\r\n";
    folder.write(QStringLiteral("indice.htm"), page + "</body></html>");
    folder.write(QStringLiteral("promo.htm"), "x");
    ASSERT_TRUE(platform::zip::addToZip(folder.file(QStringLiteral("promo.zip")), {folder.file(QStringLiteral("promo.htm"))}).ok());

    bool unpacked = false;
    PromoImages::PreparePromoImages(unpacked);

    for (const QString& name : own) {
        EXPECT_EQ(folder.read(name), before[name]) << name.toStdString();
        EXPECT_FALSE(folder.exists(QStringLiteral("IMG/PROMO/") + name)) << name.toStdString();
    }
    // The link and the text file carry image names but not image content, so both stay where they
    // are.
    for (const char* stays : {"linked.png", "text.png"}) {
        EXPECT_TRUE(folder.exists(QLatin1String(stays))) << stays;
        EXPECT_FALSE(folder.exists(QStringLiteral("IMG/PROMO/") + QLatin1String(stays))) << stays;
    }
    EXPECT_EQ(folder.read(QStringLiteral("IMG/PROMO/banner.png")), pngBytes);
    EXPECT_TRUE(folder.exists(QStringLiteral("IMG/PROMO/photo.JPG")));
    EXPECT_TRUE(folder.exists(QStringLiteral("IMG/PROMO/indice.htm")));
}

TEST(BannerStyleTest, LocalPagesTakeTheStyleSheetOnce)
{
    TempProgramFolder folder;
    // A name with a quote and a closing parenthesis checks the escaping inside the sheet's url().
    folder.write(QStringLiteral("IMG/LOGO/Marca \")x.png"), "png");
    folder.write(QStringLiteral("IMG/LOGO/indice.htm"), "<html><head><title>l</title></head><BODY><img SRC=\"Marca \")x.png\"></BODY></html>");
    folder.write(QStringLiteral("IMG/PROMO/indice.htm"), "<p>Oferta</p>");
    BannerSettings settings;
    // With no settings file the base is local, which is what lets ApplyBannerStyle rewrite the
    // pages.
    ASSERT_TRUE(settings.ReadBannerPaths({}).ok());
    BannerStyle::ApplyBannerStyle(settings, QStringLiteral("$00FF80"));

    // Named relative to the pages, which are shown confined to their folder and the sheets.
    const QString sheetUrl = QStringLiteral("../../TEMPLATES/CSS/indice.css");
    const QByteArray logo = folder.read(QStringLiteral("IMG/LOGO/indice.htm"));
    // The link goes right after <head>, and the logo page's body and img get ids for the sheet;
    // the promotional page, which has no head, gets html and head wrapped around its content.
    EXPECT_EQ(QString::fromLatin1(logo), QStringLiteral("<html><head>\r\t<link href=\"") + sheetUrl +
                                             QStringLiteral("\" rel=\"stylesheet\"><title>l</title></head><BODY id=\"body-logo\"><img id=\"img-logo\" SRC=\"Marca \")x.png\"></BODY></html>"));
    EXPECT_EQ(QString::fromLatin1(folder.read(QStringLiteral("IMG/PROMO/indice.htm"))),
              QStringLiteral("<html><head><link href=\"") + sheetUrl + QStringLiteral("\" rel=\"stylesheet\"></head><p>Oferta</p></html>"));
    const QByteArray sheet = folder.read(QStringLiteral("TEMPLATES/CSS/indice.css"));
    EXPECT_TRUE(sheet.contains("background-color: #00FF80 !important;\r"));
    // The file name cannot end the url() early.
    EXPECT_TRUE(sheet.contains("url(\"../../IMG/LOGO/Marca%20%22%29x.png\")"));
    // The sheet separates lines with carriage returns only.
    EXPECT_FALSE(sheet.contains('\n'));

    // Linked already: the pages stay, the sheet is written again.
    QFile::remove(folder.file(QStringLiteral("TEMPLATES/CSS/indice.css")));
    // A colour text that cannot be read gives the default colour in the sheet, while pages already
    // linked are left byte for byte.
    BannerStyle::ApplyBannerStyle(settings, QStringLiteral("nonsense"));
    EXPECT_EQ(folder.read(QStringLiteral("IMG/LOGO/indice.htm")), logo);
    EXPECT_TRUE(folder.read(QStringLiteral("TEMPLATES/CSS/indice.css")).contains("#C0DCC0 !important"));

    // A page linked to the sheet's file address (as written before) takes the relative one.
    const QString fileAddress = QUrl::fromLocalFile(folder.file(QStringLiteral("TEMPLATES/CSS/indice.css"))).toString();
    // The absolute file address in the link is replaced by the relative one.
    folder.write(QStringLiteral("IMG/PROMO/indice.htm"), "<html><head><link href=\"" + fileAddress.toUtf8() + "\" rel=\"stylesheet\"></head></html>");
    BannerStyle::ApplyBannerStyle(settings, QStringLiteral("$C0DCC0"));
    EXPECT_EQ(QString::fromLatin1(folder.read(QStringLiteral("IMG/PROMO/indice.htm"))),
              QStringLiteral("<html><head><link href=\"") + sheetUrl + QStringLiteral("\" rel=\"stylesheet\"></head></html>"));

    // A web base leaves everything alone.
    settings.promoBase = QStringLiteral("http://promo.example.com");
    QFile::remove(folder.file(QStringLiteral("TEMPLATES/CSS/indice.css")));
    // The sheet was removed first, so its absence shows nothing was written.
    BannerStyle::ApplyBannerStyle(settings, QStringLiteral("$C0DCC0"));
    EXPECT_FALSE(folder.exists(QStringLiteral("TEMPLATES/CSS/indice.css")));
}

} // namespace
