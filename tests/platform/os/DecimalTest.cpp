/*
 * Tests Decimal, a fixed-point value with a scale of up to 18 digits, whose raw form behaves as a
 * 64-bit scaled integer. The tests parse plain and Brazilian text to a requested scale under each
 * rounding mode. They check that malformed or out-of-range text is rejected, and that equality,
 * Money and integer conversions and rescaling work by value and report overflow.
 */
#include "platform/os/Decimal.h"

#include <gtest/gtest.h>

using platform::os::Decimal;
using platform::os::Money;
using platform::os::Rounding;

TEST(Decimal, ParsesToTheAskedScaleRoundingOnlyWhatItCannotHold)
{
    struct Case { const char* text; int scale; Rounding rounding; const char* expected; };
    // Only digits beyond the scale are rounded: for "1.2345675" at scale 6, HalfAwayFromZero gives
    // 1.234568, while "1.2345665" under HalfEven keeps the even 6. The pair 92233720368547758.07
    // and -92233720368547758.08 at scale 2 are the raw int64 limits divided by 100.
    const Case cases[] = {
        {"1.234567", 6, Rounding::HalfAwayFromZero, "1.234567"},
        {"1.2345675", 6, Rounding::HalfAwayFromZero, "1.234568"},
        {"1.2345665", 6, Rounding::HalfEven, "1.234566"},
        {"-1.2345665", 6, Rounding::HalfAwayFromZero, "-1.234567"},
        {"-1.99", 0, Rounding::Truncate, "-1"},
        {" +.5 ", 2, Rounding::HalfAwayFromZero, "0.50"},
        {"92233720368547758.07", 2, Rounding::HalfAwayFromZero, "92233720368547758.07"},
        {"-92233720368547758.08", 2, Rounding::HalfAwayFromZero, "-92233720368547758.08"},
        {"0.123456789012345678", 18, Rounding::HalfAwayFromZero, "0.123456789012345678"},
        {"1e3", 2, Rounding::HalfAwayFromZero, "1000.00"},
        {"1.5E-2", 4, Rounding::HalfAwayFromZero, "0.0150"},
        {"4.9e-7", 6, Rounding::HalfAwayFromZero, "0.000000"},
        {"5e-7", 6, Rounding::HalfAwayFromZero, "0.000001"},
        {"0.000000000000000000000001", 2, Rounding::HalfAwayFromZero, "0.00"},
        {"000012.30", 1, Rounding::HalfAwayFromZero, "12.3"},
        {"123456789012345678", 0, Rounding::HalfAwayFromZero, "123456789012345678"},
        {"1234567890123456789", 0, Rounding::HalfAwayFromZero, "1234567890123456789"},
        {"-9223372036854775808", 0, Rounding::HalfAwayFromZero, "-9223372036854775808"},
        {"0.000000000000000001", 18, Rounding::HalfAwayFromZero, "0.000000000000000001"},
        {"-0", 2, Rounding::HalfAwayFromZero, "0.00"},
        {"1.5", 0, Rounding::HalfAwayFromZero, "2"},
        {"229.23", 4, Rounding::HalfAwayFromZero, "229.2300"},
        {"-.25", 2, Rounding::HalfAwayFromZero, "-0.25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto d = Decimal::parsePlain(std::string_view(c.text), c.scale, c.rounding);
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->toPlainString(), QString::fromLatin1(c.expected));
        EXPECT_EQ(d->scale(), c.scale);
    }
    // The default rounding is used here. Eighteen nines at scale 2 need a raw value near 1e20,
    // beyond int64, so the text is refused like any malformed text.
    for (const char* bad : {"", "-", ".", "1.", "1..2", "1,5", "1e", "e3", "12a", "92233720368547758.08", "1e30", "0x10", "999999999999999999", "1.2.", "- 1", "1 2"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Decimal::parsePlain(std::string_view(bad), 2).has_value());
    }
    // In Brazilian text dots group thousands and a comma marks decimals; a group of two digits, as
    // in "1.23,4", is rejected.
    EXPECT_EQ(Decimal::parseBrazilian(u"-1.234.567,891", 2)->toPlainString(), QStringLiteral("-1234567.89"));
    EXPECT_FALSE(Decimal::parseBrazilian(u"1.23,4", 2).has_value());
}

TEST(Decimal, ComparesAndConvertsByValue)
{
    // Values compare equal across scales: 1.50 equals 1.5.
    EXPECT_EQ(Decimal::fromScaled(150, 2), Decimal::fromScaled(15, 1));
    EXPECT_FALSE(Decimal::fromScaled(151, 2) == Decimal::fromScaled(15, 1));
    // 12345 Money units read as 1.2345, and 1.234567 becomes 12346 units with half away from zero.
    EXPECT_EQ(Decimal::fromMoney(Money::fromUnits(12345)).toPlainString(), QStringLiteral("1.2345"));
    EXPECT_EQ(Decimal::fromScaled(1234567, 6).toMoney(Rounding::HalfAwayFromZero)->units(), 12346);
    // INT64_MAX at scale 2 exceeds what Money can hold, so the conversion gives an empty result
    // rather than a wrapped value.
    EXPECT_FALSE(Decimal::fromScaled(INT64_MAX, 2).toMoney(Rounding::HalfAwayFromZero).has_value());
    EXPECT_EQ(Decimal::fromScaled(INT64_MIN, 0).rescaled(0, Rounding::HalfAwayFromZero)->raw(), INT64_MIN);
    // Rescaling INT64_MIN to one decimal would multiply it by 10, which overflows, so the result
    // is empty.
    EXPECT_FALSE(Decimal::fromScaled(INT64_MIN, 0).rescaled(1, Rounding::HalfAwayFromZero).has_value());
    // -2.5 rounds away from zero to -3.
    EXPECT_EQ(Decimal::fromScaled(-25, 1).toInteger(Rounding::HalfAwayFromZero), -3);
    EXPECT_EQ(Decimal::fromScaled(INT64_MIN, 18).toPlainString(), QStringLiteral("-9.223372036854775808"));
    // Scale 19 is beyond the 18 allowed, and fromScaled throws instead of returning empty.
    EXPECT_THROW(Decimal::fromScaled(1, 19), std::invalid_argument);
}
