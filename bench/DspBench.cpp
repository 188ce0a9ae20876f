// The processor's cost per stereo frame at 48 kHz, for each fixed patch and block size, next to
// JUCE's own ladder (stereo, low-pass 24) at the same block size in the same run. After the runs
// a table gives each patch's time as a multiple of the ladder's (medians when repeated).

#include "engine/dsp/DspPatches.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
// The ratio table has one column per size, in this order. Its last column compares 32 with 512 by
// value, so both must stay in the list for that column to be filled.
constexpr int blockSizes[] = { 32, 64, 512 };
// Long enough that the input does not repeat within a curve's cycle of blocks.
constexpr int inputFrames = 1 << 16;

// Pink-ish noise at about -18 dBFS RMS, different on the two channels.
juce::AudioBuffer<float> makeInput()
{
    juce::AudioBuffer<float> input(2, inputFrames);
    // The fixed seed gives the same noise in every run. One generator serves both channels in
    // turn, which is what makes them differ.
    juce::Random random(7);
    for (int channel = 0; channel < 2; ++channel)
    {
        float lowPassed = 0.0f;
        auto* samples = input.getWritePointer(channel);
        for (int i = 0; i < inputFrames; ++i)
        {
            const float white = random.nextFloat() * 2.0f - 1.0f;
            // A one-pole low-pass: each sample moves 5% of the way towards the white noise. Mixing
            // it back in below lifts the low end.
            lowPassed += 0.05f * (white - lowPassed);
            samples[i] = 0.12f * white + 0.6f * lowPassed;
        }
    }
    return input;
}

const juce::AudioBuffer<float>& input()
{
    // Built on first use and then shared, so each benchmark reads the same samples.
    static const auto buffer = makeInput();
    return buffer;
}

// Copies the next block of the input into `block`, as a host hands over fresh audio.
class InputFeed
{
public:
    void next(juce::AudioBuffer<float>& block)
    {
        const int n = block.getNumSamples();
        // A block that would cross the end starts again at 0, so the copy stays inside the input.
        // At 512 frames, 65536 / 512 = 128 blocks fit exactly before the wrap.
        if (position + n > inputFrames)
            position = 0;
        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom(channel, 0, input(), channel, position, n);
        position += n;
    }

private:
    int position = 0;
};

void setFramesCounter(benchmark::State& state, int blockSize)
{
    // Counts frames, not blocks, as items: 1000 iterations at block size 64 report 64000, which
    // makes the rates of different block sizes comparable.
    state.SetItemsProcessed((int64_t) state.iterations() * blockSize);
}

void processorBench(benchmark::State& state, kvn::patches::DspPatch patch, int blockSize)
{
    auto processor = std::make_unique<kvn::QuorvaneAudioProcessor>();
    // The patch is in place before prepareToPlay, and both stay outside the timed loop.
    kvn::patches::applyPatch(*processor, patch);
    processor->prepareToPlay(sampleRate, blockSize);

    juce::AudioBuffer<float> block(2, blockSize);
    juce::MidiBuffer midi;
    InputFeed feed;
    for (auto _ : state)
    {
        // processBlock writes its output over its input, so without a fresh copy the patch would
        // process its own output. The ladder's loop makes the same copy, so both sides of the
        // ratio carry its cost.
        feed.next(block);
        processor->processBlock(block, midi);
        benchmark::DoNotOptimize(block.getReadPointer(0));
    }
    setFramesCounter(state, blockSize);
}

void juceLadderBench(benchmark::State& state, int blockSize)
{
    juce::dsp::LadderFilter<float> ladder;
    ladder.prepare({ sampleRate, (juce::uint32) blockSize, 2 });
    ladder.setMode(juce::dsp::LadderFilterMode::LPF24);
    ladder.setCutoffFrequencyHz(1000.0f);
    ladder.setResonance(0.3f);

    juce::AudioBuffer<float> block(2, blockSize);
    InputFeed feed;
    for (auto _ : state)
    {
        feed.next(block);
        // The audio block only refers to the buffer's samples, and the replacing context makes the
        // ladder write its result back over them.
        juce::dsp::AudioBlock<float> audio(block);
        ladder.process(juce::dsp::ProcessContextReplacing<float>(audio));
        benchmark::DoNotOptimize(block.getReadPointer(0));
    }
    setFramesCounter(state, blockSize);
}

std::string ladderName(int blockSize)
{
    // The name is also the key the ratio table looks up, and blockOf reads the number after the
    // last slash, so the size must stay at the end.
    return "JuceLadder/" + std::to_string(blockSize);
}

std::string patchBenchName(kvn::patches::DspPatch patch, int blockSize)
{
    return std::string("Quorvane/") + kvn::patches::patchName(patch) + "/" + std::to_string(blockSize);
}

// Prints as the console reporter does, and keeps each benchmark's CPU time per frame (its median
// when repeated) for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
        {
            // With repetitions the library also reports aggregates such as mean and deviation; of
            // these only the median is kept.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && ! median)
                continue;
            const auto& name = run.run_name.function_name;
            // Once a median is stored, a single run must not overwrite it. Without repetitions no
            // median comes and the plain run stays.
            if (! median && fromMedian.count(name) != 0)
                continue;
            // The time is per iteration, which is one block. 6.4 microseconds at block size 64
            // become 6400 / 64 = 100 ns per frame.
            nanosecondsPerFrame[name] = run.GetAdjustedCPUTime() * toNanoseconds(run.time_unit) / blockOf(name);
            if (median)
                fromMedian.insert(name);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        auto& out = GetOutputStream();
        out << "\nCPU time per stereo frame, as a multiple of JUCE's ladder at the same block size\n";
        out << "patch                     ";
        for (const int blockSize : blockSizes)
            out << "   block " << blockSize;
        out << "   32 vs 512\n";
        for (const auto patch : kvn::patches::allPatches)
        {
            out << juce::String(kvn::patches::patchName(patch)).paddedRight(' ', 26);
            double time32 = 0.0, time512 = 0.0;
            for (const int blockSize : blockSizes)
            {
                const auto own = nanosecondsPerFrame.find(patchBenchName(patch, blockSize));
                const auto ladder = nanosecondsPerFrame.find(ladderName(blockSize));
                // A benchmark filter can leave out either side; a dash then stands in for the
                // ratio.
                if (own == nanosecondsPerFrame.end() || ladder == nanosecondsPerFrame.end())
                {
                    out << "         -";
                    continue;
                }
                const double ratio = own->second / ladder->second;
                out << juce::String(ratio, 2).paddedLeft(' ', 10);
                if (blockSize == 32)
                    time32 = own->second;
                if (blockSize == 512)
                    time512 = own->second;
            }
            // Shows how much more a frame costs in small blocks: 12 ns at 32 against 10 ns at 512
            // prints 20.0%. If either time was not set above, the column stays empty.
            if (time32 > 0.0 && time512 > 0.0)
                out << juce::String((time32 / time512 - 1.0) * 100.0, 1).paddedLeft(' ', 11) << "%";
            out << "\n";
        }
        out << "ns per frame:";
        for (const int blockSize : blockSizes)
            if (const auto ladder = nanosecondsPerFrame.find(ladderName(blockSize)); ladder != nanosecondsPerFrame.end())
                out << " JUCE ladder at " << blockSize << ": " << juce::String(ladder->second, 2) << ";";
        out << "\n";
    }

private:
    static double toNanoseconds(benchmark::TimeUnit unit)
    {
        switch (unit)
        {
            case benchmark::kNanosecond: return 1.0;
            case benchmark::kMicrosecond: return 1.0e3;
            case benchmark::kMillisecond: return 1.0e6;
            case benchmark::kSecond: return 1.0e9;
        }
        return 1.0;
    }

    static double blockOf(const std::string& name)
    {
        // "JuceLadder/512" gives 512. std::stod throws when no number follows the slash.
        return std::stod(name.substr(name.find_last_of('/') + 1));
    }

    std::map<std::string, double> nanosecondsPerFrame;
    // Names whose stored time is a median.
    std::set<std::string> fromMedian;
};
} // namespace

int main(int argc, char** argv)
{
    // The processor's parameter store and posted work expect a message manager on this thread.
    juce::ScopedJuceInitialiser_GUI juce;

    for (const int blockSize : blockSizes)
    {
        // The lambdas run later, inside RunSpecifiedBenchmarks, so they capture the loop variables
        // by value.
        benchmark::RegisterBenchmark(ladderName(blockSize).c_str(),
                                     [blockSize](benchmark::State& state) { juceLadderBench(state, blockSize); });
        for (const auto patch : kvn::patches::allPatches)
            benchmark::RegisterBenchmark(patchBenchName(patch, blockSize).c_str(),
                                         [patch, blockSize](benchmark::State& state)
                                         { processorBench(state, patch, blockSize); });
    }

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
