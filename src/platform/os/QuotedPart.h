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
// character made of two UTF-16 units is never cut in half. Control characters are shown as
// visible marks (`visibleControls`): a value never breaks the message's lines, never beeps,
// never turns the text around.
QString quotedPart(QStringView text, qsizetype limit = QuotedLength);
// The same for UTF-8 bytes, of which only the start is decoded.
QString quotedPartOfUtf8(QByteArrayView utf8, qsizetype limit = QuotedLength);

// `text` with every control character as a visible mark: those of ASCII as their control pictures
// (NUL "␀", CR "␍", LF "␊", ESC "␛", BEL "␇", DEL "␡"), the others that change how text is laid
// out or read (the C1 controls, the direction marks, embeddings, overrides and isolates, the line
// and paragraph separators) as "[U+XXXX]". With `keepLineBreaks` CR and LF stay as they are (a
// whole message, whose own lines they are).
QString visibleControls(QStringView text, bool keepLineBreaks = false);
// The start of a whole message as `quotedPart` cuts it, its controls marked but its line breaks kept.
QString shownStart(QStringView text, qsizetype limit);

} // namespace platform::os
