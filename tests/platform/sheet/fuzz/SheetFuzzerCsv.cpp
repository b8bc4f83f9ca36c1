/*
 * Fuzzer entry point that runs each input through the CSV reader's checks.
 */
#include "SheetFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzSheet(SheetKind::Csv, data, size);
    return 0;
}
