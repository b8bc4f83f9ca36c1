#pragma once

#include "exchange/load/JsonRowReader.h"

namespace bench {

// The received data files read through RapidJSON's SAX reader into the same rows, with the same
// interface and the same refusals as exchange::JsonRowReader: a candidate to set against it.
class RapidJsonRowReader
{
public:
    using RowHandler = exchange::JsonRowReader::RowHandler;

    static platform::os::Status readFile(const QString& path, const RowHandler& onRow);
    static platform::os::Status readText(const std::string& text, const RowHandler& onRow);
};

} // namespace bench
