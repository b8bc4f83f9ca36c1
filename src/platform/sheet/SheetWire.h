#pragma once

#include "platform/sheet/Sheet.h"

#include <QByteArray>

#include <array>
#include <cstddef>
#include <vector>

namespace platform::sheet::detail {

// The reader program's answer on its standard output, all numbers 32-bit little-endian, each
// text its count of UTF-16 code units and the units (little-endian):
//   "TSHT" 3, the error, the message,
//   every cell's text in one block (a text shared by many cells travels once),
//   the count of cells and per cell, in row order, its row, its column, and where its text
//   starts in the block and its length (both in code units),
//   the last used row and column (a cell the reader emptied again still counts there),
//   "DONE".
// Both sides copy the block and the cells in one go: no text of its own per cell.
QByteArray encodeOutcome(const ReadOutcome& outcome);

// The same answer as the parts it goes out in, one after another: the block of texts and the
// cells straight from the sheet's memory (on little-endian hosts), so that a large sheet is not
// copied once more only to be sent. Valid while the outcome lives unchanged.
class Answer
{
public:
    explicit Answer(const ReadOutcome& outcome);
    struct Part
    {
        const char* data;
        size_t size;
    };
    std::array<Part, 5> parts() const;

private:
    QByteArray m_head;    // up to the length of the block
    Part m_block{};
    QByteArray m_middle;  // the count of cells
    Part m_cells{};
    QByteArray m_tail;    // the last used cell, the end
    std::vector<Sheet::Cell> m_sorted;
    QString m_compacted;
    QByteArray m_ownBlock;
    QByteArray m_ownCells;
};
// Takes an answer apart, trusting nothing of it: counts, rows, columns and the cells' order are
// checked against the answer's size and the limits, every text against the block. False for an
// answer that does not hold up.
bool decodeOutcome(const QByteArray& answer, const Limits& limits, ReadOutcome& out);

// The reader program's exit code when its memory ran out.
constexpr int readerOutOfMemory = 3;

} // namespace platform::sheet::detail
