/*
 * Converts values between the variant that travels to and from the database and the program's
 * typed forms, and picks each column's kind from its engine type. Every public conversion visits
 * the variant once, giving each alternative its own rule: null gives an empty or zero result, text
 * is read in the program's fixed formats, and what cannot convert raises DbError through two local
 * error builders. toColumn chains these conversions by column kind and applies the range of the
 * column's storage type. sameValue brings its second value into the first one's form with the same
 * conversions.
 */
#include "platform/db/Value.h"

#include "platform/db/FbApi.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <optional>
#include <limits>

namespace platform::db {

using platform::os::Decimal;
using platform::os::Money;
using platform::os::Rounding;

unsigned ColumnInfo::charLength() const
{
    // The connection speaks UTF8 (up to 4 bytes a character); OCTETS and NONE are single bytes.
    const unsigned bytesPerChar = (charSet == 4) ? 4 : 1;
    // A UTF8 column reports four bytes per character, so a length of 40 gives 10 characters; other
    // sets return the length as it is.
    return length / bytesPerChar;
}

ColumnKind columnKindOf(unsigned sqlType, int scale, int subType, unsigned charSet)
{
    // Text in character set 1 becomes Octets; an integer type with a negative scale is Scaled
    // (NUMERIC(15,2) as SQL_INT64 with scale -2); a blob of sub type 1 is text; any type not
    // listed falls back to BinaryBlob.
    switch (sqlType) {
    case SQL_TEXT:
    case SQL_VARYING:
        return charSet == 1 ? ColumnKind::Octets : ColumnKind::Text;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        return scale < 0 ? ColumnKind::Scaled : ColumnKind::Integer;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return ColumnKind::Double;
    case SQL_TYPE_DATE:
        return ColumnKind::Date;
    case SQL_TYPE_TIME:
        return ColumnKind::Time;
    case SQL_TIMESTAMP:
        return ColumnKind::Timestamp;
    case SQL_BLOB:
        return subType == 1 ? ColumnKind::TextBlob : ColumnKind::BinaryBlob;
    case SQL_BOOLEAN:
        return ColumnKind::Boolean;
    case SQL_NULL:
        return ColumnKind::Null;
    default:
        return ColumnKind::BinaryBlob;
    }
}

namespace convert {
namespace {

DbError notA(const QString& what, const QString& text)
{
    // The error carries the engine's conversion code and SQL code -413, with the rejected text
    // quoted in its message.
    return fb::layerError(QStringLiteral("\"%1\" is not a valid %2 value").arg(text, what),
                          gds::conversionError, -413);
}

DbError overflow()
{
    // Same code and SQL code -802 for every value out of a target's range, whatever the target is.
    return fb::layerError(QStringLiteral("arithmetic exception, numeric overflow, or string truncation\n"
                                         "numeric value is out of range"),
                          gds::arithmeticException, -802);
}

QString decimalText(Decimal m)
{
    // Fraction zeros are trimmed only while a point remains, so "100" keeps its zeros while
    // "12.5000" becomes "12,5" and "3.00" becomes "3".
    QString s = m.toPlainString();
    while (s.contains(QLatin1Char('.')) && s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

QString doubleText(double d)
{
    // Fifteen significant digits in 'g' form, so very large or small values come out with an
    // exponent; 0.1 gives "0,1".
    QString s = QString::number(d, 'g', 15);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

std::int64_t roundToInt64(double d)
{
    // std::round rounds halves away from zero (2.5 gives 3, -2.5 gives -3); NaN, infinities and
    // values at or past the int64 limits raise overflow, while exactly -2^63 is allowed because it
    // is representable.
    const double r = std::round(d);
    if (!std::isfinite(r) || r >= 9223372036854775808.0 || r < -9223372036854775808.0)
        throw overflow();
    return static_cast<std::int64_t>(r);
}

const QString dateFormat = QStringLiteral("dd/MM/yyyy");
const QString timeFormat = QStringLiteral("HH:mm:ss");
const QString dateTimeFormat = QStringLiteral("dd/MM/yyyy HH:mm:ss");

// dd/MM/yyyy written digit by digit: a long list shows a date on every row, and the general
// format parser costs more than the rest of reading the row's column.
QString dateText(const QDate& d)
{
    int year = 0;
    int month = 0;
    int day = 0;
    d.getDate(&year, &month, &day);
    // Invalid dates and years outside 1 to 9999 take the general formatter, since the
    // digit-by-digit form has room for exactly four year digits.
    if (!d.isValid() || year < 1 || year > 9999)
        return d.toString(dateFormat);
    // Each field is split into its decimal digits: day 5 gives "05", year 987 gives "0987".
    const char16_t text[10] = {char16_t(u'0' + day / 10),  char16_t(u'0' + day % 10),          u'/',
                               char16_t(u'0' + month / 10), char16_t(u'0' + month % 10),       u'/',
                               char16_t(u'0' + year / 1000), char16_t(u'0' + year / 100 % 10),
                               char16_t(u'0' + year / 10 % 10), char16_t(u'0' + year % 10)};
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

// A number text with as many of its decimals as 64 bits hold at its size (at most 18): nothing
// is lost before a column decides its own scale.
Decimal mostDecimals(const QString& text, bool brazilian)
{
    const auto parse = [&](int scale) { return brazilian ? Decimal::parseBrazilian(text, scale) : Decimal::parsePlain(text, scale); };
    if (!parse(0)) {
        bool number = false;
        (brazilian ? QString(text).remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.')) : text).toDouble(&number);
        if (number)
            throw overflow();
        throw notA(QStringLiteral("numeric"), text);
    }
    // Tries from the highest scale downward and keeps the first that fits, which therefore holds
    // the most decimals; the loop ends at the latest at scale 0, which passed above.
    for (int scale = Decimal::MaxScale;; --scale)
        if (const auto m = parse(scale))
            return *m;
}

QDateTime parseDateTime(const QString& raw)
{
    const QString text = raw.trimmed();
    // The first format giving a valid result wins, so day-first forms are tried before ISO ones
    // and the dotted forms last; a text matching none gives an invalid QDateTime.
    static const char* const formats[] = {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm:ss.zzz", "dd/MM/yyyy HH:mm",
                                          "dd/MM/yyyy", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss",
                                          "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd", "dd.MM.yyyy HH:mm:ss",
                                          "dd.MM.yyyy"};
    for (const char* format : formats) {
        const QDateTime dt = QDateTime::fromString(text, QLatin1String(format));
        if (dt.isValid())
            return dt;
    }
    return {};
}

} // namespace

QString toString(const Value& v)
{
    struct Visitor
    {
        QString operator()(std::monostate) const { return {}; }
        QString operator()(bool b) const { return b ? QStringLiteral("True") : QStringLiteral("False"); }
        QString operator()(std::int64_t i) const { return QString::number(i); }
        QString operator()(double d) const { return doubleText(d); }
        QString operator()(Decimal m) const { return decimalText(m); }
        QString operator()(const QString& s) const { return s; }
        QString operator()(const QByteArray& b) const { return QString::fromUtf8(b); }
        QString operator()(const QDate& d) const { return dateText(d); }
        QString operator()(const QTime& t) const { return t.toString(timeFormat); }
        QString operator()(const QDateTime& dt) const { return dt.toString(dateTimeFormat); }
    };
    return std::visit(Visitor{}, v);
}

std::int64_t toInt64(const Value& v)
{
    struct Visitor
    {
        // Null reads as 0 and a boolean as 0 or 1; date and time values never convert to an
        // integer.
        std::int64_t operator()(std::monostate) const { return 0; }
        std::int64_t operator()(bool b) const { return b ? 1 : 0; }
        std::int64_t operator()(std::int64_t i) const { return i; }
        std::int64_t operator()(double d) const { return roundToInt64(d); }
        std::int64_t operator()(Decimal m) const { return m.toInteger(Rounding::HalfAwayFromZero); }
        std::int64_t operator()(const QString& s) const
        {
            bool ok = false;
            // The trimmed text must be a whole integer: " 42 " gives 42, while "1,5" or "1.5"
            // raises.
            const std::int64_t i = s.trimmed().toLongLong(&ok);
            if (!ok)
                throw notA(QStringLiteral("integer"), s);
            return i;
        }
        std::int64_t operator()(const QByteArray& b) const { return (*this)(QString::fromUtf8(b)); }
        std::int64_t operator()(const QDate& d) const { throw notA(QStringLiteral("integer"), d.toString(dateFormat)); }
        std::int64_t operator()(const QTime& t) const { throw notA(QStringLiteral("integer"), t.toString(timeFormat)); }
        std::int64_t operator()(const QDateTime& dt) const { throw notA(QStringLiteral("integer"), dt.toString(dateTimeFormat)); }
    };
    return std::visit(Visitor{}, v);
}

int toInt(const Value& v)
{
    const std::int64_t i = toInt64(v);
    // The 64-bit result is checked against int's range, so 3000000000 raises overflow rather than
    // wrapping.
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
        throw overflow();
    return static_cast<int>(i);
}

double toDouble(const Value& v)
{
    struct Visitor
    {
        double operator()(std::monostate) const { return 0; }
        double operator()(bool b) const { return b ? 1 : 0; }
        double operator()(std::int64_t i) const { return static_cast<double>(i); }
        double operator()(double d) const { return d; }
        double operator()(Decimal m) const { return m.toDouble(); }
        double operator()(const QString& s) const
        {
            QString text = s.trimmed();
            // With a comma present, dots are thousands separators: "1.234,5" becomes "1234.5",
            // giving 1234.5; without a comma the point is the decimal mark.
            if (text.contains(QLatin1Char(','))) {
                text.remove(QLatin1Char('.'));
                text.replace(QLatin1Char(','), QLatin1Char('.'));
            }
            bool ok = false;
            const double d = text.toDouble(&ok);
            if (!ok)
                throw notA(QStringLiteral("floating point"), s);
            return d;
        }
        double operator()(const QByteArray& b) const { return (*this)(QString::fromUtf8(b)); }
        double operator()(const QDate& d) const { throw notA(QStringLiteral("floating point"), d.toString(dateFormat)); }
        double operator()(const QTime& t) const { throw notA(QStringLiteral("floating point"), t.toString(timeFormat)); }
        double operator()(const QDateTime& dt) const { throw notA(QStringLiteral("floating point"), dt.toString(dateTimeFormat)); }
    };
    return std::visit(Visitor{}, v);
}

Decimal toDecimal(const Value& v)
{
    struct Visitor
    {
        Decimal operator()(std::monostate) const { return {}; }
        Decimal operator()(bool b) const { return Decimal::fromInteger(b ? 1 : 0); }
        Decimal operator()(std::int64_t i) const { return Decimal::fromInteger(i); }
        Decimal operator()(double d) const
        {
            // NaN and infinities have no decimal form and count as overflow.
            if (!std::isfinite(d))
                throw overflow();
            // The shortest text that reads back as the same double is what the caller means.
            return mostDecimals(QString::number(d, 'f', QLocale::FloatingPointShortest), false);
        }
        Decimal operator()(Decimal m) const { return m; }
        Decimal operator()(const QString& s) const
        {
            const QString text = s.trimmed();
            // A text with a comma is read the Brazilian way, one without it plainly, so "1.234,56"
            // and "1234.56" give the same value.
            return mostDecimals(text, text.contains(QLatin1Char(',')));
        }
        Decimal operator()(const QByteArray& b) const { return (*this)(QString::fromUtf8(b)); }
        Decimal operator()(const QDate& d) const { throw notA(QStringLiteral("numeric"), d.toString(dateFormat)); }
        Decimal operator()(const QTime& t) const { throw notA(QStringLiteral("numeric"), t.toString(timeFormat)); }
        Decimal operator()(const QDateTime& dt) const { throw notA(QStringLiteral("numeric"), dt.toString(dateTimeFormat)); }
    };
    return std::visit(Visitor{}, v);
}

Money toMoney(const Value& v)
{
    // toMoney has no room for the value when it returns nothing, which is turned into DbError
    // here.
    const auto m = toDecimal(v).toMoney(Rounding::HalfAwayFromZero);
    if (!m)
        throw overflow();
    return *m;
}

QDateTime toDateTime(const Value& v)
{
    struct Visitor
    {
        // Null gives an invalid QDateTime, the "invalid date" reading of a null.
        QDateTime operator()(std::monostate) const { return {}; }
        QDateTime operator()(const QDate& d) const { return QDateTime(d, QTime(0, 0)); }
        // A lone time is placed on the fixed day written here; a lone date gets midnight.
        QDateTime operator()(const QTime& t) const { return QDateTime(QDate(1899, 12, 30), t); }
        QDateTime operator()(const QDateTime& dt) const { return dt; }
        QDateTime operator()(const QString& s) const
        {
            // Blank text reads like a null rather than raising.
            if (s.trimmed().isEmpty())
                return {};
            const QDateTime dt = parseDateTime(s);
            if (!dt.isValid())
                throw notA(QStringLiteral("date"), s);
            return dt;
        }
        QDateTime operator()(const QByteArray& b) const { return (*this)(QString::fromUtf8(b)); }
        QDateTime operator()(bool b) const { throw notA(QStringLiteral("date"), toString(Value{b})); }
        QDateTime operator()(std::int64_t i) const { throw notA(QStringLiteral("date"), QString::number(i)); }
        QDateTime operator()(double d) const { throw notA(QStringLiteral("date"), doubleText(d)); }
        QDateTime operator()(Decimal m) const { throw notA(QStringLiteral("date"), decimalText(m)); }
    };
    return std::visit(Visitor{}, v);
}

QDate toDate(const Value& v)
{
    // A date is taken as it is; anything else goes through toDateTime, so a lone time yields the
    // fixed day and a timestamp its date part.
    if (const auto* d = std::get_if<QDate>(&v))
        return *d;
    return toDateTime(v).date();
}

QTime toTime(const Value& v)
{
    if (const auto* t = std::get_if<QTime>(&v))
        return *t;
    if (const auto* s = std::get_if<QString>(&v)) {
        const QString text = s->trimmed();
        if (text.isEmpty())
            return {};
        // Text is tried as a bare time first, so "08:30" works; text that matches none of these
        // falls through to the date-time formats, whose time part is then used.
        for (const char* format : {"HH:mm:ss", "HH:mm:ss.zzz", "HH:mm"}) {
            const QTime t = QTime::fromString(text, QLatin1String(format));
            if (t.isValid())
                return t;
        }
    }
    return toDateTime(v).time();
}

QByteArray toBytes(const Value& v)
{
    if (const auto* b = std::get_if<QByteArray>(&v))
        return *b;
    // Null gives empty bytes; every other value gives its toString text in UTF-8, so the double
    // 1.5 becomes "1,5".
    if (std::holds_alternative<std::monostate>(v))
        return {};
    return toString(v).toUtf8();
}

bool toBool(const Value& v)
{
    if (const auto* b = std::get_if<bool>(&v))
        return *b;
    if (const auto* s = std::get_if<QString>(&v)) {
        const QString t = s->trimmed();
        // Text accepts true, false, 1, 0 (case-insensitively) and blank as false; anything else,
        // "yes" included, raises.
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1"))
            return true;
        if (t.isEmpty() || t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"))
            return false;
        throw notA(QStringLiteral("boolean"), *s);
    }
    // Other types count as true when their integer is not 0, so the double 0.4 rounds to 0 and
    // reads false, and a date raises.
    return toInt64(v) != 0;
}

Value toColumn(const Value& v, const ColumnInfo& column)
{
    // A null stays a null for every column kind.
    if (std::holds_alternative<std::monostate>(v))
        return v;
    switch (column.kind) {
    case ColumnKind::Text:
    case ColumnKind::TextBlob:
        return toString(v);
    case ColumnKind::Octets:
    case ColumnKind::BinaryBlob:
        return toBytes(v);
    case ColumnKind::Integer: {
        const std::int64_t i = toInt64(v);
        // SMALLINT and INTEGER take their 16- and 32-bit ranges, the lower bound being -limit-1:
        // 32768 into a SMALLINT raises, -32768 does not.
        const std::int64_t limit = column.sqlType == SQL_SHORT ? 32767
                                 : column.sqlType == SQL_LONG  ? 2147483647
                                                               : std::numeric_limits<std::int64_t>::max();
        if (i > limit || i < -limit - 1)
            throw overflow();
        return i;
    }
    case ColumnKind::Scaled: {
        // The column's scale is stored negative, so NUMERIC(9,2) gives 2 here.
        const int scale = -column.scale;
        std::optional<Decimal> m;
        if (const auto* s = std::get_if<QString>(&v)) {
            // Straight to the column's scale, so that a long text is rounded once.
            const QString text = s->trimmed();
            m = text.contains(QLatin1Char(',')) ? Decimal::parseBrazilian(text, scale) : Decimal::parsePlain(text, scale);
            if (!m)
                toDecimal(v); // tells a text that is no number apart from one that is too large
        } else {
            // Non-text values round once to the column's scale: the double 1.005 reads as exactly
            // 1.005 through its shortest text, so it becomes 1.01.
            m = toDecimal(v).rescaled(scale, Rounding::HalfAwayFromZero);
        }
        const std::int64_t limit = column.sqlType == SQL_SHORT ? 32767
                                 : column.sqlType == SQL_LONG  ? 2147483647
                                                               : std::numeric_limits<std::int64_t>::max();
        // The range applies to the scaled integer: NUMERIC(4,2) stored as SMALLINT holds up to
        // 327.67 (raw 32767), so 327.68 raises.
        if (!m || m->raw() > limit || m->raw() < -limit - 1)
            throw overflow();
        return *m;
    }
    case ColumnKind::Double:
        return toDouble(v);
    case ColumnKind::Date: {
        const QDate d = toDate(v);
        // An invalid date, such as one read from blank text, is stored as null; time and timestamp
        // columns below do the same.
        return d.isValid() ? Value{d} : Value{};
    }
    case ColumnKind::Time: {
        const QTime t = toTime(v);
        return t.isValid() ? Value{t} : Value{};
    }
    case ColumnKind::Timestamp: {
        const QDateTime dt = toDateTime(v);
        return dt.isValid() ? Value{dt} : Value{};
    }
    case ColumnKind::Boolean:
        return toBool(v);
    case ColumnKind::Null:
        // A column of the NULL type only ever receives null.
        return Value{};
    }
    return v;
}

bool sameValue(const Value& a, const Value& b, bool caseInsensitive)
{
    const bool aNull = std::holds_alternative<std::monostate>(a);
    const bool bNull = std::holds_alternative<std::monostate>(b);
    // Two nulls are equal; a null and a non-null never are.
    if (aNull || bNull)
        return aNull && bNull;
    try {
        struct Visitor
        {
            const Value& other;
            bool caseInsensitive;
            bool operator()(std::monostate) const { return false; }
            bool operator()(bool x) const { return x == toBool(other); }
            bool operator()(std::int64_t x) const { return x == toInt64(other); }
            bool operator()(double x) const { return x == toDouble(other); }
            bool operator()(Decimal x) const { return x == toDecimal(other); }
            bool operator()(const QString& x) const
            {
                return x.compare(toString(other), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
            }
            bool operator()(const QByteArray& x) const { return x == toBytes(other); }
            bool operator()(const QDate& x) const { return x == toDate(other); }
            bool operator()(const QTime& x) const { return x == toTime(other); }
            bool operator()(const QDateTime& x) const { return x == toDateTime(other); }
        };
        // Comparison is not symmetric: a = 2 and b = 2.4 are equal because b rounds to 2, while a
        // = 2.4 and b = 2 are not; a = "5" matches b = 5.0 since its text is "5".
        return std::visit(Visitor{b, caseInsensitive}, a);
    } catch (const DbError&) {
        // Only DbError is caught, so any other exception still leaves the comparison.
        return false; // a value that cannot take the other's form is not equal to it
    }
}

} // namespace convert
} // namespace platform::db
