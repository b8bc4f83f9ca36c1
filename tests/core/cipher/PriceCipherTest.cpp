/*
 * Round-trip and format tests for the price cipher over generated tables, where symbol codes start
 * with 'S' and cell codes with 'B'. Enciphering prepends '0' to the text and writes the third key
 * symbol's code, one cell code per symbol, then the second and first key symbols' codes. Strict
 * deciphering refuses any malformed text, while the lenient form returns what it can read. Tests
 * pass explicit keys to get fixed output and omit them to check drawn keys.
 */
#include "core/cipher/PriceCipher.h"

#include "CipherTestTables.h"

#include <QSet>
#include <gtest/gtest.h>

using core::DecipherMode;
using core::PriceCipher;
using namespace cipher_test;

namespace {

QString key(QChar k1, QChar k2, QChar k3)
{
    return QString(k1) + k2 + k3;
}

} // namespace

TEST(PriceCipher, EveryPlainSymbolUnderEveryKeyComesBack)
{
    const PriceCipher cipher(tables());
    // All 13³ = 2197 keys are tried. Explicit keys may use ',', '.' and '-', which lie outside the
    // default key symbols. Each key must round-trip to '0' plus the plain text, both strictly and
    // leniently.
    for (QChar k1 : Plain) {
        for (QChar k2 : Plain) {
            for (QChar k3 : Plain) {
                const auto text = cipher.encipherPriceText(Plain, key(k1, k2, k3));
                ASSERT_TRUE(text);
                const auto back = cipher.decipherPriceText(*text, DecipherMode::WholeText);
                ASSERT_TRUE(back) << back.error().toStdString();
                ASSERT_EQ(*back, QLatin1Char('0') + Plain);
                ASSERT_EQ(cipher.decipherPriceTextLenient(*text, DecipherMode::WholeText), QLatin1Char('0') + Plain);
            }
        }
    }
}

TEST(PriceCipher, LayoutIsKeyCodesAroundOneCellPerSymbol)
{
    const PriceCipher cipher(tables());
    // Working text "05": "0" (index 0) under k1 '3', "5" (index 5) under k2 '4'.
    const auto text = cipher.encipherPriceText(u"5", key(QLatin1Char('3'), QLatin1Char('4'), QLatin1Char('7')));
    ASSERT_TRUE(text);
    // S0007 is k3 '7'. B0003 is cell(0, 3). B0009 is cell(5, 4), since 5 + 4 = 9. Then come S0004
    // for k2 and S0003 for k1.
    EXPECT_EQ(*text, QStringLiteral("S0007") + QStringLiteral("B0003") + QStringLiteral("B0009")
                         + QStringLiteral("S0004") + QStringLiteral("S0003"));
}

TEST(PriceCipher, LengthIsFiveTimesSymbolsPlusFour)
{
    const PriceCipher cipher(tables());
    for (const QString& plain : {QString(), QStringLiteral("7"), QStringLiteral("12,34"), QStringLiteral("1.234.567,89"),
                                 QStringLiteral("-0.05")}) {
        // No key is given, so one is drawn. "12,34" becomes 5 × (5 + 4) = 45 characters, and an
        // empty text becomes 20.
        const auto text = cipher.encipherPriceText(plain);
        ASSERT_TRUE(text) << text.error().toStdString();
        EXPECT_EQ(text->size(), 5 * (plain.size() + 4)) << plain.toStdString();
        EXPECT_EQ(cipher.decipherPriceText(*text, DecipherMode::WholeText).value(), QLatin1Char('0') + plain);
    }
}

TEST(PriceCipher, RandomKeysVaryAndComeFromTheKeySymbols)
{
    const PriceCipher cipher(tables(QStringLiteral("258")));
    const QSet<QString> keyCodes{QStringLiteral("S0002"), QStringLiteral("S0005"), QStringLiteral("S0008")};
    QSet<QString> results;
    // With key symbols "258", each key code must be S0002, S0005 or S0008: the first five
    // characters are k3, the last five are k1, and the five before those are k2. Fifty runs must
    // give at least two distinct texts.
    for (int i = 0; i < 50; ++i) {
        const QString text = cipher.encipherPriceText(u"19,99").value();
        results.insert(text);
        EXPECT_TRUE(keyCodes.contains(text.left(5)));
        EXPECT_TRUE(keyCodes.contains(text.right(5)));
        EXPECT_TRUE(keyCodes.contains(text.mid(text.size() - 10, 5)));
        EXPECT_EQ(cipher.decipherPriceText(text, DecipherMode::WholeText).value(), QStringLiteral("019,99"));
    }
    EXPECT_GT(results.size(), 1);
}

TEST(PriceCipher, ServerPrefixIsSkippedOnlyInMode1)
{
    const PriceCipher cipher(tables());
    // Five filler characters precede a valid text. Only SkipServerPrefix drops them; a whole-text
    // read fails when strict and returns something else when lenient.
    const QString text = QStringLiteral("XXXXX") + cipher.encipherPriceText(u"-12.34").value();
    EXPECT_EQ(cipher.decipherPriceText(text, DecipherMode::SkipServerPrefix).value(), QStringLiteral("0-12.34"));
    EXPECT_FALSE(cipher.decipherPriceText(text, DecipherMode::WholeText));
    EXPECT_NE(cipher.decipherPriceTextLenient(text, DecipherMode::WholeText), QStringLiteral("0-12.34"));
    EXPECT_EQ(cipher.decipherPriceTextLenient(text, DecipherMode::SkipServerPrefix), QStringLiteral("0-12.34"));
}

TEST(PriceCipher, StrictDecipherRefusesDamagedTexts)
{
    const PriceCipher cipher(tables());
    const QString good = cipher.encipherPriceText(u"12,34", key(QLatin1Char('1'), QLatin1Char('2'), QLatin1Char('3'))).value();
    // Position 10 starts the third group, which is the cell of '1'. The last five characters are
    // k1's code, replaced here by a cell code.
    QString unknownGroup = good;
    unknownGroup.replace(10, 5, QStringLiteral("Q0000"));
    QString unknownKey = good;
    unknownKey.replace(good.size() - 5, 5, QStringLiteral("B0001"));
    struct Case
    {
        const char* what;
        QString text;
        DecipherMode mode;
    };
    const Case cases[] = {
        {"empty", QString(), DecipherMode::WholeText},
        {"key codes without a symbol", QStringLiteral("S0001S0002S0003"), DecipherMode::WholeText},
        {"one character missing", good.chopped(1), DecipherMode::WholeText},
        {"one character too many", good + QLatin1Char('S'), DecipherMode::WholeText},
        {"a group that is no cell code", unknownGroup, DecipherMode::WholeText},
        {"a key code that is no symbol code", unknownKey, DecipherMode::WholeText},
        {"a server text without its prefix", good.mid(5), DecipherMode::SkipServerPrefix},
        {"a prefix alone", QStringLiteral("XXX"), DecipherMode::SkipServerPrefix},
    };
    // Every damaged text must be refused; on an unexpected success the message shows what was
    // read.
    for (const Case& c : cases) {
        const auto result = cipher.decipherPriceText(c.text, c.mode);
        EXPECT_FALSE(result) << c.what << " gave " << (result ? result->toStdString() : std::string());
    }
}

TEST(PriceCipher, LenientDecipherSkipsWhatItCannotRead)
{
    const PriceCipher cipher(tables());
    const QString good = cipher.encipherPriceText(u"12,34", key(QLatin1Char('1'), QLatin1Char('2'), QLatin1Char('3'))).value();
    QString unknownGroup = good;
    unknownGroup.replace(10, 5, QStringLiteral("Q0000"));  // the group of "1"
    struct Case
    {
        const char* what;
        QString text;
        QString expected;
    };
    // Lenient reading drops a group it cannot match, so '1' vanishes from "012,34". A text too
    // short for a body gives an empty string.
    const Case cases[] = {
        {"unreadable group dropped", unknownGroup, QStringLiteral("02,34")},
        {"too short for a body", QStringLiteral("S0001S0002"), QString()},
        {"empty", QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cipher.decipherPriceTextLenient(c.text, DecipherMode::WholeText), c.expected) << c.what;
}

TEST(PriceCipher, EncipheringRefusesWhatItCannotCarry)
{
    const PriceCipher cipher(tables());
    // 'a' and the blank are not plain symbols. A two-symbol key is refused, and so is a key
    // holding 'x'.
    EXPECT_FALSE(cipher.encipherPriceText(u"12a34"));
    EXPECT_FALSE(cipher.encipherPriceText(u"1 234,00"));
    EXPECT_FALSE(cipher.encipherPriceText(u"5", u"12"));
    EXPECT_FALSE(cipher.encipherPriceText(u"5", u"1x3"));
}
