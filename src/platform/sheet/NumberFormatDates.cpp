// Dates and times in a cell's number format: day numbers of the 1900 or 1904 date system shown
// with Portuguese month and day names, whatever the machine's locale.

#include "platform/sheet/NumberFormatParts.h"

#include "platform/sheet/Sheet.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace platform::sheet::numberformat {

namespace {

// Indexed by month - 1, since QDate months run from 1 to 12. A month token of four letters takes
// the full name; five or more takes its first letter.
const char* const monthNames[] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                  "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
const char* const monthShort[] = {"jan", "fev", "mar", "abr", "mai", "jun", "jul", "ago", "set", "out", "nov", "dez"};
// Monday first, as QDate::dayOfWeek counts.
const char* const dayNames[] = {"segunda-feira", "terça-feira", "quarta-feira", "quinta-feira",
                                "sexta-feira",   "sábado",      "domingo"};
// Used by a day token of three letters, in the same Monday-first order as dayNames.
const char* const dayShort[] = {"seg", "ter", "qua", "qui", "sex", "sáb", "dom"};

// Pads without cutting: 7 gives "07", and 123 stays "123".
QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, u'0');
}

} // namespace

QString formatDate(double value, const Section& section, bool date1904)
{
    // The longest sub-second token sets the rounding unit for the whole section. Any AM/PM token
    // switches every hour in it to a 12-hour clock.
    int subDigits = 0;
    bool twelveHours = false;
    for (const Token& t : section.tokens) {
        if (t.kind == Token::SubSecond)
            subDigits = std::min(3, std::max(subDigits, t.count));  // milliseconds at most
        if (t.kind == Token::AmPm)
            twelveHours = true;
    }
    // A 1904 day number is moved onto the 1900 count, so one calendar path serves both systems.
    double v = value + (date1904 ? 1462 : 0);
    if (v < 0 || v > 2958466)
        return numberText(value);  // shown as "#####" by the spreadsheet: no date
    // Rounding to the finest unit shown keeps a value a hair under a whole second from showing one
    // short. For example, 1.5 gives 129600 units: day 1 and 12:00:00.
    const qint64 scale = qint64(std::pow(10, subDigits));
    const qint64 units = qint64(std::llround(v * 86400.0 * double(scale)));
    const qint64 days = units / (86400 * scale);
    const qint64 inDay = units % (86400 * scale);
    const qint64 seconds = inDay / scale;
    const qint64 totalSeconds = units / scale;
    const int hour = int(seconds / 3600);
    const int minute = int(seconds / 60 % 60);
    const int second = int(seconds % 60);

    // Day 60 of 1900 is the 29th of February the spreadsheets count; the days before it
    // start one day later than the ones after.
    int year = 1900, month = 2, day = 29, weekday = 3;
    // Days below 60 count from 31/12/1899, so day 59 is 28/02/1900. Later days count from
    // 30/12/1899, so day 61 is 01/03/1900. Day 60 keeps the Wednesday set above.
    if (days != 60 || date1904) {
        const QDate date = days < 60 ? QDate(1899, 12, 31).addDays(days) : QDate(1899, 12, 30).addDays(days);
        year = date.year();
        month = date.month();
        day = date.day();
        weekday = date.dayOfWeek();
    }

    QString out;
    for (const Token& t : section.tokens) {
        switch (t.kind) {
        case Token::Literal: out += t.text; break;
        case Token::Year: out += t.count <= 2 ? twoDigits(year % 100) : QString::number(year); break;
        case Token::Month:
            if (t.count == 1)
                out += QString::number(month);
            else if (t.count == 2)
                out += twoDigits(month);
            else if (t.count == 3)
                out += QString::fromUtf8(monthShort[month - 1]);
            else if (t.count == 4)
                out += QString::fromUtf8(monthNames[month - 1]);
            else
                out += QString::fromUtf8(monthNames[month - 1]).left(1);
            break;
        case Token::Day:
            if (t.count == 1)
                out += QString::number(day);
            else if (t.count == 2)
                out += twoDigits(day);
            else if (t.count == 3)
                out += QString::fromUtf8(dayShort[weekday - 1]);
            else
                out += QString::fromUtf8(dayNames[weekday - 1]);
            break;
        case Token::Hour: {
            int h = hour;
            // On a 12-hour clock, hour 0 shows as 12 and hour 13 as 1.
            if (twelveHours)
                h = h % 12 == 0 ? 12 : h % 12;
            out += t.count >= 2 ? twoDigits(h) : QString::number(h);
            break;
        }
        case Token::Minute: out += t.count >= 2 ? twoDigits(minute) : QString::number(minute); break;
        case Token::Second: out += t.count >= 2 ? twoDigits(second) : QString::number(second); break;
        // With two digits, 45.678 seconds becomes 4568 units, so ",68" shows.
        case Token::SubSecond: {
            const qint64 sub = inDay % scale;
            out += u',' + QString::number(sub).rightJustified(subDigits, u'0').left(t.count);
            break;
        }
        case Token::Elapsed: {
            // Elapsed counts include whole days: [h] on 1.5 days shows 36.
            const qint64 n = t.unit == 'h' ? totalSeconds / 3600 : t.unit == 'm' ? totalSeconds / 60 : totalSeconds;
            out += QString::number(n).rightJustified(t.count, u'0');
            break;
        }
        case Token::AmPm: {
            const bool pm = hour >= 12;
            // "AM/PM" gives its first or last two letters; "A/P" gives its first or third letter.
            if (t.text.size() == 5)  // AM/PM in the letter case written
                out += pm ? t.text.mid(3, 2) : t.text.left(2);
            else
                out += pm ? t.text.mid(2, 1) : t.text.left(1);
            break;
        }
        default: break;
        }
    }
    return out;
}

} // namespace platform::sheet::numberformat
