#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Small spreadsheet files written by the tests themselves, in the three formats the program
// reads: an .xlsx package through libzip, an .xls workbook (BIFF8 records in a compound file)
// and a .csv text.
namespace sheetfiles {

struct Cell
{
    enum class Kind { Empty, Text, Number, Formula, FormulaText };
    Kind kind = Kind::Empty;
    QString text;      // Text, FormulaText (the saved result)
    double number = 0; // Number, Formula (the saved result)
};

Cell text(const QString& value);
Cell number(double value);
// A formula with the value the spreadsheet saved with it.
Cell formula(double saved);
Cell formulaText(const QString& saved);

// Row i of the list is sheet row i + 1, cell j its column j + 1.
using Rows = QList<QList<Cell>>;

// The parts of an .xlsx package holding `rows` in its one worksheet.
QList<QPair<QString, QByteArray>> xlsxParts(const Rows& rows);
void writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& parts);
void writeXlsx(const QString& path, const Rows& rows);

// An .xls workbook with one worksheet; `declaredRows` (when above the rows given) is the size
// the sheet's DIMENSIONS record claims. A small workbook stream sits in the compound file's
// small-stream container, as the spreadsheet programs store streams under 4096 bytes; else it
// is padded to lie in plain sectors.
enum class XlsStream { Plain, Small };
void writeXls(const QString& path, const Rows& rows, int declaredRows = 0, XlsStream kind = XlsStream::Plain);

// Fields separated by ";" and quoted when they need it, lines ended by CR LF, UTF-8.
void writeCsv(const QString& path, const Rows& rows);

} // namespace sheetfiles
