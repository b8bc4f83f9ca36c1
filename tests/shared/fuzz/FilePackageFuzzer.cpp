/*
 * Passes each fuzzer input to fuzzFilePackage and always returns 0.
 */
#include "FilePackageFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzFilePackage(data, size);
    return 0;
}
