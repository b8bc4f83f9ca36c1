// Text files of separated values, as spreadsheets save them: one row a line, fields separated by
// ";" (the usual separator where the decimal point is a comma), "," or a tab, a field in double
// quotes may hold separators, line breaks and doubled quotes. Each field is shown as written.

#include "platform/sheet/SheetReaders.h"

#include "platform/os/CodePage.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>

namespace platform::sheet::detail {

namespace {

QString decode(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return platform::os::CodePage::decode(bytes);  // saved in the system's code page
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// The separator the first line uses most, outside quotes.
QChar separatorOf(QStringView text)
{
    int semicolons = 0, commas = 0, tabs = 0;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\n' || c == u'\r'))
            break;
        else if (!quoted && c == u';')
            ++semicolons;
        else if (!quoted && c == u',')
            ++commas;
        else if (!quoted && c == u'\t')
            ++tabs;
    }
    if (tabs > semicolons && tabs > commas)
        return u'\t';
    return commas > semicolons ? QChar(u',') : QChar(u';');
}

} // namespace

void readCsv(const QString& path, const Limits& limits, ReadOutcome& out)
{
    QByteArray bytes;
    if (!readWhole(path, limits, bytes, out))
        return;
    const QString text = decode(bytes);
    const QChar separator = separatorOf(text);
    {
        // Room for the cells up front (at most the limit): growing the table cell by cell
        // moves every cell read so far again and again.
        qsizetype fields = 1;
        for (const QChar c : text)
            fields += c == separator || c == u'\n';
        out.sheet.reserve(std::min<qsizetype>(fields, std::max(limits.maxCells, 0)), text.size());
    }

    int row = 1;
    int column = 1;
    // A field is taken from the text in runs of characters that follow each other: a run grows
    // as characters join it and goes into the field at once, not one character at a time. A
    // field of one run (all but those with doubled quotes) goes to the sheet straight from the
    // text, without a string of its own.
    QString field;
    qsizetype runStart = 0, runEnd = 0;
    const QStringView all(text);
    auto flush = [&]() {
        if (runEnd > runStart)
            field.append(all.mid(runStart, runEnd - runStart));
        runStart = runEnd = 0;
    };
    auto take = [&](qsizetype i) {
        if (runEnd != i || runEnd == runStart) {
            flush();
            runStart = i;
        }
        runEnd = i + 1;
    };
    bool blank = true;  // the field holds nothing but white space so far (a quote still opens it)
    bool quoted = false;
    bool wasQuoted = false;
    auto endField = [&]() {
        QStringView value = all.mid(runStart, runEnd - runStart);
        if (!field.isEmpty()) {
            flush();
            value = field;
        }
        const bool ok = addCell(out, limits, row, column, wasQuoted ? value : value.trimmed());
        field.clear();
        runStart = runEnd = 0;
        blank = true;
        wasQuoted = false;
        ++column;
        return ok;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                take(i);  // the first of the two stands for both
                blank = false;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                take(i);
                blank = blank && c.isSpace();
            }
            continue;
        }
        if (c == u'"' && blank) {
            field.clear();
            runStart = runEnd = 0;
            quoted = wasQuoted = true;
        } else if (c == separator) {
            if (!endField())
                return;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            if (!endField())
                return;
            ++row;
            column = 1;
        } else {
            take(i);
            blank = blank && c.isSpace();
        }
    }
    if (runEnd > runStart || !field.isEmpty() || wasQuoted)
        endField();
}

} // namespace platform::sheet::detail
