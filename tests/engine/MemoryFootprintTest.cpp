// What one more prepared instance costs in resident memory: a host project may hold dozens.

#include "engine/PluginProcessor.h"
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <unistd.h>
#include <vector>

namespace kvn
{
namespace
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool instrumented = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool instrumented = true;
#else
constexpr bool instrumented = false;
#endif
#else
constexpr bool instrumented = false;
#endif

constexpr int instances = 16;
constexpr double budgetBytes = 2.0 * 1024.0 * 1024.0;

double residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return (double) resident * (double) sysconf(_SC_PAGESIZE);
}

// Runs a few blocks, so that every buffer the audio thread touches is resident.
void prepareAndRun(QuorvaneAudioProcessor& processor)
{
    processor.prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> block(2, 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < 4; ++i)
    {
        block.clear();
        processor.processBlock(block, midi);
    }
}

TEST(MemoryFootprint, APreparedInstanceCostsUnderTwoMegabytes)
{
    if (instrumented)
        GTEST_SKIP() << "a sanitizer's shadow memory and guard zones are not the plug-in's";

    // The first instance also brings the code's and the library's one-time data in.
    QuorvaneAudioProcessor first;
    prepareAndRun(first);

    std::vector<std::unique_ptr<QuorvaneAudioProcessor>> more;
    const double before = residentBytes();
    for (int i = 0; i < instances; ++i)
    {
        more.push_back(std::make_unique<QuorvaneAudioProcessor>());
        prepareAndRun(*more.back());
    }
    const double perInstance = (residentBytes() - before) / instances;

    std::cout << "resident size per prepared instance (48 kHz, 512-sample blocks): " << perInstance / 1024.0
              << " KiB\n";
    EXPECT_LT(perInstance, budgetBytes);
}
} // namespace
} // namespace kvn
