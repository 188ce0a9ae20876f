/*
 * Drives one ladder of a whole processor directly, block by block, with constant input and
 * modulation, and checks the settings it publishes, its output and its stored state. Each test
 * builds its own rig, and those that process audio fill the modulation buffers first. Filter state
 * carries over from one run to the next, and several tests depend on that.
 */
#include "FilterTestHelpers.h"
#include <gtest/gtest.h>

namespace kvn::test
{
namespace
{
// The slot-1 ladder of a prepared processor, driven directly with its modulation buffers.
struct LadderRig
{
    explicit LadderRig(float frequency, float resonance = 0.0f, double sampleRate = 48000.0)
    {
        // Set before prepareToPlay so that the filter starts at these values: tests expect them
        // after the very first 32 samples, whereas a later change takes 480 samples to arrive.
        setParameter(proc, "fil1_freq", frequency);
        setParameter(proc, "fil1_res", resonance);
        proc.prepareToPlay(sampleRate, 512);
    }

    void modulate(float freq, float res)
    {
        fillModulation(proc.modMatrix.destinations.filter1.freq, freq, freq);
        fillModulation(proc.modMatrix.destinations.filter1.res, res, res);
    }

    void run(int numSamples, float value = 0.0f)
    {
        last = constantBuffer(numSamples, value);
        runInBlocks(ladder(), last);
    }

    StereoLadderFilter& ladder() { return proc.ladderFilters[0]; }

    QuorvaneAudioProcessor proc;
    juce::AudioBuffer<float> last;
};

struct ModulationCase
{
    float frequency, resonance, freqModulation, resModulation;
    float expectedCutoff, expectedDisplayRes;
};

class LadderModulation : public ::testing::TestWithParam<ModulationCase>
{
};

TEST_P(LadderModulation, PublishesTheModulatedSettings)
{
    const auto& c = GetParam();
    LadderRig rig(c.frequency, c.resonance);
    rig.modulate(c.freqModulation, c.resModulation);
    rig.run(32);
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_NEAR(rig.ladder().displayFreq[ch].load(), c.expectedCutoff, c.expectedCutoff * 1.0e-3f);
        EXPECT_NEAR(rig.ladder().displayRes[ch].load(), c.expectedDisplayRes, 1.0e-6f);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LadderModulation,
                         ::testing::Values(ModulationCase { 1000, 0, 0.09375f, 0, 2000, 0 },
                                           ModulationCase { 1000, 0, 1, 0, 20000, 0 },
                                           ModulationCase { 1000, 0, -1, 0, 20, 0 },
                                           ModulationCase { 1000, 0, 0.5f, 0, 20000, 0 },
                                           ModulationCase { 1000, 0.8f, 0, 0.5f, 1000, 1 },
                                           ModulationCase { 1000, 0.5f, 0, -0.75f, 1000, 0 }));

TEST(StereoLadderFilter, FrequencyChangeRampsOverTenMilliseconds)
{
    LadderRig rig(1000.0f);
    rig.modulate(0, 0);
    rig.run(32);
    setParameter(rig.proc, "fil1_freq", 2000.0f);

    for (int step = 1; step <= 15; ++step)
    {
        rig.run(32);
        // Ten milliseconds at 48000 Hz are 480 samples, or 15 blocks of 32. The display holds the
        // ramp's value at the end of a block: step 1 expects 1000 + 1000 * 32 / 480 = 1066.7, step
        // 15 expects 2000.
        const float expected = 1000.0f + 1000.0f * std::min(step * 32, 480) / 480.0f;
        EXPECT_NEAR(rig.ladder().displayFreq[0].load(), expected, 0.5f) << "step " << step;
    }
    EXPECT_NEAR(rig.ladder().displayFreq[0].load(), 2000.0f, 0.01f);
}

TEST(StereoLadderFilter, SwitchedOffPassesTheBlockWhileTheDisplayFollows)
{
    LadderRig rig(500.0f);
    rig.modulate(0.09375f, 0.25f);
    setParameter(rig.proc, "fil1_enabled", 0.0f);
    rig.run(64, 0.5f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(rig.last.getSample(c, i), 0.5f);
    EXPECT_NEAR(rig.ladder().displayFreq[0].load(), 1000.0f, 1.0f);
    EXPECT_FLOAT_EQ(rig.ladder().displayRes[1].load(), 0.25f);
}

TEST(StereoLadderFilter, TypeChangeKeepsTheStateAndTakesEffectAtTheNextStep)
{
    LadderRig rig(1000.0f);
    rig.modulate(0, 0);
    rig.run(4800, 1.0f);
    // A settled low-pass passes DC.
    EXPECT_NEAR(rig.last.getSample(0, 4799), 1.0f, 1.0e-4f);
    const double settled = rig.ladder().stages[3].state;

    setFilterType(rig.proc, 1, 90);
    EXPECT_EQ(rig.ladder().mode.load(), 90);
    EXPECT_EQ(rig.ladder().stages[3].state, settled);

    // The high-pass from the same state blocks DC.
    rig.run(32, 1.0f);
    // The very first sample is checked, so the new type must apply from the start of the next
    // block.
    EXPECT_NEAR(rig.last.getSample(0, 0), 0.0f, 1.0e-3f);
}

TEST(StereoLadderFilter, IgnoresTheOtherSlotsTypeAndReadsTypesByTruncation)
{
    LadderRig rig(1000.0f);
    setFilterType(rig.proc, 2, 30);
    EXPECT_EQ(rig.ladder().mode.load(), 10);
    rig.proc.filterTree.setProperty("fil1_type", 50.9, nullptr);
    EXPECT_EQ(rig.ladder().mode.load(), 50);
    // Too large for an int, where a plain C++ cast would be undefined; the expected mode is 0.
    rig.proc.filterTree.setProperty("fil1_type", 1.0e300, nullptr);
    EXPECT_EQ(rig.ladder().mode.load(), 0);
}

TEST(StereoLadderFilter, ResetSilencesARingingFilter)
{
    LadderRig rig(1000.0f, 0.95f);
    rig.modulate(0, 0);
    rig.run(1, 1.0f);
    rig.run(512);
    // Shows that there is a tail to silence; without it the exact zero after the reset would prove
    // nothing.
    EXPECT_GT(rig.last.getMagnitude(0, 0, 512), 1.0e-3f);
    rig.ladder().reset();
    rig.run(512);
    EXPECT_EQ(rig.last.getMagnitude(0, 0, 512), 0.0f);
}
} // namespace
} // namespace kvn::test
