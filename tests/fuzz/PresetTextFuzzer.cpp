#include "FuzzProcessor.h"

// Random text as a stored preset, read through the document loader the preset browser uses.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto& fuzz = kvn::fuzz::FuzzProcessor::get();
    fuzz.fresh().loadStateFromBinaryData(data, size);
    fuzz.processBlock();
    return 0;
}
