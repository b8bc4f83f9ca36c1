#include "platform/os/QuotedPart.h"

#include <QByteArray>
#include <gtest/gtest.h>

using platform::os::quotedPart;
using platform::os::quotedPartOfUtf8;

namespace {

// Where a quote is cut: never inside a character, whether it comes as text or as UTF-8 bytes.
TEST(QuotedPartTest, AValueIsCutAfterItsLimitAndNeverInsideACharacter)
{
    const QString clef = QString::fromUtf8("\xf0\x9d\x84\x9e"); // two UTF-16 units
    struct Case
    {
        QString text;
        qsizetype limit;
        QString quoted;
    };
    const Case cases[] = {
        {QStringLiteral("ABC"), 3, QStringLiteral("ABC")},
        {QStringLiteral("ABCD"), 3, QStringLiteral("ABC…")},
        {QString(), 3, QString()},
        {QStringLiteral("AB") + clef + QStringLiteral("C"), 3, QStringLiteral("AB…")},
        {QStringLiteral("A") + clef + QStringLiteral("C"), 3, QStringLiteral("A") + clef + QStringLiteral("…")},
        {QStringLiteral("JOÃO DA SILVA"), 4, QStringLiteral("JOÃO…")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quotedPart(c.text, c.limit), c.quoted) << c.text.toStdString();
        EXPECT_EQ(quotedPartOfUtf8(c.text.toUtf8(), c.limit), c.quoted) << c.text.toStdString();
    }
    // Bytes far beyond the limit: only their start is read, ending on a whole character.
    const QByteArray name = QByteArray("Ã").repeated(8 * 1024 * 1024);
    EXPECT_EQ(quotedPartOfUtf8(name), QString(QStringLiteral("Ã")).repeated(platform::os::QuotedLength) + QStringLiteral("…"));
    EXPECT_EQ(quotedPartOfUtf8(QByteArray("A") + name, 2), QStringLiteral("AÃ…"));
}

// A received value never reaches a message or a memo with its control characters: each shows as
// a visible mark, whether it comes as text or as UTF-8 bytes, and a whole message keeps its own
// line breaks.
TEST(QuotedPartTest, ControlCharactersAreShownAsVisibleMarks)
{
    struct Case
    {
        QString text;
        QString quoted;
    };
    const Case cases[] = {
        {QStringLiteral("A\r\nB"), QStringLiteral("A\u240d\u240aB")},
        {QStringLiteral("ESC\x1b[2J"), QStringLiteral("ESC\u241b[2J")},
        {QString(QStringLiteral("N")) + QChar(u'\0') + QStringLiteral("UL"), QStringLiteral("N\u2400UL")},
        {QStringLiteral("BEL\x07 TAB\t DEL\x7f"), QStringLiteral("BEL\u2407 TAB\u2409 DEL\u2421")},
        {QStringLiteral("abc\u202Efdp.exe"), QStringLiteral("abc[U+202E]fdp.exe")},
        {QStringLiteral("\u2066x\u2069 \u200F \u0085 \u2028"), QStringLiteral("[U+2066]x[U+2069] [U+200F] [U+0085] [U+2028]")},
        {QStringLiteral("JOÃO D'ÁVILA"), QStringLiteral("JOÃO D'ÁVILA")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quotedPart(c.text), c.quoted) << c.text.toStdString();
        EXPECT_EQ(quotedPartOfUtf8(c.text.toUtf8()), c.quoted) << c.text.toStdString();
    }
    // The limit counts the value's own characters, not its marks.
    EXPECT_EQ(quotedPart(QStringLiteral("\r\r\r\r"), 2), QStringLiteral("\u240d\u240d…"));
    EXPECT_EQ(platform::os::shownStart(QStringLiteral("Linha 1\rLinha 2\x07"), 100), QStringLiteral("Linha 1\rLinha 2\u2407"));
}

} // namespace
