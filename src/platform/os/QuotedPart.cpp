#include "platform/os/QuotedPart.h"

namespace platform::os {

namespace {

constexpr QChar Ellipsis(0x2026);

// `goesOn`: the text given is itself only the start of the value.
QString cut(QStringView text, qsizetype limit, bool goesOn)
{
    if (text.size() <= limit)
        return goesOn ? text.toString() + Ellipsis : text.toString();
    qsizetype end = limit;
    if (end > 0 && text[end - 1].isHighSurrogate())
        --end;
    return text.first(end).toString() + Ellipsis;
}

} // namespace

QString quotedPart(QStringView text, qsizetype limit)
{
    return cut(text, limit, false);
}

QString quotedPartOfUtf8(QByteArrayView utf8, qsizetype limit)
{
    // No character takes more than four bytes.
    const qsizetype enough = limit * 4 + 4;
    if (utf8.size() <= enough)
        return cut(QString::fromUtf8(utf8), limit, false);
    qsizetype end = enough;
    // Back to the first byte of a character.
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
        --end;
    return cut(QString::fromUtf8(utf8.first(end)), limit, true);
}

} // namespace platform::os
