#include "platform/os/CodePage.h"

#include <optional>

namespace platform::os {

namespace {

// The characters of the bytes 0x80 to 0x9F. The five bytes the code page leaves undefined stand
// for the control character of the same number, so that bytes survive a read and a write. Every
// other byte is the character of the same number.
constexpr char16_t High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::optional<char> byteOf(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i)
        if (High[i] == c)
            return char(0x80 + i);
    return std::nullopt;
}

} // namespace

// A table, not a converter: the program turns every line of its files and every received text
// through here, and opening a converter for each was a tenth of a data load.
QString CodePage::decode(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = QChar(b >= 0x80 && b < 0xA0 ? High[b - 0x80] : char16_t(b));
    }
    return text;
}

QByteArray CodePage::encode(QStringView text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        // A character beyond the first plane is one "?", not two.
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        const auto b = byteOf(u);
        bytes[n++] = b ? *b : '?';
    }
    bytes.truncate(n);
    return bytes;
}

bool CodePage::holds(char32_t c)
{
    return byteOf(c).has_value();
}

} // namespace platform::os
