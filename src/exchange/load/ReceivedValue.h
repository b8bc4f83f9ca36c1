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

// A received date or timestamp: "YYYY-MM-DD", "YYYY-MM-DD hh:mm:ss", "YYYY-MM-DDThh:mm:ss",
// "DD/MM/YYYY" or "DD/MM/YYYY hh:mm:ss", every field with all its digits; nothing otherwise or
// for a day the calendar lacks.
std::optional<QDateTime> parseReceivedDateTime(std::string_view text);

} // namespace exchange
