/*
 * Implements exact fixed-point money in ten-thousandths of a unit. The arithmetic and conversions
 * below widen to a 128-bit integer, multiply or divide there, and round with divideRounded. narrow
 * then brings each result back to int64 and throws std::overflow_error when it does not fit.
 * Functions that return std::optional catch that exception and give nullopt; the others let it
 * reach the caller. The two parsers only check the shape of the text and hand the digit strings to
 * fromDigits, which does the conversion.
 */
#include "platform/os/Money.h"

#include <QList>

#include <stdexcept>

namespace platform::os {

namespace {

// 128-bit intermediates: a product of two int64 amounts never overflows before it is rounded.
__extension__ typedef __int128 Wide;
__extension__ typedef unsigned __int128 UWide;

// Only called with n from 0 to 18, which the callers check, so the result fits in int64: 10^18
// does, 10^19 would not.
constexpr std::int64_t pow10(int n)
{
    std::int64_t v = 1;
    for (int i = 0; i < n; ++i)
        v *= 10;
    return v;
}

std::int64_t narrow(Wide v)
{
    if (v > INT64_MAX || v < INT64_MIN)
        throw std::overflow_error("money value out of range");
    return static_cast<std::int64_t>(v);
}

// numerator / divisor (divisor > 0... or any sign), rounded by r.
Wide divideRounded(Wide numerator, Wide divisor, Rounding r)
{
    // Moving the sign into the numerator keeps the divisor positive, so the half comparison and
    // the direction of the rounding step depend on the numerator alone.
    if (divisor < 0) {
        numerator = -numerator;
        divisor = -divisor;
    }
    Wide q = numerator / divisor; // toward zero
    const Wide rem = numerator % divisor;
    if (rem == 0 || r == Rounding::Truncate)
        return q;
    // twice compares the remainder's magnitude with half the divisor without needing a fraction.
    // Example, 2.345 to two places: 23450 / 100 gives q 234 and rem 50, and twice equals the
    // divisor, so HalfAwayFromZero steps to 235 while HalfEven keeps the even 234. For -23450, q
    // is -234 and the step goes to -235.
    const Wide twice = (rem < 0 ? -rem : rem) * 2;
    const int sign = numerator < 0 ? -1 : 1;
    bool up = false;
    if (twice > divisor)
        up = true;
    else if (twice == divisor)
        up = (r == Rounding::HalfAwayFromZero) || (q % 2 != 0);
    return up ? q + sign : q;
}

// Digits (with an optional point at `pointPos`) into units, rounding extra decimals.
std::optional<Money> fromDigits(bool negative, QStringView intDigits, QStringView fracDigits, Rounding r)
{
    // A lone sign, a lone '.' or empty text reaches here with no digits at all and is rejected.
    if (intDigits.isEmpty() && fracDigits.isEmpty())
        return std::nullopt;
    Wide intPart = 0;
    for (QChar c : intDigits) {
        intPart = intPart * 10 + (c.unicode() - '0');
        // Checked after each digit, so intPart stays bounded however long the text is, and the
        // scaled value below still fits in 128 bits.
        if (intPart > Wide(INT64_MAX))
            return std::nullopt;
    }
    // Keep one decimal beyond what we store plus whether anything non-zero follows it, which
    // is all that rounding needs.
    Wide frac = 0;
    int kept = 0;
    bool tailNonZero = false;
    for (QChar c : fracDigits) {
        const int d = c.unicode() - '0';
        // Places + 1 keeps five decimals; later digits only count as zero or not.
        if (kept < Money::Places + 1) {
            frac = frac * 10 + d;
            ++kept;
        } else if (d != 0) {
            tailNonZero = true;
        }
    }
    while (kept < Money::Places + 1) {
        frac *= 10;
        ++kept;
    }
    // frac now holds five decimals; fold the sticky tail in as a sixth.
    Wide value = (intPart * Money::Scale * 10 + frac) * 10 + (tailNonZero ? 1 : 0);
    if (negative)
        value = -value;
    try {
        return Money::fromUnits(narrow(divideRounded(value, 100, r)));
    } catch (const std::overflow_error&) {
        return std::nullopt;
    }
}

// ASCII digits only, because fromDigits converts by subtracting '0', which does not work for other
// Unicode digits.
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

} // namespace

Money Money::fromInteger(std::int64_t whole)
{
    return Money(narrow(Wide(whole) * Scale));
}

std::optional<Money> Money::fromScaled(std::int64_t raw, int scale, Rounding r)
{
    // The 0..18 bound keeps pow10 within int64; any other scale gives nullopt. Example: raw 1999
    // at scale 2 becomes 1999 * 100 = 199900 units. Raw 123456 at scale 6 is divided by 100 and
    // gives 1235 (0.1235), or 1234 under Truncate.
    if (scale < 0 || scale > 18)
        return std::nullopt;
    try {
        if (scale <= Places)
            return Money(narrow(Wide(raw) * pow10(Places - scale)));
        return Money(narrow(divideRounded(raw, pow10(scale - Places), r)));
    } catch (const std::overflow_error&) {
        return std::nullopt;
    }
}

std::optional<std::int64_t> Money::toScaled(int scale, Rounding r) const
{
    if (scale < 0 || scale > 18)
        return std::nullopt;
    try {
        // Works as the inverse of fromScaled: fewer decimals than stored divide and round, more
        // decimals multiply exactly, so 199900 units at scale 2 give 1999.
        if (scale <= Places)
            return narrow(divideRounded(m_units, pow10(Places - scale), r));
        return narrow(Wide(m_units) * pow10(scale - Places));
    } catch (const std::overflow_error&) {
        return std::nullopt;
    }
}

std::optional<Money> Money::parsePlain(QStringView text, Rounding r)
{
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text.front() == QLatin1Char('-') || text.front() == QLatin1Char('+'))) {
        negative = text.front() == QLatin1Char('-');
        text = text.mid(1);
    }
    // Only the first '.' splits the text. A second '.' lands in fracDigits and fails the digit
    // check, as does a space left after the sign.
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QStringView intDigits = point < 0 ? text : text.left(point);
    const QStringView fracDigits = point < 0 ? QStringView() : text.mid(point + 1);
    for (QChar c : intDigits)
        if (!isDigit(c))
            return std::nullopt;
    for (QChar c : fracDigits)
        if (!isDigit(c))
            return std::nullopt;
    return fromDigits(negative, intDigits, fracDigits, r);
}

std::optional<Money> Money::parseBrazilian(QStringView text, Rounding r)
{
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text.front() == QLatin1Char('-') || text.front() == QLatin1Char('+'))) {
        negative = text.front() == QLatin1Char('-');
        text = text.mid(1);
    }
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    const QStringView intText = comma < 0 ? text : text.left(comma);
    const QStringView fracDigits = comma < 0 ? QStringView() : text.mid(comma + 1);
    // Thousands separators, when present, stand every three digits ("1.234.567").
    QString intDigits;
    const QList<QStringView> groups = intText.split(QLatin1Char('.'));
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const QStringView group = groups[g];
        // Grouping is checked only when a '.' is present. The first group then has one to three
        // digits and every later group exactly three, so "1.234" passes and "12.34" or "1..234" do
        // not. Without a '.', the integer part may have any length.
        if (groups.size() > 1 && (g == 0 ? (group.isEmpty() || group.size() > 3) : group.size() != 3))
            return std::nullopt;
        for (QChar c : group) {
            if (!isDigit(c))
                return std::nullopt;
            intDigits.append(c);
        }
    }
    for (QChar c : fracDigits)
        if (!isDigit(c))
            return std::nullopt;
    return fromDigits(negative, intDigits, fracDigits, r);
}

Money Money::rounded(int places, Rounding r) const
{
    // Example: 2.345 (23450 units) to two places gives step 100. divideRounded gives 235 half away
    // from zero, and times step that is 23500, i.e. 2.35.
    if (places < 0 || places > Places)
        throw std::invalid_argument("money can be rounded to 0..4 places");
    const std::int64_t step = pow10(Places - places);
    return Money(narrow(divideRounded(m_units, step, r) * step));
}

Money Money::times(std::int64_t quantity) const
{
    return Money(narrow(Wide(m_units) * quantity));
}

Money Money::multipliedBy(Money factor, Rounding r) const
{
    // The product of the units carries eight decimals, and dividing by Scale brings it back to
    // four. Example 1.5 * 2.25: 15000 * 22500 = 337500000, / 10000 = 33750, i.e. 3.375.
    return Money(narrow(divideRounded(Wide(m_units) * factor.m_units, Scale, r)));
}

Money Money::dividedBy(Money divisor, Rounding r) const
{
    if (divisor.m_units == 0)
        throw std::domain_error("money divided by zero");
    // Scaling the dividend by Scale first keeps four decimals in the quotient: 1 / 3 is 10000 *
    // 10000 / 30000 = 3333.33, rounded to 3333 (0.3333).
    return Money(narrow(divideRounded(Wide(m_units) * Scale, divisor.m_units, r)));
}

Money Money::percent(Money rate, Rounding r) const
{
    // Example, 12.5 % of 200: 2000000 * 125000 / 1000000 = 250000, i.e. 25.
    return Money(narrow(divideRounded(Wide(m_units) * rate.m_units, Wide(Scale) * 100, r)));
}

QString Money::toPlainString(int places) const
{
    // Rounded before the sign is taken, so -0.00004 shown with no decimals prints "0" and not
    // "-0". Places outside 0..4 throw from rounded.
    const Money v = rounded(places, Rounding::HalfAwayFromZero);
    const bool negative = v.m_units < 0;
    // The magnitude is taken in 128 bits, so INT64_MIN gets a positive value too. Example, -1.05
    // with two places: magnitude 10500, whole 1, frac 500 / 100 = 5, padded to "05", giving
    // "-1.05".
    const UWide magnitude = negative ? -Wide(v.m_units) : Wide(v.m_units);
    const auto whole = static_cast<unsigned long long>(magnitude / Scale);
    const auto frac = static_cast<unsigned long long>(magnitude % Scale) / pow10(Places - places);
    QString s = negative ? QStringLiteral("-") : QString();
    s += QString::number(whole);
    if (places > 0)
        s += QLatin1Char('.') + QStringLiteral("%1").arg(frac, places, 10, QLatin1Char('0'));
    return s;
}

Money Money::operator-() const
{
    // The negation of INT64_MIN does not fit in int64, so narrow throws for it.
    return Money(narrow(-Wide(m_units)));
}

Money Money::operator+(Money other) const
{
    return Money(narrow(Wide(m_units) + other.m_units));
}

Money Money::operator-(Money other) const
{
    return Money(narrow(Wide(m_units) - other.m_units));
}

} // namespace platform::os
