/*
 * Times how long the processor takes to save its whole state into a memory block and to load it
 * back. Both benchmarks first give the processor a large document through fillState, outside the
 * timed loop, so only the save or the load is measured. Each also reports the size of the state in
 * bytes.
 */
#include "engine/PluginProcessor.h"
#include <benchmark/benchmark.h>

namespace
{
using json = nlohmann::json;

// A full document: every parameter and setting away from its default, four curves of 33 points
// and a dozen routings, as a worked-on preset holds.
void fillState(kvn::QuorvaneAudioProcessor& processor)
{
    auto document = json::object();
    processor.apvtsToJson(document);
    // Squeezes 0 to 1 into 0.25 to 0.75: 0 becomes 0.25 and 1 becomes 0.75.
    for (auto& [id, value] : document["audio_params"].items())
        value = value.get<double>() * 0.5 + 0.25;
    document["non_audio"]["misc"]["mseg2_run"] = 20.0;
    document["non_audio"]["string"]["preset_comment"] = std::string(200, 'c');
    for (int k = 0; k < 4; ++k)
    {
        auto& curve = document["mseg_data"][(size_t) k];
        curve["points"] = json::array();
        curve["curves"] = json::array();
        for (int i = 0; i <= 32; ++i)
        {
            // The remainder is taken in integers before the division, so y jumps between 0.0 and
            // 1.0 in steps of 0.1.
            curve["points"].push_back({ { "x", i / 32.0 }, { "y", (i * 7 % 11) / 10.0 } });
            curve["curves"].push_back({ { "curve", (i % 5 - 2) * 0.1 } });
        }
        curve["phase_left"] = 0.1 * k;
        curve["phase_right"] = 0.2 * k;
    }
    const int sources[] = { 100, 200, 300, 400 };
    const int destinations[] = { 2100, 2300, 2900 };
    document["modulation"] = json::array();
    // Each source is paired with each destination: 4 x 3 = 12 routings.
    for (const auto src : sources)
        for (const auto dst : destinations)
            document["modulation"].push_back({ { "amount", 0.25 }, { "dst", dst }, { "src", src } });
    processor.jsonToApvts(document);
}

void getStateInformation(benchmark::State& state)
{
    kvn::QuorvaneAudioProcessor processor;
    fillState(processor);
    juce::MemoryBlock block;
    for (auto _ : state)
    {
        // The same block is reused for each save, so the size reported below is that of the last
        // one.
        processor.getStateInformation(block);
        benchmark::DoNotOptimize(block.getData());
    }
    state.counters["bytes"] = (double) block.getSize();
}
BENCHMARK(getStateInformation)->Unit(benchmark::kMicrosecond);

void setStateInformation(benchmark::State& state)
{
    kvn::QuorvaneAudioProcessor processor;
    fillState(processor);
    juce::MemoryBlock block;
    // Saved once; each iteration then loads these same bytes into the same processor.
    processor.getStateInformation(block);
    for (auto _ : state)
        processor.setStateInformation(block.getData(), (int) block.getSize());
    state.counters["bytes"] = (double) block.getSize();
}
BENCHMARK(setStateInformation)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    // The processor's parameter store and posted work expect a message manager on this thread.
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
