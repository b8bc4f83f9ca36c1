#pragma once

#include "platform/os/Result.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace exchange {

// One member of a received row, in the order the file writes it. The value is the text as
// written: a string unescaped, a number by its written form ("12.50" stays "12.50"), true and
// false as those words; std::nullopt for null.
struct JsonField
{
    std::string key;
    std::optional<std::string> value;
};
using JsonRow = std::vector<JsonField>;

// Reads a data file {"CAD": [ {row}, {row}, ... ]} as a stream: each row is handed over as soon
// as it is complete, so memory holds one row, never the whole file. Other members of the root
// object are skipped. A row whose member is an object or an array is an error.
class JsonRowReader
{
public:
    // A failure returned by the handler stops the reading and is what the read returns.
    using RowHandler = std::function<platform::os::Status(const JsonRow&)>;

    static platform::os::Status readFile(const QString& path, const RowHandler& onRow);
    static platform::os::Status readText(const std::string& text, const RowHandler& onRow);
};

} // namespace exchange
