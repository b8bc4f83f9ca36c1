#pragma once

#include "platform/sheet/Sheet.h"

#include <QByteArray>

namespace platform::sheet::detail {

// The reader program's answer on its standard output, all numbers 32-bit little-endian, each
// text its count of UTF-16 code units and the units (little-endian):
//   "TSHT" 1, the error, the message,
//   the count of distinct texts and the texts (a text shared by many cells travels once),
//   the count of cells and per cell its row, its column and the number of its text,
//   the last used row and column (a cell the reader emptied again still counts there),
//   "DONE".
QByteArray encodeOutcome(const ReadOutcome& outcome);
// Takes an answer apart, trusting nothing of it: counts, rows, columns and text numbers are
// checked against the answer's size and the limits. False for an answer that does not hold up.
bool decodeOutcome(const QByteArray& answer, const Limits& limits, ReadOutcome& out);

// The reader program's exit code when its memory ran out.
constexpr int readerOutOfMemory = 3;

} // namespace platform::sheet::detail
