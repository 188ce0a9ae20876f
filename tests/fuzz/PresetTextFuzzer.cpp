#include "FuzzProcessor.h"

// Random text as a stored preset, read through the document loader the preset browser uses.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvn::fuzz::initialiseJuce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvn::fuzz::FuzzProcessor fuzz;
    fuzz.processor.loadStateFromBinaryData(data, size);
    fuzz.processBlock();
    return 0;
}
