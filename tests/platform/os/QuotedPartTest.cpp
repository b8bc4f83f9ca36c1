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

} // namespace
