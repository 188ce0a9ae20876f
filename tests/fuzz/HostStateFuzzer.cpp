#include "FuzzProcessor.h"

// Random bytes as the host state: whatever they hold, setStateInformation must neither crash nor
// hang, and the next block must stay finite.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto& fuzz = kvn::fuzz::FuzzProcessor::get();
    fuzz.fresh().setStateInformation(data, (int) size);
    fuzz.processBlock();
    return 0;
}
