#pragma once

#include "platform/sheet/Sheet.h"

namespace platform::sheet::detail {

// The readers of each kind of file. Each fills `out` or sets its error; each closes its file.
void readXlsx(const QString& path, const Limits& limits, ReadOutcome& out);
void readXls(const QString& path, const Limits& limits, ReadOutcome& out);
void readCsv(const QString& path, const Limits& limits, ReadOutcome& out);
// Whether the compound file's allocation tables, as its header lists them, and the names of its
// first directory entries fit in the file: checked before FreeXL sees the file.
bool allocationTablesFit(const QByteArray& file);
// Whether every text of the workbook's FORMAT, LABEL and sheet records fits in its record:
// FreeXL copies as many characters as a record claims (true when the stream cannot be found).
bool textsFit(const QByteArray& file);
// The cells the sheets of an .xls file declare, all sheets together (FreeXL reserves and fills
// room for every one of them as it opens the file); -1 when the workbook stream cannot be found.
qint64 declaredCells(const QByteArray& file);
// The saved results of the formula cells of an .xls file's first worksheet, put into the
// cells that are still empty.
void addFormulaResults(const QByteArray& file, const Limits& limits, ReadOutcome& out);
// The compound file's "Workbook" stream; empty when it cannot be walked.
QByteArray workbookStream(const QByteArray& file);
// Each number cell of the workbook stream's first worksheet as its number format shows it.
void applyXlsNumberFormats(const QByteArray& book, const Limits& limits, ReadOutcome& out);

// Puts a cell into the sheet, checking the limits first; false (and the error set) when the
// cell would take the sheet beyond them.
bool addCell(ReadOutcome& out, const Limits& limits, int row, int column, QStringView text);
// The same for a text many cells may show (Sheet::setSharedText).
bool addSharedCell(ReadOutcome& out, const Limits& limits, int row, int column, const QString& text);

// The whole file, read as it comes (never room reserved for the limit up front); false (and the
// error set) when it cannot be read or is larger than the limit allows.
bool readWhole(const QString& path, const Limits& limits, QByteArray& bytes, ReadOutcome& out);

// A little-endian number of `n` bytes (at most 8) at `at`; 0 past the end.
quint64 little(const QByteArray& bytes, qsizetype at, int n);
// The little-endian IEEE double at `at`; 0 past the end.
double littleDouble(const QByteArray& bytes, qsizetype at);

void fail(ReadOutcome& out, ReadError error, const QString& message);
void failOpen(ReadOutcome& out, const QString& reason);
QString megabytes(qint64 bytes);

} // namespace platform::sheet::detail
