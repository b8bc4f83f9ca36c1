/*
 * Small stateless helpers of the windows: cutting money to cents, picking one of two variants,
 * reading a hexadecimal colour text, and checks and cuts on plain strings.
 */
#include "core/routines/Routines.h"

#include <stdexcept>

namespace core {

using platform::os::Money;

Money truncateToCents(int flag, Money value)
{
    return flag == 1 ? value.truncatedToCents() : value;
}

QVariant chooseVariant(bool flag, const QVariant& first, const QVariant& second)
{
    return flag ? first : second;
}

namespace {

int hexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - '0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - 'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - 'A' + 10;
    return -1;
}

} // namespace

std::int32_t colorFromText(const QString& text)
{
    QString hex = text;
    hex.remove(u'#');
    hex.remove(u'$');
    // Only the first six characters are read, so "C0DCC0FF" gives the same colour as "C0DCC0".
    if (hex.size() < 6)
        return DefaultTextColor;
    std::int32_t color = 0;
    for (int i = 0; i < 3; ++i) {
        const int high = hexDigit(hex[i * 2]);
        const int low = hexDigit(hex[i * 2 + 1]);
        if (high < 0 || low < 0)
            return DefaultTextColor;
        // The first pair lands in the low byte: "C0DCC0" gives 192 + 220 x 256 + 192 x 65536 =
        // 12639424.
        color += (high * 16 + low) << (8 * i);
    }
    return color;
}

QString stripLeadingZeros(const QString& text)
{
    qsizetype i = 0;
    // Every leading '0' goes, so "000" becomes empty and "0070" becomes "70".
    while (i < text.size() && text[i] == u'0')
        ++i;
    return text.mid(i);
}

bool isMultipleOf(std::int64_t value, std::int64_t divisor)
{
    if (divisor == 0)
        throw std::domain_error("Divisão por zero");
    // value % -1 would overflow for the smallest int64; every integer is a multiple of -1.
    return divisor == -1 || value % divisor == 0;
}

bool isAllDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QString extractCodeBeforeHyphen(const QString& text)
{
    const qsizetype hyphen = text.indexOf(u'-');
    // Only the first hyphen counts: " 12 - A-B " gives "12".
    return hyphen < 0 ? QString() : text.left(hyphen).trimmed();
}

} // namespace core
