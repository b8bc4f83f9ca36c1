#pragma once

#include "exchange/load/TableCatalogue.h"
#include "platform/db/Value.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>

namespace exchange {

// How the text of a received value becomes the value of its column. The program converts what
// it knows exactly (numbers, dates, text), so that a value the column cannot take is told with
// its column; the engine converts only the rare types left (Engine).
enum class ReceivedKind { Text, TextBlob, Integer, Scaled, Double, Date, Timestamp, Engine };

struct ReceivedColumn
{
    const CatalogueColumn* column = nullptr;
    ReceivedKind kind = ReceivedKind::Engine;
    std::int64_t min = 0; // range of the stored integer (Integer, Scaled)
    std::int64_t max = 0;

    static ReceivedColumn of(const CatalogueColumn& column);
    // The insert's marker for the value: bound in the column's own type, or as text the engine
    // converts.
    QString parameter(const QString& name) const;
};

// Sets `out` to the column's value for the received text (UTF-8 as the file has it); the reason
// otherwise. Text keeps what Windows-1252 can hold and gets "?" for every other character.
std::optional<QString> receivedValue(std::string_view text, const ReceivedColumn& column, platform::db::Value& out);

// A received date or timestamp, in every form the engine reads one way only: year first
// ("YYYY-MM-DD", also with "/" or "."), day first with dots ("DD.MM.YYYY") or with the month's
// English abbreviation ("DD-MON-YYYY"), and day first with slashes ("DD/MM/YYYY", as the system
// writes dates). Day and month take one or two digits, the year four. A time may follow after a
// blank (or a "T" after a year-first date): "hh:mm", "hh:mm:ss" or "hh:mm:ss.ffff" (fractions
// kept to the millisecond). Surrounding blanks are ignored. Nothing for anything else: a dash
// between day and month numbers (the engine reads the month first), a two-digit year, words
// such as "TODAY", or a day the calendar lacks.
std::optional<QDateTime> parseReceivedDateTime(std::string_view text);

} // namespace exchange
