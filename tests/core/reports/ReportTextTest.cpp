#include "core/reports/ReportText.h"

#include <gtest/gtest.h>

using core::ReportText;

namespace {

TEST(ReportTextTest, MarkUpCharactersOfAValueAreEscaped)
{
    const std::pair<const char*, const char*> cases[] = {
        {"VIDA & SAÚDE", "VIDA &amp; SAÚDE"},
        {"<b>bold</b>", "&lt;b&gt;bold&lt;/b&gt;"},
        {"\"O BOTICÁRIO\"", "&quot;O BOTICÁRIO&quot;"},
        {"D'ÁVILA", "D&#39;ÁVILA"},
        {"&amp;", "&amp;amp;"},
        {"", ""},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(ReportText::escape(QString::fromUtf8(value)), QString::fromUtf8(expected)) << value;
}

TEST(ReportTextTest, PlaceholdersAreFilledInOnePass)
{
    // A value holding a placeholder name is copied as it is, never filled again.
    EXPECT_EQ(ReportText::fill(QStringLiteral("<p>#RAZAO</p><p>#NOW</p>"),
                               {{QStringLiteral("#NOW"), QStringLiteral("01/12/2026 10:30")}, {QStringLiteral("#RAZAO"), QStringLiteral("#NOW #RAZAO")}}),
              QStringLiteral("<p>#NOW #RAZAO</p><p>01/12/2026 10:30</p>"));
    // The longest name wins where one begins another, whatever order the values come in.
    EXPECT_EQ(ReportText::fill(QStringLiteral("#TOTAL|#TOTALV"),
                               {{QStringLiteral("#TOTAL"), QStringLiteral("10")}, {QStringLiteral("#TOTALV"), QStringLiteral("4")}}),
              QStringLiteral("10|4"));
    EXPECT_EQ(ReportText::fill(QStringLiteral("#TOTALV|#TOTAL"),
                               {{QStringLiteral("#TOTAL"), QStringLiteral("10")}, {QStringLiteral("#TOTALV"), QStringLiteral("4")}}),
              QStringLiteral("4|10"));
    // Each placeholder at its first occurrence only; colours and unknown names stay.
    EXPECT_EQ(ReportText::fill(QStringLiteral("<font color=\"#CORV\">#X #CORV #C0C0C0</font>"), {{QStringLiteral("#CORV"), QStringLiteral("red")}}),
              QStringLiteral("<font color=\"red\">#X #CORV #C0C0C0</font>"));
}

TEST(ReportTextTest, CharactersTheCodePageLacksBecomeReferences)
{
    const QByteArray bytes = ReportText::toCodePage(QStringLiteral("Ação € → 😀"));
    EXPECT_EQ(bytes, QByteArray("A\xe7\xe3o \x80 &#8594; &#128512;"));
}

} // namespace
