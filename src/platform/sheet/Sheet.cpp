/*
 * Stores a sheet's cells as row, column, offset and length entries into one character buffer. The
 * entries stay in key order and are binary-searched until a write lands before the last cell;
 * after that, a hash from key to position finds them. A string shared with another holder is
 * stored once and found again by its data. Alongside sit the text of a stored number in Brazilian
 * style, the detail helpers the readers share (whole-file reading under the byte limit, failed
 * outcomes, cell writes checked against the limits), and readFirstSheetHere, which picks a reader
 * by the file's first bytes or its suffix.
 */
#include "platform/sheet/Sheet.h"

#include "platform/sheet/SheetReaders.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <new>

namespace platform::sheet {

// While the cells are ordered, their keys rise along the vector and a binary search finds one.
// After the first out-of-order write, the hash from key to vector position finds it instead.
const Sheet::Cell* Sheet::find(quint32 row, quint32 column) const
{
    if (m_unordered) {
        const auto it = m_index.constFind(key(row, column));
        return it == m_index.constEnd() ? nullptr : &m_cells[*it];
    }
    const quint64 wanted = key(row, column);
    const auto it = std::lower_bound(m_cells.begin(), m_cells.end(), wanted,
                                     [](const Cell& cell, quint64 k) { return key(cell) < k; });
    return it != m_cells.end() && key(*it) == wanted ? &*it : nullptr;
}

QStringView Sheet::view(int row, int column) const
{
    if (row < 1 || column < 1)
        return {};
    const Cell* cell = find(quint32(row), quint32(column));
    return cell ? textOf(*cell) : QStringView();
}

// A shared text already placed is found by its data pointer, and its offset is reused when the
// length matches too, so many cells holding one string cost its characters only once.
quint32 Sheet::place(const QString* shared, QStringView text)
{
    if (shared) {
        const auto it = m_sharedAt.constFind(shared->constData());
        if (it != m_sharedAt.constEnd() && it->length == quint32(text.size()))
            return it->offset;
    }
    // Offsets are 32-bit: a sheet with more text than that is beyond any memory the reading has.
    if (quint64(m_chars.size()) + quint64(text.size()) > 0xFFFFFFFFull)
        throw std::bad_alloc();
    const auto offset = quint32(m_chars.size());
    m_chars.append(text);
    // Keeping a copy of the string keeps its data alive, so the pointer used as key cannot be
    // freed and taken by a different text while the sheet holds it.
    if (shared) {
        m_sharedAt.insert(shared->constData(), Span{offset, quint32(text.size())});
        m_sharedTexts.append(*shared);
    }
    return offset;
}

void Sheet::put(int row, int column, const QString* shared, QStringView text)
{
    if (row < 1 || column < 1)
        return;
    const auto r = quint32(row), c = quint32(column);
    Cell* cell = nullptr;
    // While the cells are ordered, a place past the last cell's key cannot exist yet, so writes in
    // order skip the search and append.
    if (m_unordered || (!m_cells.empty() && key(r, c) <= key(m_cells.back())))
        cell = const_cast<Cell*>(find(r, c));
    if (cell) {
        m_rewritten = true;
        // Clearing leaves the entry in place with length 0. Its characters stay in the buffer, as
        // do the old ones when a cell is rewritten.
        if (text.isEmpty()) {
            m_count -= cell->length != 0;
            cell->length = 0;
            return;
        }
        m_count += cell->length == 0;
        cell->offset = place(shared, text);
        cell->length = quint32(text.size());
    } else {
        if (text.isEmpty())
            return;
        // The index is built once from every cell so far, and m_unordered is never cleared, so
        // find uses the hash from here on.
        if (!m_unordered && !m_cells.empty() && key(r, c) < key(m_cells.back())) {
            // A cell before the last one: from here on the places are found through an index.
            m_index.reserve(qsizetype(m_cells.size()) * 2);
            for (qsizetype i = 0; i < qsizetype(m_cells.size()); ++i)
                m_index.insert(key(m_cells[size_t(i)]), quint32(i));
            m_unordered = true;
        }
        const quint32 offset = place(shared, text);
        if (m_unordered)
            m_index.insert(key(r, c), quint32(m_cells.size()));
        m_cells.push_back(Cell{r, c, offset, quint32(text.size())});
        ++m_count;
    }
    // Only writes that store text reach here, so clearing a cell never shrinks the extent.
    m_lastRow = std::max(m_lastRow, row);
    m_lastColumn = std::max(m_lastColumn, column);
}

void Sheet::setText(int row, int column, QStringView text)
{
    put(row, column, nullptr, text);
}

void Sheet::setSharedText(int row, int column, const QString& text)
{
    // Only a heap text that another string holds as well is kept by its data: that data cannot
    // change while the sheet holds it too, which neither a text of its own nor raw data promises.
    const bool shared = text.data_ptr().isMutable() && text.data_ptr().isShared();
    put(row, column, shared ? &text : nullptr, text);
}

void Sheet::reserve(qsizetype cells, qsizetype units)
{
    m_cells.reserve(size_t(std::max<qsizetype>(cells, 0)));
    if (units > 0)
        m_chars.reserve(units);
}

void Sheet::setExtent(int lastRow, int lastColumn)
{
    m_lastRow = std::max(m_lastRow, lastRow);
    m_lastColumn = std::max(m_lastColumn, lastColumn);
}

QString numberText(double value)
{
    // Whole numbers under 1e15 print as plain digits with no separator (1234567 gives "1234567").
    // Others use 15 significant digits with a decimal comma and a capital E: 0.1 gives "0,1" and
    // 1e20 gives "1E+20".
    if (!std::isfinite(value))
        return QString();
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    QString text = QString::number(value, 'g', 15);
    text.replace(QLatin1Char('.'), QLatin1Char(',')).replace(QLatin1Char('e'), QLatin1Char('E'));
    return text;
}

QString numberText(const QString& stored)
{
    const QString t = stored.trimmed();
    // Digits alone, with at most a leading minus that is not the whole text, come back as stored,
    // keeping leading zeros and digits beyond a double's precision. "1.5" becomes "1,5", and
    // unparsable text comes back trimmed.
    bool digits = !t.isEmpty();
    for (qsizetype i = 0; i < t.size() && digits; ++i) {
        const char16_t c = t[i].unicode();
        digits = (c >= u'0' && c <= u'9') || (i == 0 && c == u'-' && t.size() > 1);
    }
    if (digits)
        return t;  // an integer of any length, exactly as stored
    bool ok = false;
    const double value = t.toDouble(&ok);  // the file's own notation, never the machine's locale
    return ok ? numberText(value) : t;
}

namespace detail {

void fail(ReadOutcome& out, ReadError error, const QString& message)
{
    // The sheet is emptied so that a failed outcome carries no cells read before the failure.
    out.sheet = Sheet();
    out.error = error;
    out.message = message;
}

void failOpen(ReadOutcome& out, const QString& reason)
{
    fail(out, ReadError::CannotOpen, QStringLiteral("Não foi possível ler a planilha: %1").arg(reason));
}

bool readWhole(const QString& path, const Limits& limits, QByteArray& bytes, ReadOutcome& out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        failOpen(out, file.errorString());
        return false;
    }
    bytes.clear();
    // The reservation is clamped because the reported size may pass the limit; the check in the
    // loop still stops a file that grows past it while being read.
    bytes.reserve(qsizetype(std::clamp<qint64>(file.size(), 0, limits.maxFileBytes)));
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = file.read(buffer, sizeof buffer);
        if (n < 0) {
            failOpen(out, file.errorString());
            return false;
        }
        if (n == 0)
            return true;
        if (bytes.size() + n > limits.maxFileBytes) {
            fail(out, ReadError::TooLarge,
                 QStringLiteral("O arquivo passa do limite de %1 MB.").arg(megabytes(limits.maxFileBytes)));
            return false;
        }
        bytes.append(buffer, qsizetype(n));
    }
}

QString megabytes(qint64 bytes)
{
    // Whole mebibytes, rounded down: 1.5 MiB shows as 1, and anything below 1 MiB shows as 0.
    return QString::number(bytes / (1024 * 1024));
}

namespace {

bool roomFor(ReadOutcome& out, const Limits& limits, int row, int column)
{
    // Rows are checked first, then columns, then the cell count. The count is taken before the
    // write, so once 10 cells hold text under maxCells 10, any further write fails.
    if (row > limits.maxRows) {
        fail(out, ReadError::TooLarge, QStringLiteral("A planilha passa do limite de %1 linhas.").arg(limits.maxRows));
        return false;
    }
    if (column > limits.maxColumns) {
        fail(out, ReadError::TooLarge, QStringLiteral("A planilha passa do limite de %1 colunas.").arg(limits.maxColumns));
        return false;
    }
    if (out.sheet.cellCount() >= limits.maxCells) {
        fail(out, ReadError::TooLarge,
             QStringLiteral("A planilha passa do limite de %1 células preenchidas.").arg(limits.maxCells));
        return false;
    }
    return true;
}

} // namespace

bool addCell(ReadOutcome& out, const Limits& limits, int row, int column, QStringView text)
{
    // Empty text succeeds before any limit check, so it neither clears a cell nor counts against
    // the limits.
    if (text.isEmpty())
        return true;
    if (!roomFor(out, limits, row, column))
        return false;
    out.sheet.setText(row, column, text);
    return true;
}

bool addSharedCell(ReadOutcome& out, const Limits& limits, int row, int column, const QString& text)
{
    if (text.isEmpty())
        return true;
    if (!roomFor(out, limits, row, column))
        return false;
    out.sheet.setSharedText(row, column, text);
    return true;
}

} // namespace detail

ReadOutcome readFirstSheetHere(const QString& path, const Limits& limits)
{
    ReadOutcome out;
    const QFileInfo info(path);
    if (!info.exists()) {
        detail::failOpen(out, QStringLiteral("o arquivo %1 não existe.").arg(path));
        return out;
    }
    // A folder, a pipe, a device: never opened (a pipe would wait for a writer).
    if (!info.isFile()) {
        detail::failOpen(out, QStringLiteral("%1 não é um arquivo.").arg(path));
        return out;
    }
    if (info.size() > limits.maxFileBytes) {
        detail::fail(out, ReadError::TooLarge,
                     QStringLiteral("O arquivo passa do limite de %1 MB.").arg(detail::megabytes(limits.maxFileBytes)));
        return out;
    }
    QByteArray magic;
    {
        // The scope closes the file before the chosen reader opens it again. A file shorter than
        // eight bytes matches neither signature.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            detail::failOpen(out, file.errorString());
            return out;
        }
        magic = file.read(8);
    }
    static const char ole2[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    // Content decides first, whatever the suffix. Only a file with neither leading signature goes
    // by its suffix, and then only to the CSV reader.
    if (magic.startsWith("PK\x03\x04"))
        detail::readXlsx(path, limits, out);
    else if (magic == QByteArray(ole2, 8))
        detail::readXls(path, limits, out);
    else if (info.suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
        detail::readCsv(path, limits, out);
    else
        detail::failOpen(out, QStringLiteral("o formato do arquivo %1 não é conhecido.").arg(info.fileName()));
    return out;
}

} // namespace platform::sheet
