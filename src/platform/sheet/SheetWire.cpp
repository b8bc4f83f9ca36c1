#include "platform/sheet/SheetWire.h"

#include <QHash>
#include <QList>

#include <cstring>

namespace platform::sheet::detail {

namespace {

constexpr char magic[4] = {'T', 'S', 'H', 'T'};
constexpr char done[4] = {'D', 'O', 'N', 'E'};
constexpr quint32 version = 1;

void put32(QByteArray& out, quint32 v)
{
    const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
    out.append(b, 4);
}

void putText(QByteArray& out, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    put32(out, quint32(bytes.size()));
    out.append(bytes);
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
        quint32 size = 0;
        if (!take(size) || size > quint64(left()))
            return false;
        text = QString::fromUtf8(m_bytes.constData() + m_at, qsizetype(size));
        m_at += size;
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
    QByteArray out;
    out.append(magic, 4);
    put32(out, version);
    put32(out, quint32(outcome.error));
    putText(out, outcome.message);

    // Cells that share one text (the shared strings of a workbook) share its data as well: the
    // text goes once, however many cells show it.
    QHash<const QChar*, quint32> numbers;
    QList<const QString*> texts;
    struct Cell
    {
        quint32 row, column, text;
    };
    QList<Cell> cells;
    cells.reserve(outcome.sheet.cellCount());
    outcome.sheet.forEachCell([&](int row, int column, const QString& text) {
        auto it = numbers.constFind(text.constData());
        if (it == numbers.constEnd() || texts[*it]->size() != text.size()) {
            it = numbers.insert(text.constData(), quint32(texts.size()));
            texts << &text;
        }
        cells << Cell{quint32(row), quint32(column), *it};
    });
    put32(out, quint32(texts.size()));
    for (const QString* text : texts)
        putText(out, *text);
    put32(out, quint32(cells.size()));
    for (const Cell& c : cells) {
        put32(out, c.row);
        put32(out, c.column);
        put32(out, c.text);
    }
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
    for (quint32 i = 0; i < cellCount; ++i) {
        quint32 row = 0, column = 0, text = 0;
        if (!in.take(row) || !in.take(column) || !in.take(text))
            return false;
        if (row < 1 || row > quint32(limits.maxRows) || column < 1 || column > quint32(limits.maxColumns)
            || text >= textCount)
            return false;
        sheet.setText(int(row), int(column), texts[text]);
    }
    if (!in.expect(done) || in.left() != 0)
        return false;
    if (error == quint32(ReadError::None) && message.isEmpty()) {
        out.sheet = std::move(sheet);
        return true;
    }
    if (error == quint32(ReadError::None) || cellCount != 0)
        return false;
    out.error = ReadError(error);
    out.message = message;
    return true;
}

} // namespace platform::sheet::detail
