/*
 * Tests the splash form Tfrmsplash, built from a logo path and a version text. showsLogo is true
 * only when the file loads as an image. versionText prefixes the version with "Versão ", even when
 * the version is empty.
 */
#include "core/mainwindow/Tfrmsplash.h"

#include "support/TempProgramFolder.h"

#include <QImage>
#include <gtest/gtest.h>

using core::Tfrmsplash;
using testing_support::TempProgramFolder;

namespace {

TEST(TfrmsplashTest, ShowsTheLogoWhenItLoadsAndTheBuiltInPictureOtherwise)
{
    TempProgramFolder folder;
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    // The logo is saved as a real JPEG so it loads; broken.jpg has the right extension but no
    // image content.
    ASSERT_TRUE(logo.save(folder.file(QStringLiteral("logo.jpg")), "JPG"));
    folder.write(QStringLiteral("broken.jpg"), "not a picture");

    EXPECT_TRUE(Tfrmsplash(folder.file(QStringLiteral("logo.jpg")), QString()).showsLogo());
    EXPECT_FALSE(Tfrmsplash(folder.file(QStringLiteral("broken.jpg")), QString()).showsLogo());
    EXPECT_FALSE(Tfrmsplash(folder.file(QStringLiteral("missing.jpg")), QString()).showsLogo());
}

TEST(TfrmsplashTest, VersionLabel)
{
    EXPECT_EQ(Tfrmsplash(QString(), QStringLiteral("1.2.0.15.")).versionText(), QStringLiteral("Versão 1.2.0.15."));
    EXPECT_EQ(Tfrmsplash(QString(), QString()).versionText(), QStringLiteral("Versão "));
}

} // namespace
