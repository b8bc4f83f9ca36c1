// A failure names the Qt values it compared, as text.

#include <QStringList>
#include <QUrl>
#include <gtest/gtest.h>

#include <string>

namespace {

// Pairs what GoogleTest printed for a value with what it should print, so each mismatch in the
// table reports both texts.
struct Printed
{
    std::string text;
    std::string expected;
};

template<typename T>
Printed printed(const T& value, const char* expected)
{
    // PrintToString picks up the PrintTo overloads visible for T; a QStringList has none of its
    // own and prints as a container of QString, giving "{ \"a\", \"b\" }".
    return {::testing::PrintToString(value), expected};
}

TEST(QtPrinters, QtValuesPrintAsTheirText)
{
    // Text and raw bytes differ on purpose: the QString keeps its UTF-8 accented letters
    // unescaped, while the byte array shows both 0x01 and 0xff as \x escapes.
    const Printed cases[] = {
        printed(QUrl(QStringLiteral("file:///tmp/IMG/PROMO/indice.htm")), "QUrl(\"file:///tmp/IMG/PROMO/indice.htm\")"),
        printed(QUrl(), "QUrl(\"\")"),
        printed(QStringLiteral("Atenção \"x\"\r\n"), "\"Aten\xC3\xA7\xC3\xA3o \\\"x\\\"\\r\\n\""),
        printed(QByteArray("a\x01\xff", 3), "\"a\\x01\\xff\""),
        printed(QStringList{QStringLiteral("a"), QStringLiteral("b")}, "{ \"a\", \"b\" }"),
        printed(QVariant(12), "QVariant(int, \"12\")"),
        printed(QVariant(), "QVariant(invalid, \"\")"),
        printed(QDate(2026, 12, 1), "2026-12-01"),
    };
    for (const Printed& c : cases)
        EXPECT_EQ(c.text, c.expected);
}

// The comparison that failed under load printed "8-byte object <00 ...>" for its address.
TEST(QtPrinters, AFailedComparisonOfAddressesNamesBoth)
{
    const QUrl shown(QStringLiteral("file:///a/IMG/PROMO/indice.htm"));
    const QUrl expected(QStringLiteral("file:///a/IMG/LOGO/indice.htm"));
    // The comparison EXPECT_EQ performs, called directly so its failure message can be inspected
    // without this test failing.
    const ::testing::AssertionResult result = ::testing::internal::EqHelper::Compare("shown", "expected", shown, expected);
    ASSERT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("PROMO/indice.htm"), std::string::npos) << result.message();
    EXPECT_NE(std::string(result.message()).find("LOGO/indice.htm"), std::string::npos) << result.message();
    // "object <" starts GoogleTest's fallback byte dump; its absence shows the QUrl printer was
    // used.
    EXPECT_EQ(std::string(result.message()).find("object <"), std::string::npos) << result.message();
}

} // namespace
