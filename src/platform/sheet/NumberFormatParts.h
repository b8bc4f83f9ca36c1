// The parsed form of a number format code, shared by the files that turn a value into the
// text a cell shows (NumberFormat.cpp: parsing, numbers, fractions; NumberFormatDates.cpp: dates
// and times). Internal to platform/sheet.
#pragma once

#include <QList>
#include <QString>

namespace platform::sheet::numberformat {

struct Token
{
    enum Kind {
        Literal,
        Digit,      // 0 # ?
        Point,
        Comma,
        Percent,
        Exponent,   // E+ E-
        Slash,
        At,
        General,
        Year,
        Month,      // m, possibly minutes until resolved
        Day,
        Hour,
        Minute,
        Second,
        SubSecond,  // the zeros after the seconds' point
        Elapsed,    // [h] [mm] [ss]: `unit` is h, m or s
        AmPm,
    };
    Token(Kind k, QString t = QString()) : kind(k), text(std::move(t)) {}
    Kind kind;
    QString text;    // Literal: the text; Digit: the placeholder; AmPm: the code as written
    int count = 0;   // letters in a date part, zeros of a sub-second
    char unit = 0;   // Elapsed
    bool plus = false;  // Exponent: "E+"
};

struct Condition
{
    QString op;  // "" for none
    double operand = 0;
    bool holds(double v) const
    {
        if (op == u"<")
            return v < operand;
        if (op == u"<=")
            return v <= operand;
        if (op == u">")
            return v > operand;
        if (op == u">=")
            return v >= operand;
        if (op == u"=")
            return v == operand;
        if (op == u"<>")
            return v != operand;
        return true;
    }
};

struct Section
{
    QList<Token> tokens;
    Condition condition;
    bool isDate = false;
};

// A date or time section applied to a day number (1900 or 1904 date system).
QString formatDate(double value, const Section& section, bool date1904);

} // namespace platform::sheet::numberformat
