/*
 * Turns the UTF-8 text of one received value into the value its catalogue column stores, or into a
 * Portuguese reason that quotes the refused value. ReceivedColumn::of picks a ReceivedKind once
 * per column from the catalogue's field type, sub type and scale. receivedValue then dispatches on
 * that kind for each value and writes into a Value the caller keeps across rows. Text is checked
 * against the column's character length; it is kept as the received bytes when no conversion is
 * needed and passed through the Windows-1252 code page otherwise. Numbers and dates are parsed
 * strictly here, parseReceivedDateTime being built from the small digit, month-name and time
 * readers below.
 */
#include "exchange/load/ReceivedValue.h"

#include "platform/os/CodePage.h"
#include "platform/os/Decimal.h"
#include "platform/os/QuotedPart.h"

#include <charconv>
#include <cstring>
#include <cmath>
#include <limits>

namespace exchange {

using platform::db::Value;
using platform::os::Decimal;

namespace {

// The received bytes read as UTF-8 into a QString, as values are bound when they go through as
// text.
QString shown(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// How a refusal quotes the value it refused.
QString quoted(std::string_view text)
{
    return platform::os::quotedPartOfUtf8(QByteArrayView(text.data(), qsizetype(text.size())));
}

// Only the space character counts as a blank here; tabs and other whitespace stay part of the
// text.
std::string_view trimmedBlanks(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// Any byte of 0x80 or above fails the test, so every multibyte UTF-8 sequence makes the text
// non-ASCII.
bool isAscii(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Received names and addresses are mostly accented Latin text that the code page holds whole,
// which then stays byte for byte as it came, without a round through the code page: the number
// of its characters before its trailing blanks. Nothing when a character is missing from the
// code page or the text is no well-formed UTF-8: the code page decides then.
std::optional<std::size_t> heldWhole(std::string_view text)
{
    // characters counts every decoded character, and counted remembers the count up to the last
    // non-blank one, so trailing spaces drop out: "Zoé  " gives characters 5 and counted 3.
    std::size_t characters = 0, counted = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    const auto continuation = [&](const unsigned char* at) { return at < end && (*at & 0xC0) == 0x80; };
    while (p < end) {
        const unsigned char lead = *p;
        char32_t c = 0;
        if (lead < 0x80) {
            ++p;
            ++characters;
            if (lead != ' ')
                counted = characters;
            continue;
        }
        // Two-byte sequences start at 0xC2 because 0xC0 and 0xC1 could only write characters below
        // 0x80; three-byte ones are checked for the same overlong form after decoding. Four-byte
        // sequences fall to the else branch and leave the decision to the code page.
        if (lead >= 0xC2 && lead <= 0xDF && continuation(p + 1)) {
            c = char32_t(lead & 0x1F) << 6 | char32_t(p[1] & 0x3F);
            p += 2;
        } else if (lead >= 0xE0 && lead <= 0xEF && continuation(p + 1) && continuation(p + 2)) {
            c = char32_t(lead & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | char32_t(p[2] & 0x3F);
            if (c < 0x800)
                return std::nullopt; // written longer than it is
            p += 3;
        } else {
            return std::nullopt;
        }
        if (!platform::os::CodePage::holds(c))
            return std::nullopt;
        counted = ++characters;
    }
    return counted;
}

// The received bytes as the value; the buffer of the previous row's value is reused when nothing
// else holds it.
void keepBytes(std::string_view text, Value& out)
{
    // resize and data() on an implicitly shared QByteArray first give this value its own buffer,
    // so a row that still shares the previous bytes keeps them; a Value holding any other type is
    // replaced with a new array.
    if (auto* bytes = std::get_if<QByteArray>(&out)) {
        bytes->resize(qsizetype(text.size()));
        std::memcpy(bytes->data(), text.data(), text.size());
    } else {
        out = QByteArray(text.data(), qsizetype(text.size()));
    }
}

// Windows-1252 holds it, or "?" stands for it.
QString codePageText(std::string_view text)
{
    using platform::os::CodePage;
    // Encoding through the code page and decoding back replaces each character it lacks, so the
    // returned text is what the column will hold.
    return CodePage::decode(CodePage::encode(shown(text)));
}

qsizetype lengthWithoutTrailingBlanks(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == QLatin1Char(' '))
        --n;
    return n;
}

std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count)
{
    // Refuses a range that runs past the end or holds any non-digit; a count of 0 gives 0.
    if (at + count > text.size())
        return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

ReceivedColumn ReceivedColumn::of(const CatalogueColumn& column)
{
    ReceivedColumn r;
    r.column = &column;
    switch (column.fieldType) {
    case platform::db::FieldType::Char:
    case platform::db::FieldType::Varchar:
        r.kind = ReceivedKind::Text;
        break;
    case platform::db::FieldType::Blob:
        // Sub type 1 marks a text BLOB; BLOBs of other sub types are left to the engine.
        r.kind = column.subType == 1 ? ReceivedKind::TextBlob : ReceivedKind::Engine;
        break;
    case platform::db::FieldType::Smallint:
    case platform::db::FieldType::Integer:
    case platform::db::FieldType::Bigint:
        // Integer types with a positive scale get Scaled. The bounds are those of the integer the
        // engine stores: SMALLINT gives max 32767 and, through -max - 1, min -32768.
        r.kind = column.scale > 0 ? ReceivedKind::Scaled : ReceivedKind::Integer;
        r.max = column.fieldType == platform::db::FieldType::Smallint ? std::numeric_limits<std::int16_t>::max()
              : column.fieldType == platform::db::FieldType::Integer  ? std::numeric_limits<std::int32_t>::max()
                                                  : std::numeric_limits<std::int64_t>::max();
        r.min = -r.max - 1;
        break;
    case platform::db::FieldType::Float:
    case platform::db::FieldType::Double:
        r.kind = ReceivedKind::Double;
        break;
    case platform::db::FieldType::Date:
        r.kind = ReceivedKind::Date;
        break;
    case platform::db::FieldType::Timestamp:
        r.kind = ReceivedKind::Timestamp;
        break;
    default:
        r.kind = ReceivedKind::Engine;
        break;
    }
    return r;
}

QString ReceivedColumn::parameter(const QString& name) const
{
    // Only Engine columns are bound as text inside a CAST the engine converts; every other kind
    // binds the converted Value directly under :name.
    if (kind == ReceivedKind::Engine)
        return TableCatalogue::textParameter(name, *column);
    return QLatin1Char(':') + name;
}

std::optional<QString> receivedValue(std::string_view text, const ReceivedColumn& c, Value& out)
{
    switch (c.kind) {
    case ReceivedKind::Text: {
        // ASCII bytes are whole characters, so the byte count without trailing spaces is the
        // length checked: with charLength 10, "ABC   " counts 3 and is kept with its blanks as
        // received.
        if (isAscii(text)) {
            std::size_t n = text.size();
            while (n > 0 && text[n - 1] == ' ')
                --n;
            if (n > std::size_t(c.column->charLength))
                return QStringLiteral("o texto \"%1\" tem %2 caracteres, mais que os %3 da coluna")
                    .arg(quoted(text)).arg(n).arg(c.column->charLength);
            keepBytes(text, out);
            return std::nullopt;
        }
        // Non-ASCII text whose characters all pass CodePage::holds and that fits is kept byte for
        // byte; a failed or too long count falls to the conversion below, which measures the
        // converted text instead.
        if (const auto held = heldWhole(text); held && *held <= std::size_t(c.column->charLength)) {
            keepBytes(text, out);
            return std::nullopt;
        }
        const QString value = codePageText(text);
        const qsizetype n = lengthWithoutTrailingBlanks(value);
        // The length is checked after conversion, and the message quotes the converted value
        // rather than the received bytes.
        if (n > c.column->charLength)
            return QStringLiteral("o texto \"%1\" tem %2 caracteres, mais que os %3 da coluna")
                .arg(platform::os::quotedPart(value)).arg(n).arg(c.column->charLength);
        out = value.toUtf8();
        return std::nullopt;
    }
    case ReceivedKind::TextBlob:
        // A text BLOB gets no length check here; it is passed through the code page only when it
        // is non-ASCII.
        out = isAscii(text) ? shown(text) : codePageText(text);
        return std::nullopt;
    case ReceivedKind::Integer:
    case ReceivedKind::Scaled: {
        // parsePlain reads the text at the column's scale, and raw() is compared with the stored
        // integer's bounds set in of, so a number too large for the column type is refused here
        // rather than by the engine. An Integer column stores raw() as a plain integer, a Scaled
        // one stores the Decimal.
        const auto number = Decimal::parsePlain(text, c.column->scale);
        if (!number || number->raw() < c.min || number->raw() > c.max)
            return QStringLiteral("\"%1\" não é um número que a coluna comporte").arg(quoted(text));
        if (c.kind == ReceivedKind::Integer)
            out = number->raw();
        else
            out = *number;
        return std::nullopt;
    }
    case ReceivedKind::Double: {
        const std::string_view t = trimmedBlanks(text);
        double value = 0;
        const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
        // The whole trimmed text must be consumed, so "12.5x" stops early and is refused; an empty
        // text, "inf" and "nan" are refused as well.
        if (t.empty() || error != std::errc() || end != t.data() + t.size() || !std::isfinite(value))
            return QStringLiteral("\"%1\" não é um número").arg(quoted(text));
        out = value;
        return std::nullopt;
    }
    case ReceivedKind::Date:
    case ReceivedKind::Timestamp: {
        const auto value = parseReceivedDateTime(text);
        if (!value)
            return QStringLiteral("\"%1\" não é uma data (AAAA-MM-DD, DD/MM/AAAA ou DD.MM.AAAA, com hh:mm:ss ou sem)")
                .arg(quoted(text));
        // A Date column keeps only the date part, and any time that was written is dropped.
        if (c.kind == ReceivedKind::Date)
            out = value->date();
        else
            out = *value;
        return std::nullopt;
    }
    case ReceivedKind::Engine:
        out = shown(text);
        return std::nullopt;
    }
    return std::nullopt;
}

namespace {

// A run of 1 to `most` digits at the start of `text`, taken off it.
std::optional<int> number(std::string_view& text, std::size_t most)
{
    // The run stops at `most`, and a digit right after it makes the whole read fail: with most 2,
    // "123" is refused rather than read as 12.
    std::size_t n = 0;
    while (n < text.size() && n < most && text[n] >= '0' && text[n] <= '9')
        ++n;
    if (n == 0 || (n < text.size() && text[n] >= '0' && text[n] <= '9'))
        return std::nullopt;
    const auto value = digits(text, 0, n);
    text.remove_prefix(n);
    return value;
}

// An English month abbreviation, as the engine reads them ("JAN" to "DEC", any case).
std::optional<int> monthName(std::string_view& text)
{
    static constexpr std::string_view Names[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    if (text.size() < 3)
        return std::nullopt;
    char upper[3];
    for (int i = 0; i < 3; ++i)
        upper[i] = char(text[i] >= 'a' && text[i] <= 'z' ? text[i] - 'a' + 'A' : text[i]);
    for (int m = 0; m < 12; ++m) {
        if (std::string_view(upper, 3) == Names[m]) {
            // A letter right after the three makes it fail, so "JANUARY" is refused while "JAN-"
            // matches.
            if (text.size() > 3 && ((text[3] >= 'A' && text[3] <= 'Z') || (text[3] >= 'a' && text[3] <= 'z')))
                return std::nullopt;
            text.remove_prefix(3);
            return m + 1;
        }
    }
    return std::nullopt;
}

bool take(std::string_view& text, char c)
{
    if (text.empty() || text.front() != c)
        return false;
    text.remove_prefix(1);
    return true;
}

// "h:m", "h:m:s" or "h:m:s.f" (one or two digits each, one to four for the fraction), the
// whole of `text`.
std::optional<QTime> timeOfDay(std::string_view text)
{
    const auto hour = number(text, 2);
    if (!hour || !take(text, ':'))
        return std::nullopt;
    const auto minute = number(text, 2);
    if (!minute)
        return std::nullopt;
    int second = 0;
    int milliseconds = 0;
    if (take(text, ':')) {
        const auto s = number(text, 2);
        if (!s)
            return std::nullopt;
        second = *s;
        if (take(text, '.')) {
            const std::size_t written = text.size();
            const auto fraction = number(text, 4);
            if (!fraction)
                return std::nullopt;
            // Ten-thousandths as the engine keeps them, cut to the milliseconds a value holds.
            int tenThousandths = *fraction;
            // written minus what is left is the number of fraction digits, and the loop scales
            // them to four: ".5" gives 5000 ten-thousandths and 500 ms, ".1234" gives 123 ms.
            for (std::size_t d = written - text.size(); d < 4; ++d)
                tenThousandths *= 10;
            milliseconds = tenThousandths / 10;
        }
    }
    // Text left over, an hour past 23, or a minute or second past 59 refuses the whole time.
    if (!text.empty() || !QTime::isValid(*hour, *minute, second, milliseconds))
        return std::nullopt;
    return QTime(*hour, *minute, second, milliseconds);
}

} // namespace

std::optional<QDateTime> parseReceivedDateTime(std::string_view text)
{
    text = trimmedBlanks(text);
    std::string_view rest = text;
    int year = 0, month = 0, day = 0;
    bool yearFirst = false;
    // Year first: 2026-01-05, 2026/01/05 or 2026.01.05.
    if (rest.size() > 4 && rest[0] >= '0' && rest[0] <= '9' && rest.substr(4, 1).find_first_of("-/.") == 0) {
        const auto y = number(rest, 4);
        const char separator = rest.empty() ? '\0' : rest.front();
        if (!y || !take(rest, separator))
            return std::nullopt;
        const auto m = number(rest, 2);
        if (!m || !take(rest, separator))
            return std::nullopt;
        const auto d = number(rest, 2);
        if (!d)
            return std::nullopt;
        year = *y, month = *m, day = *d;
        yearFirst = true;
    } else {
        // Day first: 05.01.2026 (as the engine reads dots), 05/01/2026 (as the system writes
        // it), and 05-JAN-2026 with the month's name under any of the three separators. A dash
        // between numbers is refused: the engine reads the month first there, the system the day.
        const auto d = number(rest, 2);
        if (!d || rest.empty())
            return std::nullopt;
        const char separator = rest.front();
        if (separator != '.' && separator != '/' && separator != '-')
            return std::nullopt;
        rest.remove_prefix(1);
        std::optional<int> m = monthName(rest);
        if (!m) {
            if (separator == '-')
                return std::nullopt;
            m = number(rest, 2);
        }
        if (!m || !take(rest, separator))
            return std::nullopt;
        // Four digits: a two-digit year is not taken for a century.
        const std::size_t before = rest.size();
        const auto y = number(rest, 4);
        if (!y || before - rest.size() != 4)
            return std::nullopt;
        year = *y, month = *m, day = *d;
    }
    const QDate date(year, month, day);
    // QDate rejects days the calendar lacks, such as 31/04, and years below 1 are refused as well.
    if (!date.isValid() || year < 1)
        return std::nullopt;
    if (rest.empty())
        return QDateTime(date, QTime(0, 0), Qt::UTC); // as written: no time zone applies
    // A date alone gets midnight; a time may follow only after one space, or after a 'T' in the
    // year-first form.
    if (!(rest.front() == ' ' || (yearFirst && rest.front() == 'T')))
        return std::nullopt;
    rest.remove_prefix(1);
    const auto time = timeOfDay(rest);
    if (!time)
        return std::nullopt;
    return QDateTime(date, *time, Qt::UTC);
}

} // namespace exchange
