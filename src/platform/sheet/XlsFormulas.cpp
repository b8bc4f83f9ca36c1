// FreeXL leaves formula cells of an .xls workbook empty. Their results are saved in the file
// next to the formula, so this walks the workbook stream once more and takes them: the compound
// file's sector chains lead to the "Workbook" stream, its first worksheet's FORMULA records hold
// a number, or a flag whose STRING record follows with the text. The formula itself is never
// looked at. Anything unexpected ends the walk with what was found so far: FreeXL has already
// read the same file as sound.

#include "platform/sheet/SheetReaders.h"

#include "platform/os/CodePage.h"

#include <QSet>

#include <cstring>

namespace platform::sheet::detail {

namespace {

constexpr quint32 endOfChain = 0xFFFFFFFE;

QString utf16le(const QByteArray& bytes, qsizetype at, qsizetype count)
{
    QString text;
    for (qsizetype i = 0; i < count && at + 2 * i + 2 <= bytes.size(); ++i)
        text += QChar(char16_t(little(bytes, at + 2 * i, 2)));
    return text;
}

// The compound file around the workbook stream. Every walk visits each sector at most once and
// stops at the size its stream declares: a chain that loops or runs on ends there, so the work
// and the memory stay within the file's own size whatever its tables say.
class CompoundFile
{
public:
    explicit CompoundFile(const QByteArray& file) : m_file(file) {}

    // The bytes of the workbook stream; empty when the file cannot be walked.
    QByteArray workbookStream()
    {
        if (m_file.size() < 512)
            return {};
        const quint16 shift = u16(m_file, 30);
        const quint16 miniShift = u16(m_file, 32);
        if ((shift != 9 && shift != 12) || miniShift != 6)
            return {};
        m_sectorSize = 1 << shift;
        m_miniSize = 1 << miniShift;
        m_sectorCount = quint32(m_file.size() / m_sectorSize - 1);
        if (!readFat())
            return {};
        const QByteArray directory = chain(u32(m_file, 48), m_file.size());
        // The first entry is the root: its stream is the container of the small streams.
        if (directory.size() < 128 || quint8(directory[66]) != 5)
            return {};
        const quint32 miniCutoff = u32(m_file, 56);
        for (qsizetype at = 128; at + 128 <= directory.size(); at += 128) {
            const int nameBytes = std::min<int>(u16(directory, at + 64), 64);
            const QString name = utf16le(directory, at, std::max(0, nameBytes / 2 - 1));
            const quint8 type = quint8(directory[at + 66]);
            const quint32 start = u32(directory, at + 116);
            const quint32 size = u32(directory, at + 120);
            if (type == 2 && (name.compare(u"Workbook", Qt::CaseInsensitive) == 0
                              || name.compare(u"Book", Qt::CaseInsensitive) == 0)) {
                m_workbookSize = size;
                if (size >= miniCutoff)
                    return chain(start, size);
                const QByteArray miniStream = chain(u32(directory, 116), u32(directory, 120));
                return miniChain(miniStream, start, size);
            }
        }
        return {};
    }

    // The list of the allocation table's sectors as the header gives it: its continuation
    // sectors must form a chain that ends (no sector twice), and neither it nor the table may
    // claim more sectors than the file holds. FreeXL takes the header's counts as they stand,
    // so a looped list would have it reserve gigabytes before it reads a cell.
    bool tablesFit() const
    {
        if (m_file.size() < 512)
            return false;
        const quint16 shift = u16(m_file, 30);
        if (shift != 9 && shift != 12)
            return false;
        const int sectorSize = 1 << shift;
        const quint32 sectors = quint32(m_file.size() / sectorSize);
        const quint32 claimed = u32(m_file, 72);
        if (u32(m_file, 44) > sectors || claimed > sectors)
            return false;
        qint64 listed = 0;
        for (int i = 0; i < 109; ++i)
            listed += u32(m_file, 76 + 4 * i) < endOfChain - 1;
        QSet<quint32> seen;
        quint32 next = u32(m_file, 68);
        for (quint32 n = 0; next < endOfChain - 1 && n < claimed; ++n) {
            const qint64 at = (qint64(next) + 1) * sectorSize;
            if (seen.contains(next) || at + sectorSize > m_file.size())
                return false;
            seen.insert(next);
            for (int i = 0; i + 1 < sectorSize / 4; ++i)
                listed += u32(m_file, at + 4 * i) < endOfChain - 1;
            next = u32(m_file, at + sectorSize - 4);
        }
        return listed <= sectors;
    }

    // The entries of the first directory sector, the ones FreeXL reads: each name within its
    // 64 bytes (FreeXL converts as many bytes as the entry claims, from a buffer of one sector).
    bool directoryFits() const
    {
        const quint16 shift = u16(m_file, 30);
        if (shift != 9 && shift != 12)
            return false;
        const int sectorSize = 1 << shift;
        const qint64 at = (qint64(u32(m_file, 48)) + 1) * sectorSize;
        if (at + sectorSize > m_file.size())
            return false;
        for (int entry = 0; entry < sectorSize / 128; ++entry) {
            if (u16(m_file, at + 128 * entry + 64) > 64)
                return false;
        }
        return true;
    }

    static quint16 u16(const QByteArray& b, qsizetype at) { return quint16(little(b, at, 2)); }
    static quint32 u32(const QByteArray& b, qsizetype at)
    {
        return at + 4 <= b.size() ? quint32(little(b, at, 4)) : endOfChain;
    }

private:
    bool inFile(quint32 n) const { return n < m_sectorCount; }
    qsizetype offsetOf(quint32 n) const { return (qsizetype(n) + 1) * m_sectorSize; }

    // The allocation table, from its sectors as the header and the continuation list name them;
    // a sector named twice, or one outside the file, is damage.
    bool readFat()
    {
        QList<quint32> fatSectors;
        for (int i = 0; i < 109; ++i) {
            const quint32 s = u32(m_file, 76 + 4 * i);
            if (s < endOfChain - 1)
                fatSectors << s;
        }
        QList<bool> seen(m_sectorCount, false);
        quint32 difat = u32(m_file, 68);
        while (difat < endOfChain - 1) {
            if (!inFile(difat) || seen[difat])
                return false;
            seen[difat] = true;
            const qsizetype at = offsetOf(difat);
            for (int i = 0; i + 1 < m_sectorSize / 4; ++i) {
                const quint32 s = u32(m_file, at + 4 * i);
                if (s < endOfChain - 1)
                    fatSectors << s;
            }
            difat = u32(m_file, at + m_sectorSize - 4);
        }
        if (fatSectors.isEmpty() || fatSectors.size() > qsizetype(m_sectorCount))
            return false;
        m_fat.reserve(fatSectors.size() * (m_sectorSize / 4));
        for (quint32 s : fatSectors) {
            if (!inFile(s) || seen[s])
                return false;
            seen[s] = true;
            const qsizetype at = offsetOf(s);
            for (int i = 0; i < m_sectorSize / 4; ++i)
                m_fat << u32(m_file, at + 4 * i);
        }
        return true;
    }

    // The bytes of the chain from `start`, at most `size` of them; a sector met again ends it.
    QByteArray chain(quint32 start, qint64 size) const
    {
        QByteArray bytes;
        QList<bool> seen(m_sectorCount, false);
        while (bytes.size() < size && inFile(start) && start < quint32(m_fat.size()) && !seen[start]) {
            seen[start] = true;
            bytes.append(m_file.constData() + offsetOf(start), m_sectorSize);
            start = m_fat[start];
        }
        return bytes.left(size);
    }

    // The same within the small-stream container, along the small allocation table.
    QByteArray miniChain(const QByteArray& miniStream, quint32 start, qint64 size) const
    {
        const QByteArray miniFat = chain(u32(m_file, 60), m_file.size());
        const qsizetype entries = std::min(miniFat.size() / 4, miniStream.size() / m_miniSize);
        QByteArray bytes;
        QList<bool> seen(entries, false);
        while (bytes.size() < size && start < quint32(entries) && !seen[start]) {
            seen[start] = true;
            bytes.append(miniStream.constData() + qsizetype(start) * m_miniSize, m_miniSize);
            start = u32(miniFat, 4 * qsizetype(start));
        }
        return bytes.left(size);
    }

public:
    // The declared size of the workbook stream found by workbookStream() (-1 before or without).
    qint64 workbookSize() const { return m_workbookSize; }

private:
    const QByteArray& m_file;
    qint64 m_workbookSize = -1;
    int m_sectorSize = 512;
    int m_miniSize = 64;
    quint32 m_sectorCount = 0;
    QList<quint32> m_fat;
};

} // namespace

quint64 little(const QByteArray& bytes, qsizetype at, int n)
{
    if (at < 0 || at + n > bytes.size())
        return 0;
    quint64 value = 0;
    for (int i = n - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

double littleDouble(const QByteArray& bytes, qsizetype at)
{
    const quint64 bits = little(bytes, at, 8);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QByteArray workbookStream(const QByteArray& file)
{
    return CompoundFile(file).workbookStream();
}

bool allocationTablesFit(const QByteArray& file)
{
    CompoundFile cfb(file);
    if (!cfb.tablesFit() || !cfb.directoryFits())
        return false;
    // The workbook stream's chain must cover its size without meeting a sector twice: FreeXL
    // follows a chain that turns back for as many bytes as the stream claims (up to 4 GB of the
    // same records over and over, each DIMENSIONS record reserving its cells again).
    const QByteArray stream = cfb.workbookStream();
    return stream.isEmpty() || stream.size() == cfb.workbookSize();
}

bool textsFit(const QByteArray& file)
{
    CompoundFile cfb(file);
    const QByteArray book = cfb.workbookStream();
    using C = CompoundFile;
    // A BIFF8 text: its count of characters (16 bits, or 8 for a sheet name), option flags
    // (1: two bytes a character, 8: rich text runs follow, 4: phonetic data follow), then the
    // characters; a BIFF5 text is a count of bytes and the bytes.
    auto fits = [&](qsizetype data, qsizetype end, bool wideCount, bool biff8) {
        const qsizetype count = wideCount ? C::u16(book, data) : quint8(book.at(data));
        qsizetype at = data + (wideCount ? 2 : 1);
        if (!biff8)
            return at + count <= end;
        if (at + 1 > end)
            return false;
        const quint8 flags = quint8(book.at(at));
        at += 1 + ((flags & 8) ? 2 : 0) + ((flags & 4) ? 4 : 0);
        return at + count * ((flags & 1) ? 2 : 1) <= end;
    };
    bool biff8 = true;
    for (qsizetype at = 0; at + 4 <= book.size();) {
        const quint16 type = C::u16(book, at);
        const quint16 length = C::u16(book, at + 2);
        const qsizetype data = at + 4;
        const qsizetype end = std::min<qsizetype>(data + length, book.size());
        at = data + length;
        if (type == 0x0809 && data + 2 <= end)
            biff8 = C::u16(book, data) == 0x0600;
        else if (type == 0x041E && biff8 && !(data + 4 <= end && fits(data + 2, end, true, true)))  // FORMAT
            return false;
        else if (type == 0x041E && !biff8 && !(data + 4 <= end && data + 3 + quint8(book.at(data + 3)) <= end))
            return false;  // FORMAT of BIFF5, as FreeXL reads it: its length and bytes from the fourth byte on
        else if (type == 0x0204 && !(data + 8 <= end && fits(data + 6, end, true, biff8)))  // LABEL
            return false;
        else if (type == 0x0085 && !(data + 7 <= end && fits(data + 6, end, false, biff8)))  // BOUNDSHEET
            return false;
    }
    return true;
}

qint64 declaredCells(const QByteArray& file)
{
    CompoundFile cfb(file);
    const QByteArray book = cfb.workbookStream();
    if (book.isEmpty())
        return -1;
    using C = CompoundFile;
    // Every DIMENSIONS record of every sheet, read both as BIFF8 (32-bit rows) and as BIFF5
    // (16-bit rows) lays it out: FreeXL reserves a cell for each, sheet by sheet.
    qint64 cells = 0;
    for (qsizetype at = 0; at + 4 <= book.size();) {
        const quint16 type = C::u16(book, at);
        const quint16 length = C::u16(book, at + 2);
        const qsizetype data = at + 4;
        at = data + length;
        if (type != 0x0200 || data + 12 > book.size())
            continue;
        const qint64 biff8 = qint64(C::u32(book, data + 4)) * C::u16(book, data + 10);
        const qint64 biff5 = qint64(C::u16(book, data + 2)) * C::u16(book, data + 6);
        cells += std::max(biff8, biff5);
    }
    return cells;
}

void addFormulaResults(const QByteArray& file, const Limits& limits, ReadOutcome& out)
{
    CompoundFile cfb(file);
    const QByteArray book = cfb.workbookStream();
    using C = CompoundFile;

    // The workbook globals name the sheets with the offsets of their records.
    qsizetype at = 0;
    qsizetype sheetAt = -1;
    bool biff8 = true;
    while (at + 4 <= book.size()) {
        const quint16 type = C::u16(book, at);
        const quint16 length = C::u16(book, at + 2);
        const qsizetype data = at + 4;
        at = data + length;
        if (type == 0x0809)
            biff8 = C::u16(book, data) == 0x0600;
        else if (type == 0x0085 && sheetAt < 0 && data + 6 <= book.size() && quint8(book[data + 5]) == 0)
            sheetAt = C::u32(book, data);
        else if (type == 0x000A)
            break;
    }
    if (sheetAt < 0)
        return;

    int depth = 0;
    int pendingRow = -1;
    int pendingColumn = -1;
    at = sheetAt;
    while (at + 4 <= book.size()) {
        const quint16 type = C::u16(book, at);
        const quint16 length = C::u16(book, at + 2);
        const qsizetype data = at + 4;
        at = data + length;
        if (at > book.size())
            return;
        if (type == 0x0809) {
            ++depth;
        } else if (type == 0x000A) {
            if (--depth <= 0)
                return;
        } else if (depth == 1 && type == 0x0006 && length >= 14) {
            const int row = C::u16(book, data) + 1;
            const int column = C::u16(book, data + 2) + 1;
            pendingRow = -1;
            QString text;
            if (C::u16(book, data + 12) != 0xFFFF) {
                text = numberText(littleDouble(book, data + 6));
            } else {
                switch (quint8(book[data + 6])) {
                case 0:  // the text follows in a STRING record
                    pendingRow = row;
                    pendingColumn = column;
                    break;
                case 1:
                    text = book[data + 8] ? QStringLiteral("VERDADEIRO") : QStringLiteral("FALSO");
                    break;
                case 2:
                    text = QStringLiteral("#N/D");
                    break;
                default:
                    break;
                }
            }
            if (out.sheet.view(row, column).isEmpty() && !addCell(out, limits, row, column, text))
                return;
        } else if (depth == 1 && type == 0x0207 && pendingRow > 0) {
            const int count = C::u16(book, data);
            QString text;
            if (biff8 && length >= 3) {
                const bool wide = book[data + 2] & 1;
                if (wide)
                    text = utf16le(book, data + 3, std::min<qsizetype>((length - 3) / 2, count));
                else
                    text = QString::fromLatin1(book.mid(data + 3, std::min<qsizetype>(length - 3, count)));
            } else if (!biff8) {
                text = platform::os::CodePage::decode(book.mid(data + 2, std::min<qsizetype>(length - 2, count)));
            }
            if (out.sheet.view(pendingRow, pendingColumn).isEmpty()
                && !addCell(out, limits, pendingRow, pendingColumn, text))
                return;
            pendingRow = -1;
        }
    }
}

} // namespace platform::sheet::detail
