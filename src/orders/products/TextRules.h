#pragma once

#include "core/directives/TDiretivas.h"

#include <QString>

namespace orders {

// A directive that switches something on: "S" or "O".
using core::isSOrO;

// The letters a to z in upper case, every other character (accented letters included) as it is:
// how the search texts are written.
inline QString upperAsciiLetters(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

} // namespace orders
