// FreeXL gives an .xls number cell as its bare value (a date as "2024-03-04"). What the cell
// shows comes from its format: the workbook globals list the formats (FORMAT) and the cell
// styles (XF) that name them, each cell of the first worksheet names its style. This walks the
// workbook stream's records once and puts each number cell's shown text in place (and a text
// cell's, when its format has a text section).

#include "platform/sheet/NumberFormat.h"
#include "platform/sheet/SheetReaders.h"

#include "platform/os/CodePage.h"

#include <QHash>
#include <QList>

#include <cstring>

namespace platform::sheet::detail {

namespace {

quint32 le(const QByteArray& b, qsizetype at, int n)
{
    return quint32(little(b, at, n));
}

// A number packed in 30 bits: an integer or the top of a double, maybe hundredths.
double rkValue(quint32 rk)
{
    double value;
    if (rk & 2) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 1) ? value / 100 : value;
}

// The format text of a FORMAT record (after its number).
QString recordFormatCode(const QByteArray& b, qsizetype at, qsizetype end, bool biff8)
{
    if (!biff8) {
        const int count = int(le(b, at, 1));
        return platform::os::CodePage::decode(b.mid(at + 1, std::min<qsizetype>(count, end - at - 1)));
    }
    const int count = int(le(b, at, 2));
    const quint8 flags = quint8(le(b, at + 2, 1));
    qsizetype from = at + 3;
    if (flags & 0x08)
        from += 2;  // rich text runs follow the characters
    if (flags & 0x04)
        from += 4;  // so does an extension block
    QString text;
    if (flags & 1) {
        for (int i = 0; i < count && from + 2 * i + 2 <= end; ++i)
            text += QChar(char16_t(le(b, from + 2 * i, 2)));
    } else {
        text = QString::fromLatin1(b.mid(from, std::min<qsizetype>(count, end - from)));
    }
    return text;
}

} // namespace

void applyXlsNumberFormats(const QByteArray& book, const Limits& limits, ReadOutcome& out)
{
    // The globals: the date system, the formats and the styles, and where the first
    // worksheet's records start.
    bool biff8 = true;
    bool date1904 = false;
    QHash<int, QString> formats;
    QList<int> styleFormats;
    qsizetype sheetAt = -1;
    qsizetype at = 0;
    while (at + 4 <= book.size()) {
        const quint32 type = le(book, at, 2);
        const quint32 length = le(book, at + 2, 2);
        const qsizetype data = at + 4;
        const qsizetype end = std::min<qsizetype>(data + length, book.size());
        at = data + length;
        if (type == 0x0809)
            biff8 = le(book, data, 2) == 0x0600;
        else if (type == 0x0022)
            date1904 = le(book, data, 2) == 1;
        else if (type == 0x041E || type == 0x001E)
            formats.insert(int(le(book, data, 2)), recordFormatCode(book, data + 2, end, biff8));
        else if (type == 0x00E0)
            styleFormats << int(le(book, data + 2, 2));
        else if (type == 0x0085 && sheetAt < 0 && data + 6 <= book.size() && quint8(book[data + 5]) == 0)
            sheetAt = le(book, data, 4);
        else if (type == 0x000A)
            break;
    }
    if (sheetAt < 0)
        return;

    auto codeOf = [&](int style) {
        const int id = style >= 0 && style < styleFormats.size() ? styleFormats[style] : 0;
        const auto own = formats.constFind(id);
        return own != formats.constEnd() ? *own : builtInFormat(id);
    };
    auto put = [&](int row, int column, int style, double value) {
        const QString code = codeOf(style);
        const QString text = isGeneralFormat(code) ? numberText(value) : formatNumber(value, code, date1904);
        if (text.isEmpty()) {
            out.sheet.setText(row + 1, column + 1, QString());
            return true;
        }
        return addCell(out, limits, row + 1, column + 1, text);
    };

    int depth = 0;
    at = sheetAt;
    while (at + 4 <= book.size()) {
        const quint32 type = le(book, at, 2);
        const quint32 length = le(book, at + 2, 2);
        const qsizetype data = at + 4;
        at = data + length;
        if (at > book.size())
            return;
        if (type == 0x0809) {
            ++depth;
            continue;
        }
        if (type == 0x000A) {
            if (--depth <= 0)
                return;
            continue;
        }
        if (depth != 1)
            continue;
        const int row = int(le(book, data, 2));
        const int column = int(le(book, data + 2, 2));
        bool ok = true;
        if (type == 0x0203 && length >= 14) {
            ok = put(row, column, int(le(book, data + 4, 2)), littleDouble(book, data + 6));
        } else if (type == 0x027E && length >= 10) {
            ok = put(row, column, int(le(book, data + 4, 2)), rkValue(le(book, data + 6, 4)));
        } else if (type == 0x00BD && length >= 6) {
            // Several RK cells of one row: a style and a number for each column.
            const int cells = int((length - 6) / 6);
            for (int i = 0; i < cells && ok; ++i)
                ok = put(row, column + i, int(le(book, data + 4 + 6 * i, 2)), rkValue(le(book, data + 6 + 6 * i, 4)));
        } else if ((type == 0x00FD || type == 0x0204 || type == 0x00D6) && length >= 6) {
            // A text cell (FreeXL has its text): shown through the format's text section.
            const QString code = codeOf(int(le(book, data + 4, 2)));
            const QString current = out.sheet.text(row + 1, column + 1);
            if (code.contains(u'@') && !current.isEmpty())
                ok = addCell(out, limits, row + 1, column + 1, formatText(current, code));
        } else if (type == 0x0205 && length >= 8) {
            // A truth value, or an error the cell shows by its name.
            const quint32 v = le(book, data + 6, 1);
            QString text;
            if (le(book, data + 7, 1) == 0) {
                text = v ? QStringLiteral("VERDADEIRO") : QStringLiteral("FALSO");
            } else {
                switch (v) {
                case 0x00: text = QStringLiteral("#NULO!"); break;
                case 0x07: text = QStringLiteral("#DIV/0!"); break;
                case 0x0F: text = QStringLiteral("#VALOR!"); break;
                case 0x17: text = QStringLiteral("#REF!"); break;
                case 0x1D: text = QStringLiteral("#NOME?"); break;
                case 0x24: text = QStringLiteral("#NÚM!"); break;
                default: text = QStringLiteral("#N/D"); break;
                }
            }
            ok = addCell(out, limits, row + 1, column + 1, text);
        } else if (type == 0x0006 && length >= 14 && le(book, data + 12, 2) != 0xFFFF) {
            ok = put(row, column, int(le(book, data + 4, 2)), littleDouble(book, data + 6));  // a formula's saved number
        }
        if (!ok)
            return;
    }
}

} // namespace platform::sheet::detail
