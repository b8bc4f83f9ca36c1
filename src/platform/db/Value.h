#pragma once

#include "platform/os/Decimal.h"
#include "platform/os/Money.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <cstdint>
#include <variant>

namespace platform::db {

// One value as it travels between the program and the database. std::monostate is SQL NULL.
// NUMERIC/DECIMAL columns travel as Decimal (the column's exact scaled integer, any scale), text
// blobs as QString, binary ones as QByteArray. Bytes written to a CHAR or VARCHAR column are
// taken as its UTF-8 text.
using Value = std::variant<std::monostate, bool, std::int64_t, double, platform::os::Decimal, QString,
                           QByteArray, QDate, QTime, QDateTime>;

// What a column holds, as far as the program is concerned.
enum class ColumnKind { Text, Octets, Integer, Scaled, Double, Date, Time, Timestamp, TextBlob, BinaryBlob, Boolean, Null };

// Description of one column of a result or one parameter of a statement.
struct ColumnInfo
{
    QString name;     // alias as the statement gives it (upper case unless quoted)
    QString relation; // table it comes from, when any
    unsigned sqlType = 0; // Firebird SQL type without the nullable bit
    int scale = 0;        // 0 or negative (NUMERIC(15,2) is -2)
    unsigned length = 0;  // bytes in the message
    int subType = 0;
    unsigned charSet = 0;
    bool nullable = true;
    ColumnKind kind = ColumnKind::Text;
    // Characters a CHAR/VARCHAR holds (its declared length).
    unsigned charLength() const;
};

ColumnKind columnKindOf(unsigned sqlType, int scale, int subType, unsigned charSet);

// Conversions with the null semantics of the component library the program was first written
// with: a null reads as "", 0, an invalid date. Text that is not a number raises DbError.
// Numbers and dates read as text follow the program's fixed formats (decimal comma,
// DD/MM/YYYY HH:MM:SS), whatever the machine's locale.
namespace convert {
QString toString(const Value& v);
std::int64_t toInt64(const Value& v);
int toInt(const Value& v);
double toDouble(const Value& v);
// A value with more than four decimals rounds half away from zero; one outside Money's range
// raises DbError.
platform::os::Money toMoney(const Value& v);
platform::os::Decimal toDecimal(const Value& v);
QDate toDate(const Value& v);
QTime toTime(const Value& v);
QDateTime toDateTime(const Value& v);
QByteArray toBytes(const Value& v);
bool toBool(const Value& v);
// The value in the form the column stores (what a write to it would store); raises DbError when
// the value cannot be converted.
Value toColumn(const Value& v, const ColumnInfo& column);
// Equality after bringing b into a's form; nulls equal only nulls.
bool sameValue(const Value& a, const Value& b, bool caseInsensitive = false);
} // namespace convert

// Typed reading of a value, shared by result fields, dataset fields and parameters.
template<typename Derived>
class ValueReader
{
public:
    bool isNull() const { return std::holds_alternative<std::monostate>(v()); }
    QString asString() const { return convert::toString(v()); }
    int asInteger() const { return convert::toInt(v()); }
    std::int64_t asInt64() const { return convert::toInt64(v()); }
    double asDouble() const { return convert::toDouble(v()); }
    platform::os::Money asMoney() const { return convert::toMoney(v()); }
    platform::os::Decimal asDecimal() const { return convert::toDecimal(v()); }
    QDate asDate() const { return convert::toDate(v()); }
    QTime asTime() const { return convert::toTime(v()); }
    QDateTime asDateTime() const { return convert::toDateTime(v()); }
    QByteArray asBytes() const { return convert::toBytes(v()); }
    bool asBoolean() const { return convert::toBool(v()); }

private:
    const Value& v() const { return static_cast<const Derived*>(this)->value(); }
};

// Typed writing of a value; Derived::assign(Value) stores it.
template<typename Derived>
class ValueWriter
{
public:
    void setNull() { d().assign(Value{}); }
    void setString(const QString& s) { d().assign(Value{s}); }
    void setInteger(std::int64_t i) { d().assign(Value{i}); }
    void setDouble(double x) { d().assign(Value{x}); }
    void setMoney(platform::os::Money m) { d().assign(Value{platform::os::Decimal::fromMoney(m)}); }
    void setDecimal(platform::os::Decimal x) { d().assign(Value{x}); }
    void setDate(const QDate& date) { d().assign(date.isValid() ? Value{date} : Value{}); }
    void setTime(const QTime& time) { d().assign(time.isValid() ? Value{time} : Value{}); }
    void setDateTime(const QDateTime& dt) { d().assign(dt.isValid() ? Value{dt} : Value{}); }
    void setBytes(const QByteArray& b) { d().assign(Value{b}); }
    void setBoolean(bool b) { d().assign(Value{b}); }
    void setValue(const Value& value) { d().assign(value); }

private:
    Derived& d() { return *static_cast<Derived*>(this); }
};

} // namespace platform::db
