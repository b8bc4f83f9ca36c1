/*
 * Checks IndiceEmptyPage, which turns the main-screen colour directive into the background colour
 * of TEMPLATES/indice_empty.htm. write must match a stored fixture byte for byte. htmlColour keeps
 * only a six-digit hex value after at most one "$", "#" or "$#" prefix and falls back to C0DCC0
 * for anything else. content places the chosen colour in the CSS rule.
 */
#include "core/startsteps/IndiceEmptyPage.h"

#include "support/TempProgramFolder.h"

#include <QFile>
#include <gtest/gtest.h>

using core::IndiceEmptyPage;
using testing_support::TempProgramFolder;

namespace {

QByteArray fixture(const QString& name)
{
    QFile f(testing_support::fixturePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(IndiceEmptyPageTest, TheDefaultColourGivesThePageByteForByte)
{
    TempProgramFolder folder;
    // Writes a file inside TEMPLATES so the folder exists before write puts the page there.
    folder.write(QStringLiteral("TEMPLATES/.keep"), "");
    ASSERT_TRUE(IndiceEmptyPage::write(QStringLiteral("$C0DCC0")).ok());
    const QByteArray expected = fixture(QStringLiteral("core/indice_empty_C0DCC0.htm"));
    // Guards against a missing fixture, which would otherwise be compared as an empty array.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(folder.read(QStringLiteral("TEMPLATES/indice_empty.htm")), expected);
}

TEST(IndiceEmptyPageTest, OnlyASixDigitHexColourReachesThePage)
{
    const QList<std::pair<QString, QString>> cases{
        {QStringLiteral("$C0DCC0"), QStringLiteral("C0DCC0")},
        {QStringLiteral("#ff8000"), QStringLiteral("ff8000")},
        {QStringLiteral("$#123456"), QStringLiteral("123456")},
        {QStringLiteral("0A0B0C"), QStringLiteral("0A0B0C")},
        {QString(), QStringLiteral("C0DCC0")},
        {QStringLiteral("$C0DCC"), QStringLiteral("C0DCC0")},
        {QStringLiteral("$C0DCC0F"), QStringLiteral("C0DCC0")},
        {QStringLiteral("$GGGGGG"), QStringLiteral("C0DCC0")},
        {QStringLiteral("red;}</style><script>"), QStringLiteral("C0DCC0")},
        {QStringLiteral("$$C0DCC0"), QStringLiteral("C0DCC0")},
    };
    // The fallback cases include five and seven digits, non-hex letters, markup, and a doubled
    // "$". Each must give C0DCC0, so only a well-formed value ever reaches the page.
    for (const auto& [directive, html] : cases)
        EXPECT_EQ(IndiceEmptyPage::htmlColour(directive), html) << directive.toStdString();

    // The rule's line ends with a carriage return, so the page's line breaks are part of what is
    // compared.
    EXPECT_TRUE(IndiceEmptyPage::content(QStringLiteral("#ff8000")).contains("background-color: #ff8000 !important;\r"));
}

} // namespace
