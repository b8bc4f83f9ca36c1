#pragma once

#include "platform/os/Result.h"

#include <cstddef>
#include <cstdint>

// Reads one input as a received data file through exchange::JsonRowReader and holds it to what
// the reader promises, with nlohmann-json's strict parser as the independent judge of the same
// bytes: every key and value handed over is UTF-8; an input the judge finds to be well-formed
// JSON, an object whose "CAD" arrays hold only objects of plain values, nested no deeper than
// the reader allows, is read, with the judge's rows, keys and values; any other input is refused.
// A broken promise aborts (which the fuzzer reports as a crash). Returns the reader's outcome.
platform::os::Status fuzzJsonRows(const std::uint8_t* data, std::size_t size);
