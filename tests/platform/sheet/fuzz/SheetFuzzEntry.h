#pragma once

#include <cstddef>
#include <cstdint>

// Reads one input as a spreadsheet file of one kind, in this process, with the readers the
// reader program runs, and checks what they promise: an outcome that is either a sheet within
// the limits without a message, or an error with its message and no cell; and that the answer
// the reader program would send for it comes back whole through the pipe's decoding. A broken
// promise aborts (which the fuzzer reports as a crash).
enum class SheetKind { Xls, Xlsx, Csv };
void fuzzSheet(SheetKind kind, const std::uint8_t* data, std::size_t size);
