/*
 * Writes the spreadsheet files the sheet tests read: an .xlsx package zipped with libzip, an .xls
 * whose BIFF8 record stream is laid into a hand-built compound file, and a semicolon-separated
 * .csv. Every writer takes the same Rows, and each cell builder sets only the field its Kind
 * reads. xlsxParts returns the package parts in a fixed order so a test can edit one before
 * writeZip packs them. workbookStream builds the records in memory, and writeXls lays them into
 * plain sectors or into the 64-byte small-stream container; it throws when a fixture would need
 * more than one allocation table sector.
 */
#include "SheetFiles.h"

#include <QFile>
#include <QtEndian>

#include <zip.h>

#include <cstring>
#include <stdexcept>

namespace sheetfiles {

Cell text(const QString& value)
{
    return Cell{Cell::Kind::Text, value, 0};
}

Cell number(double value)
{
    return Cell{Cell::Kind::Number, {}, value};
}

Cell formula(double saved)
{
    return Cell{Cell::Kind::Formula, {}, saved};
}

Cell formulaText(const QString& saved)
{
    return Cell{Cell::Kind::FormulaText, saved, 0};
}

namespace {

QString escaped(const QString& s)
{
    return s.toHtmlEscaped();
}

// Gives the 1-based column's letter name in bijective base 26, built from the last letter. Column
// 28 gives 27 % 26 = 1, which is B, then c = 27 / 26 = 1, which is A, so the name is AB; 26 gives
// Z and 27 gives AA. Column 0 or below gives an empty name.
QString columnName(int column)
{
    QString name;
    for (int c = column; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

QString numberXml(double v)
{
    return QString::number(v, 'g', 17);
}

} // namespace

// Text cells go into the shared strings list in the order they are met, one entry per cell with no
// merging of equal texts, and each cell stores the index of its entry.
QList<QPair<QString, QByteArray>> xlsxParts(const Rows& rows)
{
    QStringList strings;
    QString data;
    for (int r = 0; r < rows.size(); ++r) {
        // An empty row writes no <row> element, but r still advances, so the rows after it keep
        // their numbers.
        if (rows[r].isEmpty())
            continue;
        data += QStringLiteral("<row r=\"%1\">").arg(r + 1);
        for (int c = 0; c < rows[r].size(); ++c) {
            const Cell& cell = rows[r][c];
            const QString ref = columnName(c + 1) + QString::number(r + 1);
            switch (cell.kind) {
            case Cell::Kind::Empty:
                break;
            case Cell::Kind::Text:
                data += QStringLiteral("<c r=\"%1\" t=\"s\"><v>%2</v></c>").arg(ref).arg(strings.size());
                strings << cell.text;
                break;
            case Cell::Kind::Number:
                data += QStringLiteral("<c r=\"%1\"><v>%2</v></c>").arg(ref, numberXml(cell.number));
                break;
            case Cell::Kind::Formula:
                // SUM(1,2)*0+N evaluates to N, the saved value, so a reader that recalculates and
                // a reader that takes the cached <v> get the same number.
                data += QStringLiteral("<c r=\"%1\"><f>SUM(1,2)*0+%2</f><v>%2</v></c>").arg(ref, numberXml(cell.number));
                break;
            case Cell::Kind::FormulaText:
                // The formula would give x, so the cell's text is carried only by the saved str
                // value; it is escaped because it goes straight into the sheet XML.
                data += QStringLiteral("<c r=\"%1\" t=\"str\"><f>TRIM(\"x\")</f><v>%2</v></c>").arg(ref, escaped(cell.text));
                break;
            }
        }
        data += QStringLiteral("</row>");
    }
    QString sst = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                                 "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"%1\" "
                                 "uniqueCount=\"%1\">")
                      .arg(strings.size());
    for (const QString& s : strings)
        sst += QStringLiteral("<si><t xml:space=\"preserve\">%1</t></si>").arg(escaped(s));
    sst += QStringLiteral("</sst>");

    const QByteArray contentTypes =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
        "<Override PartName=\"/xl/sharedStrings.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
        "</Types>";
    const QByteArray rootRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"xl/workbook.xml\"/></Relationships>";
    const QByteArray workbook =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheets><sheet name=\"Plan1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const QByteArray workbookRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
        "Target=\"sharedStrings.xml\"/></Relationships>";
    const QString sheet = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                                         "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                         "<sheetData>%1</sheetData></worksheet>")
                              .arg(data);
    // Tests rely on this order: the workbook at index 2, its relationships at 3, the shared
    // strings at 4 and the worksheet last.
    return {
        {QStringLiteral("[Content_Types].xml"), contentTypes},
        {QStringLiteral("_rels/.rels"), rootRels},
        {QStringLiteral("xl/workbook.xml"), workbook},
        {QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRels},
        {QStringLiteral("xl/sharedStrings.xml"), sst.toUtf8()},
        {QStringLiteral("xl/worksheets/sheet1.xml"), sheet.toUtf8()},
    };
}

// Any libzip failure discards the archive and throws std::runtime_error, so nothing is written for
// a failed package.
void writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& parts)
{
    QFile::remove(path);
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        throw std::runtime_error("zip_open failed");
    // The sources take their bytes from copies that live until the archive is closed.
    QList<QByteArray> kept;
    for (const auto& [name, bytes] : parts) {
        kept << bytes;
        zip_source_t* source = zip_source_buffer(archive, kept.last().constData(), zip_uint64_t(kept.last().size()), 0);
        if (!source || zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("zip_file_add failed");
        }
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("zip_close failed");
    }
}

void writeXlsx(const QString& path, const Rows& rows)
{
    writeZip(path, xlsxParts(rows));
}

// --- .xls: BIFF8 records in a compound file ----------------------------------------------------------

namespace {

class Bytes
{
public:
    void u8(int v) { m_b.append(char(v & 0xFF)); }
    void u16(int v) { u8(v); u8(v >> 8); }
    void u32(quint32 v) { u16(int(v & 0xFFFF)); u16(int(v >> 16)); }
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        u32(quint32(bits & 0xFFFFFFFFu));
        u32(quint32(bits >> 32));
    }
    void raw(const QByteArray& b) { m_b.append(b); }
    void utf16(const QString& s)
    {
        for (const QChar c : s)
            u16(c.unicode());
    }
    const QByteArray& bytes() const { return m_b; }
    qsizetype size() const { return m_b.size(); }
    void pad(qsizetype to, char with = 0)
    {
        while (m_b.size() < to)
            m_b.append(with);
    }
    void put32(qsizetype at, quint32 v) { qToLittleEndian(v, m_b.data() + at); }

private:
    QByteArray m_b;
};

void record(Bytes& out, int type, const Bytes& data)
{
    out.u16(type);
    out.u16(int(data.size()));
    out.raw(data.bytes());
}

// The same header opens both parts of the stream; the calls below pass kind 0x0005 for the
// workbook part and 0x0010 for the sheet part.
Bytes bof(int kind)
{
    Bytes b;
    b.u16(0x0600);
    b.u16(kind);
    b.u16(0x0DBB);
    b.u16(0x07CC);
    b.u32(0);
    b.u32(6);
    return b;
}

Bytes unicodeString(const QString& s)
{
    Bytes b;
    b.u16(int(s.size()));
    b.u8(1);  // UTF-16
    b.utf16(s);
    return b;
}

// Builds the Workbook stream in two parts: first fonts, cell formats, the one sheet entry and the
// shared strings, then the sheet's extent and its cells. Unlike the xlsx writer, this list keeps
// each distinct text once, and columns is the length of the longest row.
QByteArray workbookStream(const Rows& rows, int declaredRows, bool padded)
{
    QStringList strings;
    int columns = 0;
    for (const auto& row : rows) {
        columns = std::max(columns, int(row.size()));
        for (const Cell& cell : row)
            if (cell.kind == Cell::Kind::Text && !strings.contains(cell.text))
                strings << cell.text;
    }

    Bytes book;
    record(book, 0x0809, bof(0x0005));
    Bytes codepage;
    codepage.u16(1200);
    record(book, 0x0042, codepage);
    // One cell format (XF) record per the 16 built-in styles and one for cells, as every writer puts.
    Bytes font;
    font.u16(200); font.u16(0); font.u16(0x7FFF); font.u16(400); font.u16(0); font.u8(0); font.u8(0); font.u8(0); font.u8(0);
    font.u8(5); font.u8(1); font.utf16(QStringLiteral("Arial"));
    for (int i = 0; i < 4; ++i)
        record(book, 0x0031, font);
    // The sixteenth format, index 15, is the only one written differently, and every cell record
    // below names index 15.
    for (int i = 0; i < 16; ++i) {
        Bytes xf;
        xf.u16(0); xf.u16(0); xf.u16(i == 15 ? 0x0001 : 0xFFF5); xf.u16(0x0020); xf.u16(0); xf.u32(0); xf.u32(0); xf.u16(0x20C0);
        record(book, 0x00E0, xf);
    }
    const qsizetype boundsheetAt = book.size();
    Bytes boundsheet;
    boundsheet.u32(0);
    boundsheet.u8(0);
    boundsheet.u8(0);
    boundsheet.u8(5);
    boundsheet.u8(0);
    boundsheet.raw("Plan1");
    record(book, 0x0085, boundsheet);
    Bytes sst;
    sst.u32(quint32(strings.size()));
    sst.u32(quint32(strings.size()));
    for (const QString& s : strings)
        sst.raw(unicodeString(s).bytes());
    record(book, 0x00FC, sst);
    // The stream is kept above the compound file's small-stream size, so it sits in plain sectors.
    if (padded && book.size() < 4200) {
        Bytes filler;
        filler.pad(4200 - book.size());
        record(book, 0x00EF, filler);
    }
    record(book, 0x000A, Bytes());

    const qsizetype sheetAt = book.size();
    // The +4 skips the record's type and length fields and lands on the entry's 32-bit offset,
    // which now points at the first byte of the sheet part.
    book.put32(boundsheetAt + 4, quint32(sheetAt));
    record(book, 0x0809, bof(0x0010));
    Bytes dims;
    dims.u32(0);
    // The fields are first row, one past the last row, first column, one past the last column.
    // declaredRows can only enlarge the row extent, never shrink it below the rows given.
    dims.u32(quint32(std::max(int(rows.size()), declaredRows)));
    dims.u16(0);
    dims.u16(columns);
    dims.u16(0);
    record(book, 0x0200, dims);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            const Cell& cell = rows[r][c];
            Bytes b;
            b.u16(r);
            b.u16(c);
            b.u16(15);
            switch (cell.kind) {
            case Cell::Kind::Empty:
                continue;
            case Cell::Kind::Text:
                b.u32(quint32(strings.indexOf(cell.text)));
                record(book, 0x00FD, b);
                break;
            case Cell::Kind::Number:
                b.f64(cell.number);
                record(book, 0x0203, b);
                break;
            case Cell::Kind::Formula:
            case Cell::Kind::FormulaText: {
                if (cell.kind == Cell::Kind::Formula) {
                    b.f64(cell.number);
                } else {
                    for (int i = 0; i < 6; ++i)
                        b.u8(0);
                    b.u16(0xFFFF);
                }
                b.u16(0);
                b.u32(0);
                b.u16(3);  // the formula "=1", whatever its saved value
                b.u8(0x1E);
                b.u16(1);
                record(book, 0x0006, b);
                if (cell.kind == Cell::Kind::FormulaText)
                    record(book, 0x0207, unicodeString(cell.text));
                break;
            }
            }
        }
    }
    // Puts the number 1 in column A of the last declared row, so the sheet really uses that row.
    // writeXls(path, rows, 65536) writes it at 0-based row 65535, which is sheet row 65536.
    if (declaredRows > rows.size()) {
        Bytes b;
        b.u16(declaredRows - 1);
        b.u16(0);
        b.u16(15);
        b.f64(1);
        record(book, 0x0203, b);
    }
    record(book, 0x000A, Bytes());
    return book.bytes();
}

} // namespace

// Numbers in the layout comments count sectors after the 512-byte header, which has no number of
// its own.
void writeXls(const QString& path, const Rows& rows, int declaredRows, XlsStream kind)
{
    const bool small = kind == XlsStream::Small;
    const QByteArray stream = workbookStream(rows, declaredRows, !small);
    if (small && stream.size() >= 4096)
        throw std::runtime_error("xls fixture too large for the small-stream container");
    constexpr quint32 endOfChain = 0xFFFFFFFE, freeSector = 0xFFFFFFFF, fatSector = 0xFFFFFFFD, noStream = 0xFFFFFFFF;
    // Plain: sector 0 the FAT, 1 the directory, 2.. the stream. Small: 2 the small-stream FAT,
    // 3.. the container of 64-byte small sectors.
    const int miniSectors = int((stream.size() + 63) / 64);
    const QByteArray body = small ? stream.leftJustified(miniSectors * 64, '\0') : stream;
    const int firstDataSector = small ? 3 : 2;
    const int streamSectors = int((body.size() + 511) / 512);
    // The single FAT sector holds 128 four-byte entries, and these must cover the FAT itself, the
    // directory, any small table and every data sector.
    if (streamSectors + firstDataSector > 128)
        throw std::runtime_error("xls fixture too large for one FAT sector");

    Bytes file;
    // Header: version 3, 512-byte sectors; sector 0 the FAT, 1 the directory, 2.. the stream.
    file.raw(QByteArray::fromHex("D0CF11E0A1B11AE1"));
    file.pad(24);
    // From offset 24: minor version 0x3E, major version 3, the byte-order mark 0xFFFE, then the
    // shifts 9 and 6, which give sectors of 2^9 = 512 bytes and small sectors of 2^6 = 64 bytes.
    file.u16(0x003E);
    file.u16(0x0003);
    file.u16(0xFFFE);
    file.u16(9);
    file.u16(6);
    file.pad(44);
    // Offsets 44 to 75 hold the FAT count, the directory start, a zero field, the cut-off, the
    // small table's start and count, and at 68 and 72 the start and count of further FAT lists.
    // The header ends at 76 + 109 * 4 = 512 bytes.
    file.u32(1);          // FAT sectors
    file.u32(1);          // first directory sector
    file.u32(0);
    file.u32(4096);       // small-stream cut-off
    file.u32(small ? 2 : endOfChain);
    file.u32(small ? 1 : 0);
    file.u32(endOfChain); // no further FAT list
    file.u32(0);
    file.u32(0);          // the FAT list: sector 0
    for (int i = 1; i < 109; ++i)
        file.u32(freeSector);

    // FAT
    file.u32(fatSector);
    file.u32(endOfChain);
    if (small)
        file.u32(endOfChain);
    // Stream sectors chain each to the next from firstDataSector. With three sectors in a plain
    // file, the entries for sectors 2, 3 and 4 read 3, 4 and end of chain.
    for (int i = 0; i < streamSectors; ++i)
        file.u32(i + 1 < streamSectors ? quint32(firstDataSector + i + 1) : endOfChain);
    file.pad(512 * 2, char(0xFF));

    // Directory: the root and the Workbook stream.
    auto entry = [&file](const QString& name, int type, quint32 child, quint32 start, quint32 size) {
        // Each entry is 128 bytes. The first 64 hold the name and its terminator. At 64 comes the
        // byte count, so "Workbook" gives (8 + 1) * 2 = 18, then the type and colour, the left,
        // right and child links at 68 to 79, and the start and size at 116.
        const qsizetype at = file.size();
        file.utf16(name);
        file.u16(0);
        file.pad(at + 64);
        file.u16(name.isEmpty() ? 0 : int((name.size() + 1) * 2));
        file.u8(type);
        file.u8(1);
        file.u32(noStream);
        file.u32(noStream);
        file.u32(child);
        file.pad(at + 116);
        file.u32(start);
        file.u32(size);
        file.u32(0);
    };
    // The root's child 1 is the Workbook entry. In a small file the root's chain is the container
    // starting at sector 3, and the Workbook starts at small sector 0.
    entry(QStringLiteral("Root Entry"), 5, 1, small ? 3 : endOfChain, small ? quint32(body.size()) : 0);
    entry(QStringLiteral("Workbook"), 2, noStream, small ? 0 : 2, quint32(stream.size()));
    for (int i = 0; i < 2; ++i) {
        const qsizetype at = file.size();
        file.pad(at + 68);
        file.u32(noStream);
        file.u32(noStream);
        file.u32(noStream);
        file.pad(at + 128);
    }
    if (small) {
        const qsizetype at = file.size();
        for (int i = 0; i < miniSectors; ++i)
            file.u32(i + 1 < miniSectors ? quint32(i + 1) : endOfChain);
        file.pad(at + 512, char(0xFF));
    }
    file.raw(body);
    file.pad(512 * (1 + firstDataSector + streamSectors));

    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(file.bytes()) != file.size())
        throw std::runtime_error("cannot write the xls fixture");
}

// Numbers are written with 15 significant digits and a decimal comma, so 2.5 becomes 2,5 and 1e20
// takes exponent form. An empty row gives an empty line, and a field holding ";", a quote or a
// line feed is quoted with its quotes doubled.
void writeCsv(const QString& path, const Rows& rows)
{
    QString text;
    for (const auto& row : rows) {
        QStringList fields;
        for (const Cell& cell : row) {
            QString f;
            switch (cell.kind) {
            case Cell::Kind::Empty:
                break;
            case Cell::Kind::Text:
            case Cell::Kind::FormulaText:
                f = cell.text;
                break;
            case Cell::Kind::Number:
            case Cell::Kind::Formula:
                f = QString::number(cell.number, 'g', 15).replace(u'.', u',');
                break;
            }
            if (f.contains(u';') || f.contains(u'"') || f.contains(u'\n'))
                f = u'"' + QString(f).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
            fields << f;
        }
        text += fields.join(u';') + QStringLiteral("\r\n");
    }
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text.toUtf8()) < 0)
        throw std::runtime_error("cannot write the csv fixture");
}

} // namespace sheetfiles
