/*
 * Parses a fixed-column shortage list. The content is split into lines and a byte-order mark is
 * stripped from each. The header of the wanted customer and order is located, and the item lines
 * up to the next header are read as product and quantity pairs. customerColumns builds the
 * customer text that find compares against, and number turns a column into an int, giving 0 for
 * anything unreadable.
 */
#include "orders/shortage/ShortageList.h"

#include "platform/os/CodePage.h"
#include "platform/os/LineFile.h"

namespace orders {

namespace {

// Columns first..last (1-based, inclusive), as far as the line reaches.
QString columns(const QString& line, int first, int last)
{
    // mid clips at the end of the line: columns 26-35 of a 30-character line give columns 26-30,
    // and of a 20-character line give an empty string.
    return line.mid(first - 1, last - first + 1);
}

} // namespace

QString ShortageList::customerColumns(int customer)
{
    // Zero-padded to eight digits, so 1234 gives "00001234". A negative code gives nine characters
    // and can never equal the eight header columns.
    return QString::asprintf("%8.8d", customer);
}

int ShortageList::number(const QString& column)
{
    qsizetype start = 0;
    while (start < column.size() && column[start] == u' ')
        ++start;
    const QString digits = column.mid(start);
    // One leading sign is accepted. A lone sign, or an empty column, gives 0.
    const qsizetype first = digits.startsWith(u'-') || digits.startsWith(u'+') ? 1 : 0;
    if (first == digits.size())
        return 0;
    for (qsizetype i = first; i < digits.size(); ++i) {
        if (digits[i] < u'0' || digits[i] > u'9')
            return 0;
    }
    bool ok = false;
    // toInt also fails on overflow, which gives 0. For example, "  +42" gives 42, while "42 "
    // gives 0 because a trailing blank is not a digit.
    const int value = digits.toInt(&ok, 10);
    return ok ? value : 0;
}

ShortageLookup ShortageList::find(const QByteArray& content, const QString& customer, const QString& key)
{
    ShortageLookup lookup;
    // The mark's three bytes, as the code page reads them.
    static const QString ByteOrderMark = platform::os::CodePage::decode("\xEF\xBB\xBF");
    QStringList text = platform::os::LineFile::parse(content);
    for (QString& line : text) {
        if (const qsizetype mark = line.indexOf(ByteOrderMark); mark >= 0)
            line.remove(mark, ByteOrderMark.size());
    }

    const QString wanted = key.trimmed();
    qsizetype header = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QString& line = text[i];
        // Only the first matching header is used, even if the order appears again later.
        if (line.startsWith(u'1') && columns(line, 2, 9) == customer && columns(line, 10, 21).trimmed() == wanted) {
            header = i;
            break;
        }
    }
    if (header < 0)
        return lookup;
    lookup.found = true;
    // Starting at header + 2 skips the line right after the header. A new "1" ends the order, and
    // lines of any other type are ignored.
    for (qsizetype i = header + 2; i < text.size(); ++i) {
        const QString& line = text[i];
        if (line.startsWith(u'1'))
            break;
        if (!line.startsWith(u'3'))
            continue;
        lookup.items.push_back({number(columns(line, 2, 12)), number(columns(line, 26, 35))});
    }
    return lookup;
}

} // namespace orders
