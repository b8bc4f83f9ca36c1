#pragma once

#include <cstddef>
#include <cstdint>

// Reads one input as a file package in memory and checks what the reader promises: it either
// walks the package or throws FilePackageError, and every entry name it lets through stays
// below its folder. A broken promise aborts (which the fuzzer reports as a crash).
void fuzzFilePackage(const std::uint8_t* data, std::size_t size);
