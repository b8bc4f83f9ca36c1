#pragma once

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstring>

// Texts across the plain C entry points of our libraries: UTF-8, NUL-terminated, written into
// buffers the caller owns.
namespace plugins {

inline QString fromCallText(const char* utf8)
{
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

// Copies as much of the UTF-8 text as fits, without cutting a character in two; returns the
// number of bytes written before the NUL.
inline int copyOut(const QString& value, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    const QByteArray bytes = value.toUtf8();
    int length = std::min<int>(static_cast<int>(bytes.size()), size - 1);
    while (length > 0 && length < bytes.size() && (static_cast<unsigned char>(bytes[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(buffer, bytes.constData(), static_cast<std::size_t>(length));
    buffer[length] = '\0';
    return length;
}

} // namespace plugins
