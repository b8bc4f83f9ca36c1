/*
 * Turns a read outcome into the reader program's answer and back again. Answer builds the framing
 * bytes itself and, on little-endian hosts with 16-byte cells, points its block and cell parts
 * straight at the sheet's memory; otherwise it points them at its own little-endian copies.
 * encodeOutcome joins the five parts into one array. decodeOutcome walks an answer with Reader, a
 * cursor that never reads past the end, and hands over a Sheet only once every count, place, order
 * and text span has held up.
 */
#include "platform/sheet/SheetWire.h"

#include <QHash>
#include <QSysInfo>

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform::sheet::detail {

namespace {

constexpr char magic[4] = {'T', 'S', 'H', 'T'};
constexpr char done[4] = {'D', 'O', 'N', 'E'};
// decodeOutcome refuses an answer carrying any other number, so both programs must be built with
// the same value.
constexpr quint32 version = 3;

void put32(QByteArray& out, quint32 v)
{
    const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
    out.append(b, 4);
}

// A text as its count of UTF-16 code units and the units, little-endian: whatever a reader put
// into a cell (a lone surrogate included) comes back unchanged.
void putText(QByteArray& out, const QString& text)
{
    // The count is the text's size cast to 32 bits, the same width Reader::take(QString&) reads
    // back.
    put32(out, quint32(text.size()));
    const qsizetype at = out.size();
    out.resize(at + 2 * text.size());
    char* p = out.data() + at;
    // On a little-endian host a QString's UTF-16 storage already has the wire layout, so one copy
    // does.
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        std::memcpy(p, text.utf16(), size_t(2 * text.size()));
    } else {
        for (const QChar c : text) {
            *p++ = char(c.unicode() & 0xFF);
            *p++ = char(c.unicode() >> 8);
        }
    }
}

// Returns the place past its four bytes, so calls can nest: Answer's fallback writes a cell's row,
// column, offset and length in one expression.
char* write32(char* p, quint32 v)
{
    p[0] = char(v & 0xFF);
    p[1] = char((v >> 8) & 0xFF);
    p[2] = char((v >> 16) & 0xFF);
    p[3] = char((v >> 24) & 0xFF);
    return p + 4;
}

// A forward-only cursor over an answer. A take that fails leaves the position where it was, and
// every caller gives up on the first failure.
class Reader
{
public:
    explicit Reader(const QByteArray& bytes) : m_bytes(bytes) {}

    qsizetype left() const { return m_bytes.size() - m_at; }
    bool take(quint32& v)
    {
        if (left() < 4)
            return false;
        const auto* p = reinterpret_cast<const uchar*>(m_bytes.constData() + m_at);
        v = quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
        m_at += 4;
        return true;
    }
    bool take(QString& text)
    {
        quint32 units = 0;
        // The count is doubled in 64 bits and checked against the bytes left before the resize, so
        // a count near 2^32 neither wraps nor allocates.
        if (!take(units) || 2 * quint64(units) > quint64(left()))
            return false;
        text.resize(qsizetype(units));
        const auto* p = reinterpret_cast<const uchar*>(m_bytes.constData() + m_at);
        if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
            std::memcpy(text.data(), p, 2 * size_t(units));
        } else {
            for (qsizetype i = 0; i < qsizetype(units); ++i)
                text[i] = QChar(char16_t(p[2 * i] | (p[2 * i + 1] << 8)));
        }
        m_at += 2 * qsizetype(units);
        return true;
    }
    bool expect(const char (&word)[4])
    {
        if (left() < 4 || std::memcmp(m_bytes.constData() + m_at, word, 4) != 0)
            return false;
        m_at += 4;
        return true;
    }

private:
    // Held by reference: the answer must outlive the Reader.
    const QByteArray& m_bytes;
    qsizetype m_at = 0;
};

} // namespace

Answer::Answer(const ReadOutcome& outcome)
{
    const Sheet& sheet = outcome.sheet;
    // The cells go in row order, each place once and only those that hold a text: as the
    // sheet holds them unless a reader filled them out of order or rewrote some.
    const std::vector<Sheet::Cell>* cells = &sheet.m_cells;
    const QString* chars = &sheet.m_chars;
    // Emptied cells (length 0) are dropped, and the rest are sorted by key, row in the high half.
    // For example, (2,1) has key 0x0000000200000001 and sorts after (1,16384).
    if (sheet.m_unordered || sheet.m_rewritten) {
        m_sorted.reserve(size_t(sheet.m_count));
        for (const Sheet::Cell& cell : sheet.m_cells)
            if (cell.length != 0)
                m_sorted.push_back(cell);
        std::sort(m_sorted.begin(), m_sorted.end(),
                  [](const Sheet::Cell& a, const Sheet::Cell& b) { return Sheet::key(a) < Sheet::key(b); });
        cells = &m_sorted;
    }
    // Replaced texts stay in the sheet's block, so only the shown ones are copied. They are keyed
    // by (offset, length), so two cells on the same span, such as a shared text at offset 10 with
    // length 3, both end up at one copied offset.
    if (sheet.m_rewritten) {
        // Only the texts the cells show travel, a text shared by several cells still once.
        QHash<quint64, quint32> moved;
        for (Sheet::Cell& cell : m_sorted) {
            const quint64 span = (quint64(cell.offset) << 32) | cell.length;
            auto it = moved.constFind(span);
            if (it == moved.constEnd()) {
                it = moved.insert(span, quint32(m_compacted.size()));
                m_compacted.append(sheet.textOf(cell));
            }
            cell.offset = *it;
        }
        chars = &m_compacted;
    }

    m_head.append(magic, 4);
    put32(m_head, version);
    put32(m_head, quint32(outcome.error));
    putText(m_head, outcome.message);
    put32(m_head, quint32(chars->size()));
    // The middle part is only this count, which is why parts() gives it a fixed size of 4.
    put32(m_middle, quint32(cells->size()));
    put32(m_tail, quint32(sheet.lastRow()));
    put32(m_tail, quint32(sheet.lastColumn()));
    m_tail.append(done, 4);
    // Sheet::Cell is four quint32 fields, so on such a host its memory already is the wire's 16
    // bytes per cell.
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian && sizeof(Sheet::Cell) == 16) {
        m_block = {reinterpret_cast<const char*>(chars->utf16()), 2 * size_t(chars->size())};
        m_cells = {reinterpret_cast<const char*>(cells->data()), 16 * cells->size()};
    } else {
        m_ownBlock.resize(2 * chars->size());
        char* b = m_ownBlock.data();
        for (const QChar c : *chars) {
            *b++ = char(c.unicode() & 0xFF);
            *b++ = char(c.unicode() >> 8);
        }
        m_ownCells.resize(16 * qsizetype(cells->size()));
        char* p = m_ownCells.data();
        for (const Sheet::Cell& cell : *cells)
            p = write32(write32(write32(write32(p, cell.row), cell.column), cell.offset), cell.length);
        m_block = {m_ownBlock.constData(), size_t(m_ownBlock.size())};
        m_cells = {m_ownCells.constData(), size_t(m_ownCells.size())};
    }
}

// The parts must go out in this order, which is the wire order decodeOutcome reads.
std::array<Answer::Part, 5> Answer::parts() const
{
    return {Part{m_head.constData(), size_t(m_head.size())}, m_block, Part{m_middle.constData(), 4}, m_cells,
            Part{m_tail.constData(), size_t(m_tail.size())}};
}

QByteArray encodeOutcome(const ReadOutcome& outcome)
{
    const Answer answer(outcome);
    QByteArray out;
    const auto parts = answer.parts();
    qsizetype size = 0;
    for (const Answer::Part& part : parts)
        size += qsizetype(part.size);
    // The total is known up front, so the array grows once.
    out.reserve(size);
    for (const Answer::Part& part : parts)
        out.append(part.data, qsizetype(part.size));
    return out;
}

bool decodeOutcome(const QByteArray& answer, const Limits& limits, ReadOutcome& out)
{
    // Reset first, so that every false return leaves a default outcome behind.
    out = ReadOutcome();
    Reader in(answer);
    quint32 v = 0, error = 0, cellCount = 0;
    // The error must be one of ReadError's values; TooLarge is the greatest.
    if (!in.expect(magic) || !in.take(v) || v != version || !in.take(error) || error > quint32(ReadError::TooLarge))
        return false;
    QString message;
    Sheet sheet;
    // The count is checked against the bytes left (16 per cell) and against maxCells before the
    // resize below, so a forged count cannot allocate. A negative maxCells counts as 0.
    if (!in.take(message) || !in.take(sheet.m_chars) || !in.take(cellCount) || cellCount > quint64(in.left() / 16)
        || cellCount > quint32(std::max(limits.maxCells, 0)))
        return false;
    // Each cell lies within the limits, after the one before it, and its text within the block.
    const quint64 units = quint64(sheet.m_chars.size());
    sheet.m_cells.resize(cellCount);
    quint64 previous = 0;
    quint32 lastColumn = 0;
    for (Sheet::Cell& cell : sheet.m_cells) {
        if (!in.take(cell.row) || !in.take(cell.column) || !in.take(cell.offset) || !in.take(cell.length))
            return false;
        // A strictly greater key keeps the cells in row order with each place once. The sum is
        // taken in 64 bits, so an offset near 2^32 cannot wrap past the block's end.
        if (cell.row < 1 || cell.row > quint32(limits.maxRows) || cell.column < 1
            || cell.column > quint32(limits.maxColumns) || Sheet::key(cell) <= previous || cell.length == 0
            || quint64(cell.offset) + cell.length > units)
            return false;
        previous = Sheet::key(cell);
        // In row order the last cell has the greatest row but not necessarily the greatest column,
        // so the column is tracked over all cells.
        lastColumn = std::max(lastColumn, cell.column);
    }
    sheet.m_count = int(cellCount);
    if (cellCount != 0) {
        sheet.m_lastRow = int(sheet.m_cells.back().row);
        sheet.m_lastColumn = int(lastColumn);
    }
    // The last used cell lies within the limits and at or beyond every cell.
    quint32 lastRow = 0;
    lastColumn = 0;
    // The extent may go beyond the cells, since the reader may have emptied cells, but it must be
    // either both zero or neither. An extent of (5,0) is refused.
    if (!in.take(lastRow) || !in.take(lastColumn) || lastRow > quint32(limits.maxRows)
        || lastColumn > quint32(limits.maxColumns) || lastRow < quint32(sheet.lastRow())
        || lastColumn < quint32(sheet.lastColumn()) || (lastRow == 0) != (lastColumn == 0))
        return false;
    sheet.setExtent(int(lastRow), int(lastColumn));
    // Bytes after "DONE" make the whole answer invalid.
    if (!in.expect(done) || in.left() != 0)
        return false;
    if (error == quint32(ReadError::None) && message.isEmpty()) {
        out.sheet = std::move(sheet);
        return true;
    }
    // A message without an error is refused, and so is an error answer that carries any cells,
    // extent or text.
    if (error == quint32(ReadError::None) || cellCount != 0 || lastRow != 0 || units != 0)
        return false;
    out.error = ReadError(error);
    out.message = message;
    return true;
}

} // namespace platform::sheet::detail
