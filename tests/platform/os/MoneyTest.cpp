/*
 * Tests a fixed-point money value whose integer units hold four decimal places, so 1234.5678 is
 * 12345678 units. Text comes in through a plain or a Brazilian parser and goes out through
 * toPlainString. Arithmetic keeps the four places and rounds only in calls that take a Rounding
 * mode, while overflow and division by zero throw. Scaled integers convert to and from other place
 * counts, as for database columns.
 */
#include "platform/os/Money.h"

#include <gtest/gtest.h>

#include <stdexcept>

using platform::os::Money;
using platform::os::Rounding;

namespace {
// Turns a test literal into Money. A literal the parser rejects throws, so a typo fails the test
// instead of dereferencing an empty optional.
Money m(const char* text)
{
    const auto v = Money::parsePlain(QString::fromLatin1(text));
    if (!v)
        throw std::invalid_argument(text);
    return *v;
}
} // namespace

TEST(Money, DecimalFractionsStayExact)
{
    // Values that a binary floating point number cannot hold.
    for (const char* text : {"0.29", "1.15", "4.35", "19.99", "0.01", "-0.29"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(m(text).toPlainString(2), QString::fromLatin1(text));
    }
    // Each sum and product here would come out inexact in binary floating point; with integer
    // units, 0.29 times 100 is exactly 29.
    EXPECT_EQ(m("0.29").times(100), Money::fromInteger(29));
    EXPECT_EQ(m("1.15").multipliedBy(m("100"), Rounding::HalfEven), Money::fromInteger(115));
    EXPECT_EQ(m("4.35").truncatedToCents(), m("4.35"));
    EXPECT_EQ((m("19.99") + m("0.01")), Money::fromInteger(20));
    EXPECT_EQ(m("0.1") + m("0.2"), m("0.3"));
}

TEST(Money, ParsingPlainAndBrazilian)
{
    struct Case { const char* text; bool brazilian; std::int64_t units; };
    // Parsing keeps four places and rounds a fifth half away from zero: 0.00005 gives 1 unit,
    // -0.00005 gives -1 and 0.000049999 gives 0. Brazilian text takes a comma as the decimal point
    // and dots between groups of three digits, and the groups may be left out, as in 1234,5.
    const Case ok[] = {
        {"1234.5678", false, 12345678}, {"-0.29", false, -2900}, {"+3", false, 30000},
        {".5", false, 5000},            {" 12.50 ", false, 125000},
        {"1.234,56", true, 12345600},  {"0,29", true, 2900},      {"-19,99", true, -199900},
        {"1234,5", true, 12345000},    {"1.234.567,00", true, 12345670000},
        {"0.00005", false, 1},         {"-0.00005", false, -1},   {"0.000049999", false, 0},
    };
    for (const Case& c : ok) {
        SCOPED_TRACE(c.text);
        const QString t = QString::fromLatin1(c.text);
        const auto v = c.brazilian ? Money::parseBrazilian(t) : Money::parsePlain(t);
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(v->units(), c.units);
    }
    // Rejected: plain text with a comma, more than one point, exponents, trailing letters,
    // Brazilian groups that are not three digits long (1.2345,6) or that begin empty (.123,4), and
    // values beyond the int64 range of units.
    const Case bad[] = {
        {"", false, 0},    {"-", false, 0},      {"1,5", false, 0},  {"1.2.3", false, 0}, {"abc", false, 0},
        {"1e5", false, 0}, {"12.3a", false, 0},  {"1.23,4", true, 0}, {".123,4", true, 0}, {"1.2345,6", true, 0},
        {"99999999999999999999", false, 0},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.text);
        const QString t = QString::fromLatin1(c.text);
        EXPECT_FALSE((c.brazilian ? Money::parseBrazilian(t) : Money::parsePlain(t)).has_value());
    }
}

TEST(Money, RoundingModes)
{
    struct Case { const char* value; int places; Rounding r; const char* expected; };
    // HalfEven sends a tie to the even last digit, so 2.345 gives 2.34 but 2.355 gives 2.36.
    // Truncate drops digits toward zero for either sign.
    const Case cases[] = {
        {"2.345", 2, Rounding::HalfAwayFromZero, "2.35"}, {"-2.345", 2, Rounding::HalfAwayFromZero, "-2.35"},
        {"2.345", 2, Rounding::HalfEven, "2.34"},         {"2.355", 2, Rounding::HalfEven, "2.36"},
        {"2.3499", 2, Rounding::HalfAwayFromZero, "2.35"}, {"2.3449", 2, Rounding::HalfAwayFromZero, "2.34"},
        {"2.349", 2, Rounding::Truncate, "2.34"},         {"-2.349", 2, Rounding::Truncate, "-2.34"},
        {"0.5", 0, Rounding::HalfAwayFromZero, "1"},      {"-0.5", 0, Rounding::HalfEven, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(m(c.value).rounded(c.places, c.r), m(c.expected));
    }
}

TEST(Money, ArithmeticRoundsOnlyWhereAsked)
{
    EXPECT_EQ(m("10.00").percent(m("12.5"), Rounding::HalfAwayFromZero), m("1.25"));
    // 0.0333 at 50 percent is 0.01665, which has a fifth place; HalfAwayFromZero gives 0.0167 and
    // Truncate gives 0.0166.
    EXPECT_EQ(m("0.0333").percent(m("50"), Rounding::HalfAwayFromZero), m("0.0167"));
    EXPECT_EQ(m("0.0333").percent(m("50"), Rounding::Truncate), m("0.0166"));
    EXPECT_EQ(m("10").dividedBy(m("3"), Rounding::HalfAwayFromZero), m("3.3333"));
    EXPECT_EQ(m("-20").dividedBy(m("3"), Rounding::HalfAwayFromZero), m("-6.6667"));
    // 1.2345 times 1.5 is 1.85175; HalfEven rounds this tie up because the kept digit 7 is odd,
    // giving 1.8518.
    EXPECT_EQ(m("1.2345").multipliedBy(m("1.5"), Rounding::HalfEven), m("1.8518"));
    // Division by a default-constructed Money throws std::domain_error.
    EXPECT_THROW((void)m("1").dividedBy(Money(), Rounding::Truncate), std::domain_error);
    EXPECT_THROW((void)Money::fromUnits(INT64_MAX).times(2), std::overflow_error);
    EXPECT_THROW((void)(Money::fromUnits(INT64_MIN) - m("1")), std::overflow_error);
}

TEST(Money, ScaledIntegersOfDatabaseColumns)
{
    EXPECT_EQ(Money::fromScaled(1999, 2, Rounding::HalfAwayFromZero), m("19.99"));
    EXPECT_EQ(Money::fromScaled(-29, 2, Rounding::HalfAwayFromZero), m("-0.29"));
    // 123456 at six places is 0.123456, rounded to the four places of Money as 0.1235.
    EXPECT_EQ(Money::fromScaled(123456, 6, Rounding::HalfAwayFromZero), m("0.1235"));
    EXPECT_EQ(m("4.35").toScaled(2, Rounding::HalfAwayFromZero), 435);
    // 4.355 at two places is 435.5 hundredths, a tie that HalfEven takes to 436.
    EXPECT_EQ(m("4.355").toScaled(2, Rounding::HalfEven), 436);
    EXPECT_EQ(m("4.3549").toScaled(2, Rounding::Truncate), 435);
    EXPECT_EQ(m("1.5").toScaled(6, Rounding::Truncate), 1500000);
    // INT64_MAX whole units would need ten thousand times as many units, which is beyond int64, so
    // the result is empty.
    EXPECT_FALSE(Money::fromScaled(INT64_MAX, 0, Rounding::Truncate).has_value());
}

TEST(Money, PlainText)
{
    EXPECT_EQ(m("1234.56").toPlainString(), QStringLiteral("1234.5600"));
    // -0.005 prints as -0.01, so this tie is rounded away from zero, not to even.
    EXPECT_EQ(m("-0.005").toPlainString(2), QStringLiteral("-0.01"));
    EXPECT_EQ(m("7").toPlainString(0), QStringLiteral("7"));
    // The most negative units value prints in full, ending in 8, although INT64_MAX ends in 7.
    EXPECT_EQ(Money::fromUnits(INT64_MIN).toPlainString(), QStringLiteral("-922337203685477.5808"));
}
