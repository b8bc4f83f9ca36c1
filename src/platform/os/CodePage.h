#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace platform::os {

// The single-byte code page of the system's files (Windows-1252). Inside the program text is
// Unicode; it becomes bytes only at the edge of a file.
class CodePage
{
public:
    // Every byte has a character: the five bytes that Windows-1252 leaves undefined come back
    // as the control characters of the same number, so bytes survive a read and a write.
    static QString decode(QByteArrayView bytes);
    // A character the code page lacks becomes "?", as the system's own programs write it.
    static QByteArray encode(QStringView text);
    // Whether the code page has a byte for the character (a read gives it back unchanged).
    static bool holds(char32_t c);
};

} // namespace platform::os
