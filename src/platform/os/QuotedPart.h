#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace platform::os {

// A value from outside (a received file, a spreadsheet cell, a server's line) is quoted in a
// message or a log only by its start: a value of any size then costs a message the same, and a
// message box never has megabytes to lay out. Sixty characters of an unbroken value still fit
// the width of a message box on the smallest screen the program is used on (1366 pixels).
inline constexpr qsizetype QuotedLength = 60;

// At most `limit` characters of the start of `text`, followed by "…" when the text goes on. A
// character made of two UTF-16 units is never cut in half.
QString quotedPart(QStringView text, qsizetype limit = QuotedLength);
// The same for UTF-8 bytes, of which only the start is decoded.
QString quotedPartOfUtf8(QByteArrayView utf8, qsizetype limit = QuotedLength);

} // namespace platform::os
