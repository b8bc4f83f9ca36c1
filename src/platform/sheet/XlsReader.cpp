// .xls workbooks (the binary format of the older spreadsheet versions), through FreeXL. FreeXL
// reads cell values only: formulas come as the values saved with them, macros are never read.

#include "platform/sheet/SheetReaders.h"

#include <QFile>

#include <algorithm>

#include <freexl.h>

namespace platform::sheet::detail {

namespace {

// A FreeXL handle, closed whatever happens (FreeXL wants a close even after a failed open).
class Workbook
{
public:
    Workbook() = default;
    ~Workbook()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    int open(const QString& path, bool infoOnly)
    {
        const QByteArray name = QFile::encodeName(path);
        return infoOnly ? freexl_open_info(name.constData(), &m_handle) : freexl_open(name.constData(), &m_handle);
    }
    const void* handle() const { return m_handle; }

private:
    const void* m_handle = nullptr;
};

QString freexlError(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("o arquivo não existe.");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("memória insuficiente.");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("o arquivo não é uma pasta de trabalho.");
    case FREEXL_UNSUPPORTED_CHARSET:
        return QStringLiteral("a codificação de texto do arquivo não é conhecida.");
    default:
        return QStringLiteral("o arquivo está danificado (código %1).").arg(code);
    }
}

// The sheet's size as the file declares it, in rows and columns; FreeXL keeps a cell for each.
bool dimensions(const Workbook& book, unsigned int& rows, unsigned short& columns, ReadOutcome& out)
{
    unsigned int sheets = 0;
    if (freexl_get_info(book.handle(), FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0) {
        fail(out, ReadError::NoWorksheet, QStringLiteral("A pasta de trabalho não contém nenhuma planilha."));
        return false;
    }
    if (const int rc = freexl_select_active_worksheet(book.handle(), 0); rc != FREEXL_OK) {
        failOpen(out, freexlError(rc));
        return false;
    }
    if (const int rc = freexl_worksheet_dimensions(book.handle(), &rows, &columns); rc != FREEXL_OK) {
        failOpen(out, freexlError(rc));
        return false;
    }
    return true;
}

} // namespace

void readXls(const QString& path, const Limits& limits, ReadOutcome& out)
{
    QByteArray bytes;
    if (!readWhole(path, limits, bytes, out))
        return;
    if (!allocationTablesFit(bytes) || !textsFit(bytes)) {
        failOpen(out, QStringLiteral("o arquivo está danificado."));
        return;
    }
    // The sheets may not claim more cells than the file could hold: FreeXL fills room for every
    // cell they declare, each sheet as it opens the file, and this loop asks for each; a small
    // file claiming millions would take seconds and hundreds of megabytes. A filled cell takes
    // at least a few bytes of the file; a declared size may be sparser, within reason.
    // (Never beyond four times the filled cells allowed, well within what FreeXL itself takes.)
    const qint64 bound = std::min(std::max<qint64>(1 << 20, 64 * qint64(bytes.size())), 4 * qint64(limits.maxCells));
    if (const qint64 declared = declaredCells(bytes); declared > bound) {
        failOpen(out, QStringLiteral("as planilhas declaram %1 células, mais do que o arquivo pode conter.").arg(declared));
        return;
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    {
        // The declared size is looked at before FreeXL reserves room for every cell of it.
        Workbook info;
        if (const int rc = info.open(path, true); rc != FREEXL_OK) {
            failOpen(out, freexlError(rc));
            return;
        }
        if (!dimensions(info, rows, columns, out))
            return;
    }
    if (rows > unsigned(limits.maxRows)) {
        fail(out, ReadError::TooLarge, QStringLiteral("A planilha passa do limite de %1 linhas.").arg(limits.maxRows));
        return;
    }
    if (columns > limits.maxColumns) {
        fail(out, ReadError::TooLarge, QStringLiteral("A planilha passa do limite de %1 colunas.").arg(limits.maxColumns));
        return;
    }
    // FreeXL keeps 16 bytes for every cell of the declared size, filled or not.
    if (qint64(rows) * columns > qint64(limits.maxCells) * 4) {
        fail(out, ReadError::TooLarge,
             QStringLiteral("O tamanho declarado da planilha (%1 linhas por %2 colunas) passa do limite de %3 células.")
                 .arg(rows)
                 .arg(columns)
                 .arg(qint64(limits.maxCells) * 4));
        return;
    }
    if (qint64(rows) * columns > bound) {  // the first sheet as FreeXL found it
        failOpen(out, QStringLiteral("as planilhas declaram %1 células, mais do que o arquivo pode conter.")
                          .arg(qint64(rows) * columns));
        return;
    }

    Workbook book;
    if (const int rc = book.open(path, false); rc != FREEXL_OK) {
        failOpen(out, freexlError(rc));
        return;
    }
    if (!dimensions(book, rows, columns, out))
        return;
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            if (const int rc = freexl_get_cell_value(book.handle(), r, c, &value); rc != FREEXL_OK) {
                failOpen(out, freexlError(rc));
                return;
            }
            QString text;
            switch (value.type) {
            case FREEXL_CELL_INT:
                text = QString::number(value.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                text = numberText(value.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                text = QString::fromUtf8(value.value.text_value);
                break;
            default:
                break;
            }
            if (!addCell(out, limits, int(r) + 1, int(c) + 1, text))
                return;
        }
    }
    addFormulaResults(bytes, limits, out);
    if (out.ok())
        applyXlsNumberFormats(workbookStream(bytes), limits, out);
}

} // namespace platform::sheet::detail
