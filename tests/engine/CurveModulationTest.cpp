#include "ProcessorFixture.h"
#include <cmath>
#include <vector>

using namespace kvn;
using namespace kvn::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int step = 32;
constexpr float baseCutoff = 1000.0f;
constexpr float freqAmount = 0.1f;

// The real processor in host blocks of one control step, so that the published cutoff after each
// block is the cutoff of that block's step.
struct CurveRig
{
    CurveRig() : p(rate, step), buffer(2, step)
    {
        setParameter(proc, "fil1_freq", baseCutoff);
        // Preparing again starts the cutoff at its setting instead of gliding there.
        proc.prepareToPlay(rate, step);
        proc.modulationData.createModulation(ModSource::MSEG1, ModDestination::Filter1Freq, freqAmount);
    }

    // The curve value the published cutoff of slot 1 implies: the matrix adds amount × curve and
    // the ladder moves the cutoff by 128 semitones per unit of modulation.
    float impliedCurveValue() const
    {
        const double cutoff = proc.ladderFilters[0].displayFreq[0].load();
        return (float) (12.0 * std::log2(cutoff / baseCutoff) / (128.0 * freqAmount));
    }

    void processAt(double seconds, bool playing, const juce::MidiBuffer& midi = {})
    {
        p.playHead.set(120.0, seconds, playing, rate);
        buffer.clear();
        juce::MidiBuffer events(midi);
        proc.processBlock(buffer, events);
    }

    PreparedProcessor p;
    QuorvaneAudioProcessor& proc = p.processor;
    juce::AudioBuffer<float> buffer;
};

// Blocks at which the cutoff falls back, i.e. where the rising default curve starts a new cycle.
std::vector<int> fallingBlocks(const std::vector<float>& values)
{
    std::vector<int> blocks;
    for (size_t i = 1; i < values.size(); ++i)
        if (values[i] < values[i - 1] - 0.05f && (blocks.empty() || (int) i - blocks.back() > 20))
            blocks.push_back((int) i);
    return blocks;
}

double rms(const juce::AudioBuffer<float>& buffer, int channel)
{
    double sum = 0.0;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        sum += buffer.getSample(channel, i) * buffer.getSample(channel, i);
    return std::sqrt(sum / buffer.getNumSamples());
}
} // namespace

TEST(CurveModulation, SyncToTrackMovesTheCutoffAtTwoHertzLockedToTheHost)
{
    CurveRig rig;
    setParameter(rig.proc, "mseg1_beat", 11.0f);

    struct Segment
    {
        double start;
        bool playing;
        int blocks;
    };
    // Play, stop, locate while stopped, play again from there.
    const Segment segments[] = { { 0.0, true, 3300 }, { 2.2, false, 300 }, { 3.15, false, 300 }, { 3.15, true, 3000 } };
    std::vector<float> playedValues;
    for (const auto& segment : segments)
    {
        for (int block = 0; block < segment.blocks; ++block)
        {
            const double seconds = segment.start + (segment.playing ? block * step / rate : 0.0);
            rig.processAt(seconds, segment.playing);
            const float expected = (float) (std::fmod(seconds, 0.5) * 2.0);
            const float value = rig.impliedCurveValue();
            // The output slews by at most 0.133 per step, so a fall takes up to 8 steps to follow.
            if (block > 10 && expected > 0.1f)
                ASSERT_NEAR(value, expected, 0.01f) << "at " << seconds << " s";
            if (segment.playing && segment.start == 0.0)
                playedValues.push_back(value);
        }
    }

    // Each new cycle starts exactly at the host's multiples of half a second: 2 Hz.
    const auto falls = fallingBlocks(playedValues);
    ASSERT_EQ(falls.size(), 4u);
    for (size_t i = 0; i < falls.size(); ++i)
        EXPECT_EQ(falls[i], 750 * (int) (i + 1));

    EXPECT_NEAR(rig.proc.msegs[0].currentSpeed[0].load(), 2.0f, 1e-6f);
}

TEST(CurveModulation, KeyGateOpensTheFilterWhileANoteIsHeld)
{
    PreparedProcessor p(rate, 512);
    auto& proc = p.processor;
    setParameter(proc, "fil1_freq", 300.0f);
    proc.modulationData.createModulation(ModSource::MSEG1, ModDestination::Filter1Freq, 0.5f);
    proc.miscTree.setProperty("mseg1_run", 50, nullptr);
    {
        const juce::SpinLock::ScopedLockType lock(proc.msegData[0].lock);
        proc.msegData[0].points = { { 0.0f, 1.0f }, { 1.0f, 1.0f } };
    }

    juce::AudioBuffer<float> buffer(2, 512);
    double tonePhase = 0.0;
    std::vector<double> levels;
    for (int block = 0; block < 60; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 10)
            midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.9f), 100);
        if (block == 30)
            midi.addEvent(juce::MidiMessage::noteOff(1, 60), 200);
        if (block == 40)
            midi.addEvent(juce::MidiMessage::noteOn(3, 48, 0.9f), 0);
        if (block == 50)
            midi.addEvent(juce::MidiMessage::allNotesOff(7), 0);
        fillSine(buffer, 4000.0, rate, tonePhase);
        proc.processBlock(buffer, midi);
        p.advanceTransport(512);
        levels.push_back(rms(buffer, 0));
    }

    const double input = 0.5 / std::sqrt(2.0);
    for (int block : { 5, 9, 35, 39, 55, 59 })
        EXPECT_LT(levels[(size_t) block], input * 0.01) << "closed at block " << block;
    for (int block : { 12, 20, 29, 42, 49 })
        EXPECT_GT(levels[(size_t) block], input * 0.7) << "open at block " << block;
    EXPECT_TRUE(allFinite(buffer));
}

TEST(CurveModulation, HertzModeRunsAtTheModulatedRate)
{
    CurveRig rig;
    auto& proc = rig.proc;
    proc.miscTree.setProperty("mseg1_timemode", 10, nullptr);
    proc.miscTree.setProperty("mseg1_run", 20, nullptr);
    setParameter(proc, "mseg1_rate", 1.0f);
    // Curve 2 holds 1, so a third of it as rate modulation runs curve 1 at 10^(3 · 1/3) = 10 times
    // its rate.
    proc.miscTree.setProperty("mseg2_run", 20, nullptr);
    proc.msegData[1].points = { { 0.0f, 1.0f }, { 1.0f, 1.0f } };
    proc.modulationData.createModulation(ModSource::MSEG2, ModDestination::MSEG1Rate, 1.0f / 3.0f);

    std::vector<float> values;
    for (int block = 0; block < 3000; ++block)
    {
        rig.processAt(block * step / rate, true);
        values.push_back(rig.impliedCurveValue());
    }
    const auto falls = fallingBlocks(values);
    ASSERT_GE(falls.size(), 19u);
    for (size_t i = 1; i < falls.size(); ++i)
        EXPECT_NEAR(falls[i] - falls[i - 1], 150, 1) << "a cycle every 0.1 s";
    EXPECT_NEAR(falls.back() - falls.front(), 150 * ((int) falls.size() - 1), 1);
    EXPECT_NEAR(proc.msegs[0].modulatedRate[0].load(), 10.0f, 1e-3f);
    EXPECT_NEAR(proc.msegs[0].currentSpeed[1].load(), 10.0f, 1e-3f);

    // Editing the routing takes effect from the next block: a rate modulation of 2/3 gives 100 Hz.
    proc.modulationData.createOrEditModulation(ModSource::MSEG2, ModDestination::MSEG1Rate, 2.0f / 3.0f);
    rig.processAt(0.0, true);
    rig.processAt(0.0, true);
    EXPECT_NEAR(proc.msegs[0].currentSpeed[0].load(), 100.0f, 0.05f);

    // Deleting the routing to the cutoff stops curve 1 and leaves the cutoff at its setting.
    proc.modulationData.deleteModulation(ModSource::MSEG1, ModDestination::Filter1Freq);
    rig.processAt(0.0, true);
    EXPECT_FALSE(proc.msegs[0].isRunning.load());
    EXPECT_EQ(proc.ladderFilters[0].displayFreq[0].load(), proc.apvts.getRawParameterValue("fil1_freq")->load());
}
