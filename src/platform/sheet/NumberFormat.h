#pragma once

#include <QString>

namespace platform::sheet {

// The code of a format that workbooks name by its number only (0 "General", 14 the short
// date, ...), as a Brazilian installation of the office suites shows it; empty for an unknown
// number.
QString builtInFormat(int id);

// The text a spreadsheet shows for `value` under the number format `code`, in the Brazilian
// conventions whatever the machine's locale: decimal comma, "." between thousands, dates day
// first with Portuguese month and weekday names. Sections ("positive;negative;zero"),
// conditions, literals, digit placeholders, thousands and scaling commas, percentages,
// scientific notation, fractions, dates, times and elapsed times are understood; colours and
// column-width fillers are not shown. "General" (or an empty code) is `numberText`. Day numbers
// count from 1900 as the spreadsheets do (with their 29/02/1900), or from 1904 when the workbook
// says so.
QString formatNumber(double value, const QString& code, bool date1904 = false);

// The text a spreadsheet shows for a text cell under `code`: its text section (the fourth, or
// the one holding "@") with the cell's text in place of "@"; the text itself when there is none.
QString formatText(const QString& text, const QString& code);

// Whether the code shows a number as "General" does (only "General", any letter case, or nothing).
bool isGeneralFormat(const QString& code);

} // namespace platform::sheet
