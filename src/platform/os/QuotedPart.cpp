/*
 * Shortens an outside value to a quote for a message. cut keeps at most `limit` UTF-16 units and
 * adds an ellipsis when the value goes on, then visibleControls swaps each control or layout
 * character for a visible mark. quotedPart and shownStart differ only in whether CR and LF are
 * marked.
 */
#include "platform/os/QuotedPart.h"

#include <algorithm>

namespace platform::os {

namespace {

constexpr QChar Ellipsis(0x2026);

// `goesOn`: the text given is itself only the start of the value.
QString cut(QStringView text, qsizetype limit, bool goesOn)
{
    if (text.size() <= limit)
        return goesOn ? text.toString() + Ellipsis : text.toString();
    qsizetype end = limit;
    // Stepping back keeps a surrogate pair whole: with limit 3 and a high surrogate at index 2,
    // only two units come before the ellipsis.
    if (end > 0 && text[end - 1].isHighSurrogate())
        --end;
    return text.first(end).toString() + Ellipsis;
}

bool isLayoutControl(char16_t c)
{
    return (c >= 0x80 && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E)
        || (c >= 0x2066 && c <= 0x2069) || c == 0x2028 || c == 0x2029;
}

} // namespace

QString visibleControls(QStringView text, bool keepLineBreaks)
{
    const auto needsMark = [keepLineBreaks](char16_t c) {
        if (keepLineBreaks && (c == u'\r' || c == u'\n'))
            return false;
        return c < 0x20 || c == 0x7F || isLayoutControl(c);
    };
    if (std::none_of(text.begin(), text.end(), [&](QChar c) { return needsMark(c.unicode()); }))
        return text.toString();
    QString shown;
    shown.reserve(text.size() + 16);
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // ASCII controls map to U+2400 + c (LF, 0x0A, gives U+240A) and DEL to U+2421. Any other
        // marked unit becomes its four-digit hex code, so U+200F gives "[U+200F]".
        if (!needsMark(c))
            shown += ch;
        else if (c < 0x20)
            shown += QChar(char16_t(0x2400 + c));
        else if (c == 0x7F)
            shown += QChar(char16_t(0x2421));
        else
            shown += QStringLiteral("[U+") + QString::number(unsigned(c), 16).toUpper().rightJustified(4, QLatin1Char('0')) + QLatin1Char(']');
    }
    return shown;
}

QString quotedPart(QStringView text, qsizetype limit)
{
    return visibleControls(cut(text, limit, false));
}

QString shownStart(QStringView text, qsizetype limit)
{
    return visibleControls(cut(text, limit, false), true);
}

QString quotedPartOfUtf8(QByteArrayView utf8, qsizetype limit)
{
    // No character takes more than four bytes.
    const qsizetype enough = limit * 4 + 4;
    // With limit 60, up to 244 bytes are decoded whole. Past that, only the first 244 are decoded,
    // moved back to a character's first byte. goesOn then adds the ellipsis even when they decode
    // to 60 characters or fewer.
    if (utf8.size() <= enough)
        return visibleControls(cut(QString::fromUtf8(utf8), limit, false));
    qsizetype end = enough;
    // Back to the first byte of a character.
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
        --end;
    return visibleControls(cut(QString::fromUtf8(utf8.first(end)), limit, true));
}

} // namespace platform::os
