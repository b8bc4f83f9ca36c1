#include "platform/sheet/SheetWire.h"

#include <QHash>
#include <QList>
#include <QSysInfo>

#include <cstring>

namespace platform::sheet::detail {

namespace {

constexpr char magic[4] = {'T', 'S', 'H', 'T'};
constexpr char done[4] = {'D', 'O', 'N', 'E'};
constexpr quint32 version = 2;

void put32(QByteArray& out, quint32 v)
{
    const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
    out.append(b, 4);
}

// A text as its count of UTF-16 code units and the units, little-endian: whatever a reader put
// into a cell (a lone surrogate included) comes back unchanged.
void putText(QByteArray& out, const QString& text)
{
    put32(out, quint32(text.size()));
    const qsizetype at = out.size();
    out.resize(at + 2 * text.size());
    char* p = out.data() + at;
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        std::memcpy(p, text.utf16(), size_t(2 * text.size()));
    } else {
        for (const QChar c : text) {
            *p++ = char(c.unicode() & 0xFF);
            *p++ = char(c.unicode() >> 8);
        }
    }
}

char* write32(char* p, quint32 v)
{
    p[0] = char(v & 0xFF);
    p[1] = char((v >> 8) & 0xFF);
    p[2] = char((v >> 16) & 0xFF);
    p[3] = char((v >> 24) & 0xFF);
    return p + 4;
}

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
    const QByteArray& m_bytes;
    qsizetype m_at = 0;
};

} // namespace

QByteArray encodeOutcome(const ReadOutcome& outcome)
{
    // The texts and the cells are written side by side, then put together. A text that no
    // other cell shares (its data held once) goes as it is; cells that share one text (the
    // shared strings of a workbook) share its data as well, and the text goes once.
    QByteArray texts;
    QByteArray cells(qsizetype(outcome.sheet.cellCount()) * 12, Qt::Uninitialized);
    char* cell = cells.data();
    struct Known
    {
        quint32 number;
        qsizetype size;
    };
    QHash<const QChar*, Known> shared;
    quint32 textCount = 0;
    texts.reserve(qsizetype(outcome.sheet.cellCount()) * 32);
    outcome.sheet.forEachCell([&](int row, int column, const QString& text) {
        quint32 number = textCount;
        if (text.isDetached()) {
            putText(texts, text);
            ++textCount;
        } else {
            const auto it = shared.constFind(text.constData());
            if (it != shared.constEnd() && it->size == text.size()) {
                number = it->number;
            } else {
                shared.insert(text.constData(), Known{number, text.size()});
                putText(texts, text);
                ++textCount;
            }
        }
        cell = write32(write32(write32(cell, quint32(row)), quint32(column)), number);
    });

    QByteArray out;
    out.reserve(64 + outcome.message.size() * 3 + texts.size() + cells.size());
    out.append(magic, 4);
    put32(out, version);
    put32(out, quint32(outcome.error));
    putText(out, outcome.message);
    put32(out, textCount);
    out.append(texts);
    put32(out, quint32(outcome.sheet.cellCount()));
    out.append(cells);
    put32(out, quint32(outcome.sheet.lastRow()));
    put32(out, quint32(outcome.sheet.lastColumn()));
    out.append(done, 4);
    return out;
}

bool decodeOutcome(const QByteArray& answer, const Limits& limits, ReadOutcome& out)
{
    out = ReadOutcome();
    Reader in(answer);
    quint32 v = 0, error = 0, textCount = 0, cellCount = 0;
    if (!in.expect(magic) || !in.take(v) || v != version || !in.take(error) || error > quint32(ReadError::TooLarge))
        return false;
    QString message;
    if (!in.take(message) || !in.take(textCount) || textCount > quint64(in.left() / 4))
        return false;
    QList<QString> texts;
    texts.reserve(textCount);
    for (quint32 i = 0; i < textCount; ++i) {
        QString text;
        if (!in.take(text))
            return false;
        texts << text;
    }
    if (!in.take(cellCount) || cellCount > quint64(in.left() / 12) || cellCount > quint32(std::max(limits.maxCells, 0)))
        return false;
    Sheet sheet;
    sheet.reserve(qsizetype(cellCount));
    for (quint32 i = 0; i < cellCount; ++i) {
        quint32 row = 0, column = 0, text = 0;
        if (!in.take(row) || !in.take(column) || !in.take(text))
            return false;
        if (row < 1 || row > quint32(limits.maxRows) || column < 1 || column > quint32(limits.maxColumns)
            || text >= textCount)
            return false;
        sheet.setText(int(row), int(column), texts[text]);
    }
    // The last used cell lies within the limits and at or beyond every cell.
    quint32 lastRow = 0, lastColumn = 0;
    if (!in.take(lastRow) || !in.take(lastColumn) || lastRow > quint32(limits.maxRows)
        || lastColumn > quint32(limits.maxColumns) || lastRow < quint32(sheet.lastRow())
        || lastColumn < quint32(sheet.lastColumn()) || (lastRow == 0) != (lastColumn == 0))
        return false;
    sheet.setExtent(int(lastRow), int(lastColumn));
    if (!in.expect(done) || in.left() != 0)
        return false;
    if (error == quint32(ReadError::None) && message.isEmpty()) {
        out.sheet = std::move(sheet);
        return true;
    }
    if (error == quint32(ReadError::None) || cellCount != 0 || lastRow != 0)
        return false;
    out.error = ReadError(error);
    out.message = message;
    return true;
}

} // namespace platform::sheet::detail
