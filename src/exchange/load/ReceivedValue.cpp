#include "exchange/load/ReceivedValue.h"

#include "platform/os/CodePage.h"
#include "platform/os/Decimal.h"

#include <charconv>
#include <cstring>
#include <cmath>
#include <limits>

namespace exchange {

using platform::db::Value;
using platform::os::Decimal;

namespace {

QString shown(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string_view trimmedBlanks(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

bool isAscii(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Windows-1252 holds it, or "?" stands for it.
QString codePageText(std::string_view text)
{
    using platform::os::CodePage;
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
        r.kind = column.subType == 1 ? ReceivedKind::TextBlob : ReceivedKind::Engine;
        break;
    case platform::db::FieldType::Smallint:
    case platform::db::FieldType::Integer:
    case platform::db::FieldType::Bigint:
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
    if (kind == ReceivedKind::Engine)
        return TableCatalogue::textParameter(name, *column);
    return QLatin1Char(':') + name;
}

std::optional<QString> receivedValue(std::string_view text, const ReceivedColumn& c, Value& out)
{
    switch (c.kind) {
    case ReceivedKind::Text: {
        if (isAscii(text)) {
            std::size_t n = text.size();
            while (n > 0 && text[n - 1] == ' ')
                --n;
            if (n > std::size_t(c.column->charLength))
                return QStringLiteral("o texto \"%1\" tem %2 caracteres, mais que os %3 da coluna")
                    .arg(shown(text)).arg(n).arg(c.column->charLength);
            // The buffer of the previous row's value is reused when nothing else holds it.
            if (auto* bytes = std::get_if<QByteArray>(&out)) {
                bytes->resize(qsizetype(text.size()));
                std::memcpy(bytes->data(), text.data(), text.size());
            } else {
                out = QByteArray(text.data(), qsizetype(text.size()));
            }
            return std::nullopt;
        }
        const QString value = codePageText(text);
        const qsizetype n = lengthWithoutTrailingBlanks(value);
        if (n > c.column->charLength)
            return QStringLiteral("o texto \"%1\" tem %2 caracteres, mais que os %3 da coluna").arg(value).arg(n).arg(c.column->charLength);
        out = value.toUtf8();
        return std::nullopt;
    }
    case ReceivedKind::TextBlob:
        out = isAscii(text) ? shown(text) : codePageText(text);
        return std::nullopt;
    case ReceivedKind::Integer:
    case ReceivedKind::Scaled: {
        const auto number = Decimal::parsePlain(text, c.column->scale);
        if (!number || number->raw() < c.min || number->raw() > c.max)
            return QStringLiteral("\"%1\" não é um número que a coluna comporte").arg(shown(text));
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
        if (t.empty() || error != std::errc() || end != t.data() + t.size() || !std::isfinite(value))
            return QStringLiteral("\"%1\" não é um número").arg(shown(text));
        out = value;
        return std::nullopt;
    }
    case ReceivedKind::Date:
    case ReceivedKind::Timestamp: {
        const auto value = parseReceivedDateTime(text);
        if (!value)
            return QStringLiteral("\"%1\" não é uma data (AAAA-MM-DD ou DD/MM/AAAA, com hh:mm:ss ou sem)").arg(shown(text));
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

std::optional<QDateTime> parseReceivedDateTime(std::string_view text)
{
    std::optional<int> year, month, day;
    std::size_t timeAt = 0;
    if (text.size() >= 10 && text[4] == '-' && text[7] == '-') {
        year = digits(text, 0, 4);
        month = digits(text, 5, 2);
        day = digits(text, 8, 2);
        if (text.size() > 10 && text[10] != ' ' && text[10] != 'T')
            return std::nullopt;
        timeAt = 11;
    } else if (text.size() >= 10 && text[2] == '/' && text[5] == '/') {
        day = digits(text, 0, 2);
        month = digits(text, 3, 2);
        year = digits(text, 6, 4);
        if (text.size() > 10 && text[10] != ' ')
            return std::nullopt;
        timeAt = 11;
    } else {
        return std::nullopt;
    }
    if (!year || !month || !day)
        return std::nullopt;
    const QDate date(*year, *month, *day);
    if (!date.isValid())
        return std::nullopt;
    if (text.size() == 10)
        return QDateTime(date, QTime(0, 0), Qt::UTC); // as written: no time zone applies
    if (text.size() != timeAt + 8 || text[timeAt + 2] != ':' || text[timeAt + 5] != ':')
        return std::nullopt;
    const auto hour = digits(text, timeAt, 2);
    const auto minute = digits(text, timeAt + 3, 2);
    const auto second = digits(text, timeAt + 6, 2);
    if (!hour || !minute || !second || !QTime::isValid(*hour, *minute, *second))
        return std::nullopt;
    return QDateTime(date, QTime(*hour, *minute, *second), Qt::UTC);
}

} // namespace exchange
