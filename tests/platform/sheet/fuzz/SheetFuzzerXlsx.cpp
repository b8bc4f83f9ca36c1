/*
 * Fuzzer entry point that runs each input through the XLSX reader's checks.
 */
#include "SheetFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzSheet(SheetKind::Xlsx, data, size);
    return 0;
}
