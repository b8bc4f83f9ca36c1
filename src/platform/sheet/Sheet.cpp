#include "platform/sheet/Sheet.h"

#include "platform/sheet/SheetReaders.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace platform::sheet {

QString Sheet::text(int row, int column) const
{
    return m_cells.value(key(row, column));
}

void Sheet::setText(int row, int column, const QString& text)
{
    if (row < 1 || column < 1)
        return;
    if (text.isEmpty()) {
        m_cells.remove(key(row, column));
        return;
    }
    m_cells.insert(key(row, column), text);
    m_lastRow = std::max(m_lastRow, row);
    m_lastColumn = std::max(m_lastColumn, column);
}

void Sheet::setExtent(int lastRow, int lastColumn)
{
    m_lastRow = std::max(m_lastRow, lastRow);
    m_lastColumn = std::max(m_lastColumn, lastColumn);
}

QString numberText(double value)
{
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
    return QString::number(bytes / (1024 * 1024));
}

bool addCell(ReadOutcome& out, const Limits& limits, int row, int column, const QString& text)
{
    if (text.isEmpty())
        return true;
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
    out.sheet.setText(row, column, text);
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
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            detail::failOpen(out, file.errorString());
            return out;
        }
        magic = file.read(8);
    }
    static const char ole2[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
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
