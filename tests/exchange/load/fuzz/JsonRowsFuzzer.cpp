#include "JsonRowsFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)fuzzJsonRows(data, size); // refused inputs are an expected outcome
    return 0;
}
