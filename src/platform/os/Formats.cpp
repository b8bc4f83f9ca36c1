/*
 * Renders numbers and dates as text through small pattern languages, and reads dates back. A
 * number first becomes a sign plus integer and fraction digit strings (from Money units, an
 * integer or a double's shortest text), so all rounding is done on digits; format then splits the
 * pattern into positive, negative and zero sections, rounds to the positive section's decimals and
 * renders the section the result calls for. Dates are written by a scan over runs of pattern
 * letters and read by a fixed day/month/year reader.
 */
#include "platform/os/Formats.h"

#include <QList>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace platform::os {

namespace {

// An exact decimal value: sign, integer digits (no leading zeros, empty for zero) and decimals.
struct Decimal
{
    bool negative = false;
    QString integer;
    QString fraction;
};

// Padding to places + 1 digits leaves an integer digit before the split: 5 units at 4 places gives
// "00005", integer "" after stripping, fraction "0005".
Decimal fromUnsigned(bool negative, std::uint64_t magnitude, int places)
{
    QString digits = QString::number(magnitude);
    if (digits.size() <= places)
        digits = QString(places - digits.size() + 1, u'0') + digits;
    Decimal d;
    d.negative = negative;
    d.integer = digits.left(digits.size() - places);
    d.fraction = digits.right(places);
    while (d.integer.startsWith(u'0'))
        d.integer.remove(0, 1);
    return d;
}

Decimal fromSigned(std::int64_t value, int places)
{
    const bool negative = value < 0;
    // Two's complement negation in unsigned arithmetic also covers INT64_MIN.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value)
                                             : static_cast<std::uint64_t>(value);
    return fromUnsigned(negative, magnitude, places);
}

// std::to_chars in fixed format with no precision writes the shortest text that reads back to the
// same double; 400 chars hold the longest finite value. Infinities and NaN become zero.
Decimal fromDouble(double value)
{
    Decimal d;
    if (!std::isfinite(value))
        return d;
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
    d.negative = text.startsWith(u'-');
    if (d.negative)
        text.remove(0, 1);
    const qsizetype point = text.indexOf(u'.');
    d.integer = point < 0 ? text : text.left(point);
    d.fraction = point < 0 ? QString() : text.mid(point + 1);
    while (d.integer.startsWith(u'0'))
        d.integer.remove(0, 1);
    return d;
}

bool isZero(const Decimal& d)
{
    auto allZero = [](const QString& s) {
        return std::all_of(s.begin(), s.end(), [](QChar c) { return c == u'0'; });
    };
    return allZero(d.integer) && allZero(d.fraction);
}

// Rounds half away from zero to `places` decimals.
Decimal roundedTo(Decimal d, int places)
{
    if (d.fraction.size() <= places) {
        d.fraction += QString(places - d.fraction.size(), u'0');
        return d;
    }
    // Only the first dropped digit is looked at, which is all half-away-from-zero on a magnitude
    // needs. Example: integer "9", fraction "96" to 1 place: '6' rounds up, "99" carries to "100",
    // so integer "10", fraction "0".
    const bool up = d.fraction[places] >= u'5';
    QString digits = d.integer + d.fraction.left(places);
    if (up) {
        qsizetype i = digits.size() - 1;
        while (i >= 0 && digits[i] == u'9')
            digits[i--] = u'0';
        if (i >= 0)
            digits[i] = QChar(digits[i].unicode() + 1);
        else
            digits.prepend(u'1');
    }
    d.integer = digits.left(digits.size() - places);
    d.fraction = digits.right(places);
    while (d.integer.startsWith(u'0'))
        d.integer.remove(0, 1);
    return d;
}

// One section of a number pattern, taken apart.
struct Section
{
    QString prefix;
    QString suffix;
    int minInteger = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool thousands = false;
    bool hasDigits = false;
};

QList<QString> splitSections(QStringView pattern)
{
    // Starts with one section so a pattern without ';' still yields one; a quoted ';' stays in its
    // section, and the quote characters are kept for parseSection.
    QList<QString> sections{QString()};
    QChar quote;
    for (const QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections.append(QString());
            continue;
        }
        sections.last() += c;
    }
    return sections;
}

Section parseSection(QStringView text)
{
    Section s;
    bool inDecimals = false;
    bool digitsEnded = false;
    int integerPlaceholders = 0;
    int firstZeroAt = -1;   // integer placeholder index of the first "0"
    QChar quote;
    for (const QChar c : text) {
        // Text before the first digit placeholder or point is prefix, everything after is suffix;
        // once another character follows the digits, later placeholders are copied as text too.
        QString& literal = (s.hasDigits ? s.suffix : s.prefix);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                literal += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            continue;
        }
        const bool placeholder = c == u'0' || c == u'#';
        if (!digitsEnded && placeholder) {
            s.hasDigits = true;
            if (inDecimals) {
                ++s.maxDecimals;
                if (c == u'0')
                    s.minDecimals = s.maxDecimals;
            } else {
                if (c == u'0' && firstZeroAt < 0)
                    firstZeroAt = integerPlaceholders;
                ++integerPlaceholders;
            }
        } else if (!digitsEnded && c == u'.' && !inDecimals) {
            inDecimals = true;
            s.hasDigits = true;
        } else if (!digitsEnded && c == u',' && !inDecimals && s.hasDigits) {
            s.thousands = true;
        } else {
            if (s.hasDigits)
                digitsEnded = true;
            literal += c;
        }
    }
    // minInteger counts the placeholders from the first integer "0" to the point: in "###,##0.00"
    // that "0" is the last of six, so one digit is always shown; minDecimals likewise is the
    // position of the last decimal "0".
    s.minInteger = firstZeroAt < 0 ? 0 : integerPlaceholders - firstZeroAt;
    return s;
}

QString grouped(const QString& integer)
{
    QString out;
    const qsizetype n = integer.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A '.' goes before every digit that has a multiple of three digits after it: "1234567"
        // gives "1.234.567".
        if (i > 0 && (n - i) % 3 == 0)
            out += u'.';
        out += integer[i];
    }
    return out;
}

QString render(const Section& s, const Decimal& rounded, bool withMinus)
{
    if (!s.hasDigits)
        return s.prefix + s.suffix;
    QString integer = rounded.integer;
    // With minInteger 0 an empty integer stays empty, so "#.00" writes 0.5 as ",50".
    if (integer.size() < s.minInteger)
        integer.prepend(QString(s.minInteger - integer.size(), u'0'));
    if (s.thousands)
        integer = grouped(integer);
    QString fraction = rounded.fraction;
    // Zeros past minDecimals are trimmed: "0.0#" shows 1.50 as "1,5" and 1.25 as "1,25".
    while (fraction.size() > s.minDecimals && fraction.endsWith(u'0'))
        fraction.chop(1);
    QString number = integer;
    if (!fraction.isEmpty())
        number += u',' + fraction;
    // The minus goes between the prefix and the digits: "R$ ###,##0.00" writes -2 as "R$ -2,00".
    return s.prefix + (withMinus ? QStringLiteral("-") : QString()) + number + s.suffix;
}

QString format(QStringView pattern, const Decimal& value)
{
    const QList<QString> texts = splitSections(pattern);
    const Section positive = parseSection(texts[0]);
    const Decimal rounded = roundedTo(value, positive.maxDecimals);
    // Zero is judged after rounding, so with "0.00" a value of -0.004 takes the non-negative path
    // and prints "0,00" without a minus.
    const bool zero = isZero(rounded);

    if (zero && texts.size() > 2 && !texts[2].isEmpty()) {
        const Section zeroSection = parseSection(texts[2]);
        return render(zeroSection, roundedTo(Decimal{}, zeroSection.maxDecimals), false);
    }
    if (value.negative && !zero) {
        // An empty negative section ("0.00;;") falls back to the positive one with a minus; a
        // given one is rendered from the magnitude, so any sign must be written as its literal
        // text.
        if (texts.size() > 1 && !texts[1].isEmpty()) {
            const Section negative = parseSection(texts[1]);
            Decimal magnitude = roundedTo(value, negative.maxDecimals);
            return render(negative, magnitude, false);
        }
        return render(positive, rounded, true);
    }
    return render(positive, rounded, false);
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Reads 1..maxDigits decimal digits at pos.
std::optional<int> readNumber(QStringView text, qsizetype& pos, int minDigits, int maxDigits)
{
    // Stops at maxDigits even if more digits follow and fails with fewer than minDigits; pos has
    // moved past what was read in either case.
    int value = 0;
    int count = 0;
    while (pos < text.size() && count < maxDigits && text[pos] >= u'0' && text[pos] <= u'9') {
        value = value * 10 + (text[pos].unicode() - '0');
        ++pos;
        ++count;
    }
    if (count < minDigits)
        return std::nullopt;
    return value;
}

bool expect(QStringView text, qsizetype& pos, QChar c)
{
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

} // namespace

QString Formats::formatFloat(QStringView pattern, Money value)
{
    return format(pattern, fromSigned(value.units(), Money::Places));
}

QString Formats::formatInteger(QStringView pattern, std::int64_t value)
{
    return format(pattern, fromSigned(value, 0));
}

QString Formats::formatFloat(QStringView pattern, double value)
{
    return format(pattern, fromDouble(value));
}

QString Formats::money(Money value)
{
    return formatFloat(u"###,##0.00", value);
}

QString Formats::twoDecimals(Money value)
{
    return formatFloat(u"0.00", value);
}

QString Formats::dateTime(const QDateTime& value)
{
    return formatDateTime(u"dd/mm/yyyy hh:nn:ss", value);
}

QString Formats::date(QDate value)
{
    return formatDateTime(u"dd/mm/yyyy", QDateTime(value, QTime(0, 0)));
}

QString Formats::formatDateTime(QStringView pattern, const QDateTime& value)
{
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    bool afterHour = false;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        // A quote with no closing partner copies the rest of the pattern.
        if (c == u'"' || c == u'\'') {
            const qsizetype close = pattern.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? pattern.size() : close;
            out += pattern.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        const QChar lower = c.toLower();
        // Runs of one letter are counted without regard to case, so "Dd" is a two-digit day.
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run].toLower() == lower)
            ++run;
        switch (lower.unicode()) {
        case 'd':
            out += run == 1 ? QString::number(d.day()) : twoDigits(d.day());
            break;
        case 'm':
            // afterHour is set only by the last letter run, and separators leave it alone: in
            // "hh:mm" and "HH;mm" m is minutes, in "dd/mm" it is the month.
            if (afterHour)
                out += run == 1 ? QString::number(t.minute()) : twoDigits(t.minute());
            else
                out += run == 1 ? QString::number(d.month()) : twoDigits(d.month());
            break;
        case 'y':
            // Two or fewer y give the year modulo 100 padded to two digits; three or more give
            // four digits, zero padded.
            out += run <= 2 ? twoDigits(d.year() % 100)
                            : QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
            break;
        case 'h':
            out += run == 1 ? QString::number(t.hour()) : twoDigits(t.hour());
            break;
        case 'n':
            out += run == 1 ? QString::number(t.minute()) : twoDigits(t.minute());
            break;
        case 's':
            out += run == 1 ? QString::number(t.second()) : twoDigits(t.second());
            break;
        case 'z':
            // z and zz give the milliseconds unpadded, three or more pad them to three digits.
            out += run < 3 ? QString::number(t.msec())
                           : QStringLiteral("%1").arg(t.msec(), 3, 10, QLatin1Char('0'));
            break;
        default:
            out += pattern.mid(i, run);
            i += run;
            continue;   // a separator does not end "right after an hour"
        }
        afterHour = lower == u'h';
        i += run;
    }
    return out;
}

namespace {

// The date and, when the text has one, the time.
std::optional<QDateTime> parseDateAndTime(QStringView text, bool& hasTime)
{
    // The year needs exactly four digits; QDate rejects impossible dates such as 31/02.
    const QStringView t = text.trimmed();
    hasTime = false;
    qsizetype pos = 0;
    const auto day = readNumber(t, pos, 1, 2);
    if (!day || !expect(t, pos, u'/'))
        return std::nullopt;
    const auto month = readNumber(t, pos, 1, 2);
    if (!month || !expect(t, pos, u'/'))
        return std::nullopt;
    const auto year = readNumber(t, pos, 4, 4);
    if (!year)
        return std::nullopt;
    const QDate date(*year, *month, *day);
    if (!date.isValid())
        return std::nullopt;
    if (pos == t.size())
        return QDateTime(date, QTime(0, 0));

    hasTime = true;
    // After the date only a space may follow, then any further spaces before the hour; minutes and
    // seconds need two digits each.
    if (!expect(t, pos, u' '))
        return std::nullopt;
    while (pos < t.size() && t[pos] == u' ')
        ++pos;
    const auto hour = readNumber(t, pos, 1, 2);
    if (!hour || !expect(t, pos, u':'))
        return std::nullopt;
    const auto minute = readNumber(t, pos, 2, 2);
    if (!minute)
        return std::nullopt;
    int second = 0;
    if (expect(t, pos, u':')) {
        const auto s = readNumber(t, pos, 2, 2);
        if (!s)
            return std::nullopt;
        second = *s;
    }
    // QTime rejects an hour over 23 or a minute or second over 59, and any text left after the
    // seconds fails the whole parse.
    const QTime time(*hour, *minute, second);
    if (pos != t.size() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

} // namespace

std::optional<QDate> Formats::parseDate(QStringView text)
{
    bool hasTime = false;
    const std::optional<QDateTime> value = parseDateAndTime(text, hasTime);
    // A date with a time is refused here, while parseDateTime takes both forms.
    if (!value || hasTime)
        return std::nullopt;
    return value->date();
}

std::optional<QDateTime> Formats::parseDateTime(QStringView text)
{
    bool hasTime = false;
    return parseDateAndTime(text, hasTime);
}

} // namespace platform::os
