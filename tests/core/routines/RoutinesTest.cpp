/*
 * Pins down small routines from core/routines with tables of inputs and expected outputs. They
 * cover cent truncation of Money, picking one of two variants, reading a colour from hexadecimal
 * text, stripping and testing digits, cutting a code before a hyphen, and divisibility of 64-bit
 * integers. Each table is looped with its input streamed into the failure message, so a failing
 * row names itself.
 */
#include "core/routines/Routines.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

using platform::os::Money;

namespace {
// Dereferences the parse result unchecked, so every literal in the tables must be valid plain
// money text.
Money money(const char* plain)
{
    return *Money::parsePlain(QString::fromLatin1(plain));
}
} // namespace

TEST(TruncateToCents, CutsTowardZeroOnlyWithFlagOne)
{
    struct Case { int flag; const char* value; const char* expected; };
    // Flag 1 cuts to two decimals toward zero, so -12.349 gives -12.34 and 0.0099 gives 0. Values
    // that already have two decimals, such as 1.15 and 4.35, must come back exactly. Flags 0 and 2
    // leave the value untouched.
    const Case cases[] = {
        {1, "12.349", "12.34"},   {1, "-12.349", "-12.34"}, {1, "0.29", "0.29"},
        {1, "1.15", "1.15"},      {1, "4.35", "4.35"},      {1, "19.99", "19.99"},
        {1, "19.9999", "19.99"},  {1, "0.0099", "0"},       {0, "12.349", "12.349"},
        {2, "12.349", "12.349"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::truncateToCents(c.flag, money(c.value)), money(c.expected)) << c.flag << " " << c.value;
}

TEST(ChooseVariant, FirstWhenTheFlagIsSet)
{
    EXPECT_EQ(core::chooseVariant(true, 1, "dois"), QVariant(1));
    EXPECT_EQ(core::chooseVariant(false, 1, "dois"), QVariant("dois"));
}

TEST(ColorFromText, ReadsRedGreenBlueInHexadecimal)
{
    struct Case { const char* text; std::int32_t color; };
    // The six hex digits are red, green and blue, packed with red in the low byte: "FF0000" gives
    // 255 and "0000FF" gives 16711680. A leading "$", "#" or both is skipped. Empty, short or
    // non-hex text, and prefixes such as "0x", "+" or a space, all give the same value as
    // "C0DCC0".
    const Case cases[] = {
        {"$C0DCC0", 12639424},
        {"#C0DCC0", 12639424},
        {"FF0000", 255},
        {"00ff00", 65280},
        {"0000FF", 16711680},
        {"#$0A0B0C", 0x0C0B0A},
        {"0A0B0C99", 0x0C0B0A},   // only the first six characters count
        {"", 12639424},
        {"abc", 12639424},
        {"GG0000", 12639424},
        {"0x1234", 12639424},
        {"+10000", 12639424},
        {" 0FF00", 12639424},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::colorFromText(QString::fromLatin1(c.text)), c.color) << c.text;
}

TEST(TextTests, StripLeadingZerosAllDigitsAndCodes)
{
    struct Strip { const char* text; const char* expected; };
    // Only leading '0' characters are removed, so text made only of zeros becomes empty and a
    // leading space stops the stripping.
    for (const Strip& c : std::initializer_list<Strip>{
             {"000123", "123"}, {"0", ""}, {"000", ""}, {"1020", "1020"}, {"", ""}, {"0a0", "a0"}, {" 01", " 01"}})
        EXPECT_EQ(core::stripLeadingZeros(c.text), QString::fromLatin1(c.expected)) << c.text;

    struct Digits { const char* text; bool expected; };
    for (const Digits& c : std::initializer_list<Digits>{
             {"0123", true}, {"", false}, {"12 3", false}, {"12a", false}, {"-1", false}, {" 1", false}})
        EXPECT_EQ(core::isAllDigits(c.text), c.expected) << c.text;
    EXPECT_FALSE(core::isAllDigits(QString::fromUtf8("١٢")));   // other scripts' digits are not 0-9

    struct Code { const char* text; const char* expected; };
    // The code is the trimmed text before the first hyphen. It is empty when there is no hyphen or
    // nothing precedes it.
    for (const Code& c : std::initializer_list<Code>{
             {"123 - FARMACIA", "123"}, {"FARMACIA", ""}, {"- 12", ""}, {" 7 -A-B", "7"}, {"", ""}})
        EXPECT_EQ(core::extractCodeBeforeHyphen(c.text), QString::fromLatin1(c.expected)) << c.text;
}

TEST(IsMultipleOf, TruncatedQuotientTimesDivisor)
{
    struct Case { std::int64_t value, divisor; bool expected; };
    constexpr std::int64_t Min = std::numeric_limits<std::int64_t>::min();
    // Min divided by -1 has no int64 result, yet that row must answer true. Min + 1 is odd, so it
    // is not a multiple of 2.
    const Case cases[] = {
        {12, 6, true}, {12, 5, false}, {-12, 6, true}, {0, 5, true}, {5, 12, false},
        {12, -6, true}, {7, 1, true}, {Min, -1, true}, {Min, 2, true}, {Min + 1, 2, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::isMultipleOf(c.value, c.divisor), c.expected) << c.value << " / " << c.divisor;
    // A zero divisor is reported by exception, not by a result.
    EXPECT_THROW(core::isMultipleOf(12, 0), std::domain_error);
}
