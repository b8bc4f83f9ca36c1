/*
 * Converts number texts to and from a 64-bit integer with a count of decimals, and rescales such
 * values. Apart from parsePlain's one-pass shortcut, both parsers reduce their input to a sign, a
 * digit string and a power-of-ten exponent; fromParts checks the scale, and scaledValue drops or
 * appends places, rounding through roundsUp. Intermediate products live in a 128-bit integer, so
 * each result is range-checked once, after rounding and sign. rescaled feeds its own digits back
 * through the same path.
 */
#include "platform/os/Decimal.h"

#include <QList>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace platform::os {

namespace {

__extension__ typedef __int128 Wide;

// Only called with 0 to 18 here (a scale difference, or a shift kept under 19 digits), so 10^n
// stays inside int64; 10^18 is the largest.
constexpr std::int64_t pow10(int n)
{
    std::int64_t v = 1;
    for (int i = 0; i < n; ++i)
        v *= 10;
    return v;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether dropping the digits `rest` (the first one weighs half of one unit of the kept
// quotient when it is 5) moves the quotient one unit away from zero.
bool roundsUp(std::string_view rest, bool quotientOdd, Rounding r)
{
    if (rest.empty() || r == Rounding::Truncate)
        return false;
    const char first = rest.front();
    if (first != '5')
        return first > '5';
    const bool beyondHalf = rest.find_first_not_of('0', 1) != std::string_view::npos;
    if (beyondHalf)
        return true;
    // An exact half goes away from zero under HalfAwayFromZero; under any other mode that reaches
    // here it goes up only when the quotient is odd: kept 12 with rest "5" stays 12, kept 13
    // becomes 14.
    return r == Rounding::HalfAwayFromZero || quotientOdd;
}

// value = digits x 10^exponent, with `scale` decimals.
std::optional<std::int64_t> scaledValue(bool negative, std::string digits, long exponent, int scale, Rounding r)
{
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos)
        return 0;
    digits.erase(0, first);
    // Example: "12345" with exponent -4 (1.2345) at scale 2 gives shift -2: kept "123", dropped
    // "45", so raw 123, or 1.23; "12355" drops "55" and becomes 124.
    const long shift = exponent + scale; // raw = digits x 10^shift
    std::string_view kept = digits;
    std::string_view dropped;
    if (shift < 0) {
        const long drop = -shift;
        // Every digit dropped, and a zero stands first among the dropped places: less than half
        // a unit, whatever the rounding.
        if (drop > long(digits.size()))
            return 0;
        kept = std::string_view(digits).substr(0, digits.size() - std::size_t(drop));
        dropped = std::string_view(digits).substr(digits.size() - std::size_t(drop));
    } else if (long(digits.size()) + shift > 19) {
        return std::nullopt;
    }
    if (kept.size() > 19)
        return std::nullopt;
    Wide value = 0;
    for (char c : kept)
        value = value * 10 + (c - '0');
    if (shift > 0)
        value *= pow10(int(shift));
    if (roundsUp(dropped, value % 2 != 0, r))
        value += 1;
    if (negative)
        value = -value;
    if (value > INT64_MAX || value < INT64_MIN)
        return std::nullopt;
    return std::int64_t(value);
}

std::optional<Decimal> fromParts(bool negative, const std::string& digits, long exponent, int scale, Rounding r)
{
    if (scale < 0 || scale > Decimal::MaxScale)
        return std::nullopt;
    const auto raw = scaledValue(negative, digits, exponent, scale, r);
    if (!raw)
        return std::nullopt;
    return Decimal::fromScaled(*raw, scale);
}

} // namespace

Decimal Decimal::fromScaled(std::int64_t raw, int scale)
{
    if (scale < 0 || scale > MaxScale)
        throw std::invalid_argument("a decimal has 0 to 18 decimals");
    return Decimal(raw, scale);
}

std::optional<Decimal> Decimal::parsePlain(std::string_view text, int scale, Rounding r)
{
    // Only spaces are trimmed; a tab or other blank stays and makes the text fail the end-of-text
    // checks below.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Most texts a program reads (a data load's quantities and prices) have a few digits, no
    // exponent and no more decimals than asked for: read in one pass, with nothing to round.
    if (scale >= 0 && scale <= MaxScale) {
        std::uint64_t value = 0;
        int count = 0;
        int decimals = -1; // no point yet
        std::size_t i = 0;
        // count stops the loop at 19 digits, so value, at most 18 nines, never overflows uint64; a
        // longer text falls through to the general reader.
        for (; i < text.size() && count <= 18; ++i) {
            const char c = text[i];
            if (isDigit(c)) {
                value = value * 10 + std::uint64_t(c - '0');
                ++count;
                if (decimals >= 0)
                    ++decimals;
            } else if (c == '.' && decimals < 0) {
                decimals = 0;
            } else {
                break;
            }
        }
        // The shortcut needs the whole text read, 1 to 18 digits, a point followed by a digit or
        // no point, and no more decimals than scale: "12.5" at scale 4 gives 125 x 10^3 = 125000.
        if (i == text.size() && count > 0 && count <= 18 && decimals != 0 && decimals <= scale) {
            Wide raw = Wide(value) * pow10(scale - std::max(decimals, 0));
            if (negative)
                raw = -raw;
            if (raw > INT64_MAX || raw < INT64_MIN)
                return std::nullopt;
            return Decimal(std::int64_t(raw), scale);
        }
    }
    // General reader: integer digits, an optional point with its decimals and an optional
    // exponent, all digits gathered into one string whose exponent is lowered by the count of
    // decimals.
    std::string digits;
    digits.reserve(text.size());
    std::size_t i = 0;
    for (; i < text.size() && isDigit(text[i]); ++i)
        digits += text[i];
    long fracCount = 0;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && isDigit(text[i]); ++i, ++fracCount)
            digits += text[i];
        if (fracCount == 0)
            return std::nullopt; // "1." is no number
    }
    if (digits.empty())
        return std::nullopt;
    long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
            expNegative = text[i] == '-';
            ++i;
        }
        const std::size_t start = i;
        for (; i < text.size() && isDigit(text[i]); ++i)
            exponent = std::min(exponent * 10 + (text[i] - '0'), 100000L);
        if (i == start)
            return std::nullopt;
        if (expNegative)
            exponent = -exponent;
    }
    if (i != text.size())
        return std::nullopt;
    return fromParts(negative, digits, exponent - fracCount, scale, r);
}

std::optional<Decimal> Decimal::parsePlain(QStringView text, int scale, Rounding r)
{
    std::string latin;
    latin.reserve(std::size_t(text.size()));
    for (QChar c : text) {
        if (c.unicode() > 127)
            return std::nullopt;
        latin += char(c.unicode());
    }
    return parsePlain(std::string_view(latin), scale, r);
}

std::optional<Decimal> Decimal::parseBrazilian(QStringView text, int scale, Rounding r)
{
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text.front() == QLatin1Char('-') || text.front() == QLatin1Char('+'))) {
        negative = text.front() == QLatin1Char('-');
        text = text.mid(1);
    }
    // The first comma splits integer from decimals; a second comma lands among the decimals and
    // fails their digit test. A trailing comma with no decimals is accepted ("12," reads as 12).
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    const QStringView intText = comma < 0 ? text : text.left(comma);
    const QStringView fracDigits = comma < 0 ? QStringView() : text.mid(comma + 1);
    // Thousands separators, when present, stand every three digits ("1.234.567").
    std::string digits;
    const QList<QStringView> groups = intText.split(QLatin1Char('.'));
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const QStringView group = groups[g];
        // Without any '.' the integer part may have any length, even none (",5"); with dots the
        // first group has 1 to 3 digits and every later one exactly 3, so "1.234.567" passes and
        // "12.34" fails.
        if (groups.size() > 1 && (g == 0 ? (group.isEmpty() || group.size() > 3) : group.size() != 3))
            return std::nullopt;
        for (QChar c : group) {
            if (c.unicode() > 127 || !isDigit(char(c.unicode())))
                return std::nullopt;
            digits += char(c.unicode());
        }
    }
    for (QChar c : fracDigits) {
        if (c.unicode() > 127 || !isDigit(char(c.unicode())))
            return std::nullopt;
        digits += char(c.unicode());
    }
    if (digits.empty())
        return std::nullopt;
    return fromParts(negative, digits, -long(fracDigits.size()), scale, r);
}

std::optional<Decimal> Decimal::rescaled(int scale, Rounding r) const
{
    if (scale < 0 || scale > MaxScale)
        return std::nullopt;
    if (scale == m_scale)
        return *this;
    const auto magnitude = m_raw < 0 ? static_cast<unsigned long long>(-(m_raw + 1)) + 1 : static_cast<unsigned long long>(m_raw);
    const std::string digits = std::to_string(magnitude);
    // Example: 1.25 (raw 125, scale 2) to scale 1: shift -1 drops "5", an exact half, so
    // HalfAwayFromZero gives 13, or 1.3.
    return fromParts(m_raw < 0, digits, -m_scale, scale, r);
}

std::optional<Money> Decimal::toMoney(Rounding r) const
{
    return Money::fromScaled(m_raw, m_scale, r);
}

std::int64_t Decimal::toInteger(Rounding r) const
{
    // Rounding to no decimals never leaves 64 bits.
    return rescaled(0, r)->raw();
}

double Decimal::toDouble() const
{
    // Goes through the '.'-pointed text rather than dividing raw by a power of ten, so the double
    // is read from the exact decimal digits.
    return toPlainString().toDouble();
}

QString Decimal::toPlainString() const
{
    const bool negative = m_raw < 0;
    const auto magnitude = negative ? static_cast<unsigned long long>(-(m_raw + 1)) + 1 : static_cast<unsigned long long>(m_raw);
    QString digits = QString::number(magnitude);
    if (m_scale > 0) {
        // Zeros are padded until one digit stands before the point: raw 5 at scale 3 becomes
        // "0005", then "0.005".
        if (digits.size() <= m_scale)
            digits = QString(m_scale + 1 - digits.size(), QLatin1Char('0')) + digits;
        digits.insert(digits.size() - m_scale, QLatin1Char('.'));
    }
    return negative ? QLatin1Char('-') + digits : digits;
}

bool Decimal::operator==(const Decimal& other) const
{
    if (m_scale == other.m_scale)
        return m_raw == other.m_raw;
    const Decimal& fewer = m_scale < other.m_scale ? *this : other;
    const Decimal& more = m_scale < other.m_scale ? other : *this;
    // Scaling up the raw with fewer decimals cannot overflow in 128 bits: 1.5 (15, scale 1)
    // against 1.50 (150, scale 2) compares 15 x 10 with 150.
    const Wide widened = Wide(fewer.m_raw) * pow10(more.m_scale - fewer.m_scale);
    return widened == Wide(more.m_raw);
}

} // namespace platform::os
