#include "FuzzProcessor.h"

// Random bytes as the host state: whatever they hold, setStateInformation must neither crash nor
// hang, and a later block must stay finite.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvn::fuzz::initialiseJuce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvn::fuzz::FuzzProcessor fuzz;
    fuzz.processor.setStateInformation(data, (int) size);
    fuzz.processBlock();
    return 0;
}
