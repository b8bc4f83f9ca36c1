/*
 * Reads and writes text files as lists of lines: bytes are decoded or encoded with CodePage, read
 * accepts any line ending, and write ends every line with CRLF through ReplacingFile::writeWhole.
 */
#include "platform/os/LineFile.h"

#include "platform/os/ReplacingFile.h"
#include "platform/os/CodePage.h"

#include <QFile>

namespace platform::os {

Result<QStringList> LineFile::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<QStringList>::failure(
            QStringLiteral("Não foi possível ler %1: %2").arg(path, file.errorString()));
    return parse(file.readAll());
}

Status LineFile::write(const QString& path, const QStringList& lines)
{
    return ReplacingFile::writeWhole(path, serialize(lines));
}

QStringList LineFile::parse(QByteArrayView bytes)
{
    const QString text = CodePage::decode(bytes);
    QStringList lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') {
            ++i;
            continue;
        }
        lines.append(text.mid(start, i - start));
        ++i;
        // CR, LF and CRLF each end one line: "a\r\n\r\nb" gives "a", "", "b", while "\n\r" counts
        // as two breaks.
        if (c == u'\r' && i < text.size() && text[i] == u'\n')
            ++i;
        start = i;
    }
    // A final ending adds no empty line, so "a\r\n" and "a" both read as one line, and an empty
    // text as none.
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

QByteArray LineFile::serialize(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return CodePage::encode(text);
}

} // namespace platform::os
