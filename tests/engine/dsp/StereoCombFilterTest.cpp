/*
 * Checks the feedback comb filter: its delay, feedback gain and sign, frequency ramp, display
 * values, bypass and reset. The tests drive the slot-1 comb of a prepared processor directly,
 * mostly with an impulse whose echoes show when the delay line is read and what was written to it.
 * The line and its write position persist from one run to the next, and several tests depend on
 * that to change a setting while an echo is still under way. One test compares the comb with a
 * plain loop, sample for sample and without tolerance.
 */
#include "FilterTestHelpers.h"
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kvn::test
{
namespace
{
// The slot-1 comb of a prepared processor, driven directly with its modulation buffers.
struct CombRig
{
    // The parameters are set before prepareToPlay so that the comb starts at the wanted frequency;
    // a change made afterwards ramps over 40 ms and would shift the first echoes.
    CombRig(float frequency, float resonance, double sampleRate = 48000.0, int type = 220)
    {
        setParameter(proc, "fil1_freq", frequency);
        setParameter(proc, "fil1_res", resonance);
        setFilterType(proc, 1, type);
        proc.prepareToPlay(sampleRate, 512);
    }

    // An impulse of 1 followed by silence.
    juce::AudioBuffer<float> impulseResponse(int numSamples)
    {
        // The line is not cleared first, so a second call on the same rig still hears echoes of
        // the earlier one.
        auto buffer = constantBuffer(numSamples, 0.0f);
        buffer.setSample(0, 0, 1.0f);
        buffer.setSample(1, 0, 1.0f);
        runInBlocks(comb(), buffer);
        return buffer;
    }

    StereoCombFilter& comb() { return proc.combFilters[0]; }

    QuorvaneAudioProcessor proc;
};

struct DelayCase
{
    double sampleRate;
    float frequency;
    int expectedDelay;
    size_t expectedLength;
};

class CombDelay : public ::testing::TestWithParam<DelayCase>
{
};

// With resonance 0 nothing is fed back, so the impulse returns exactly once. The output is half
// the sum of the dry and delayed signal, which makes both the impulse and its echo 0.5.
TEST_P(CombDelay, EchoesOnePeriodBehind)
{
    const auto& c = GetParam();
    CombRig rig(c.frequency, 0.0f, c.sampleRate);
    EXPECT_EQ(rig.comb().delayLength, c.expectedLength);

    const auto out = rig.impulseResponse(c.expectedDelay + 8);
    // The frequency parameter holds the value only to float precision, hence the tolerance.
    EXPECT_FLOAT_EQ(out.getSample(0, 0), 0.5f);
    EXPECT_NEAR(out.getSample(1, c.expectedDelay), 0.5f, 1.0e-4f);
    for (int i = 1; i < c.expectedDelay + 8; ++i)
        if (i != c.expectedDelay)
            ASSERT_NEAR(out.getSample(0, i), 0.0f, 1.0e-4f) << i;
}

// A frequency whose period exceeds the line, or lies below one sample, stays within the line.
INSTANTIATE_TEST_SUITE_P(Rates, CombDelay,
                         ::testing::Values(DelayCase { 48000.0, 1000.0f, 48, 2424 },
                                           DelayCase { 48000.0, 20.0f, 2400, 2424 },
                                           DelayCase { 44100.0, 20.0f, 2205, 2227 },
                                           DelayCase { 1000.0, 20000.0f, 1, 50 },
                                           DelayCase { 8000.0, 20000.0f, 1, 404 }));

// The comb as a plain loop, one sample at a time, each reading the line before writing it.
std::vector<float> sampleBySampleComb(const std::vector<float>& input, size_t length, float delay, float feedback)
{
    std::vector<float> line(length, 0.0f), output;
    size_t write = 0;
    for (const float x : input)
    {
        const float position = static_cast<float>(write) - delay;
        const float below = std::floor(position);
        const float fraction = position - below;
        // A read position before the start wraps to the end: at write 0 with a delay of 0.2 below
        // a whole step, position -0.2 floors to -1 and lands on the last slot, with slot 0 as its
        // upper neighbour.
        const auto k = static_cast<size_t>(below < 0.0f ? below + static_cast<float>(length) : below);
        const size_t k1 = (k + 1) % length;
        const float y = line[k] + fraction * (line[k1] - line[k]);
        const float written = x + y * feedback;
        // Tiny values are stored as zero so that a decaying echo ends instead of lingering as
        // denormal numbers. The exact comparison needs the same threshold here as in the comb.
        line[write] = std::abs(written) < 1.0e-20f ? 0.0f : written;
        output.push_back((x + y) * 0.5f);
        write = (write + 1) % length;
    }
    return output;
}

// Delays from two to five samples (shorter than a group of four samples the comb runs at once, so
// that a group would read what it writes), around five, longer ones and the whole line; long
// enough to wrap round the line.
TEST(StereoCombFilter, MatchesTheSampleBySampleCombAtEveryDelay)
{
    // At 48000 Hz these give delays of 2.4, 3, 3.69, 4, 4.8, 5, 5.33, 6.76, 8, 33.3, 48 and 2400
    // samples, both whole and fractional.
    for (const float frequency : { 20000.0f, 16000.0f, 13000.0f, 12000.0f, 10000.0f, 9600.0f, 9000.0f, 7100.0f,
                                   6000.0f, 1440.0f, 1000.0f, 20.0f })
    {
        CombRig rig(frequency, 0.8f);
        auto& comb = rig.comb();
        // Read back from the parameter, which may hold a slightly different float than the one
        // requested; the exact comparison would fail on that difference.
        const float delay = juce::jlimit(1.0f, static_cast<float>(comb.delayLength),
                                         comb.sampleRate / comb.freqParam->load());
        const float feedback = StereoCombFilter::feedbackGain(comb.resParam->load());

        // More than twice the 2424 slots of the line, so the write position wraps at least twice.
        constexpr int numSamples = 6000;
        juce::Random random(static_cast<juce::int64>(frequency));
        std::vector<float> input;
        auto buffer = constantBuffer(numSamples, 0.0f);
        for (int i = 0; i < numSamples; ++i)
        {
            input.push_back(random.nextFloat() - 0.5f);
            buffer.setSample(0, i, input.back());
        }
        runInBlocks(comb, buffer);

        const auto expected = sampleBySampleComb(input, comb.delayLength, delay, feedback);
        // Equality is exact, so even a reordering of the comb's float operations that changes the
        // rounding fails here.
        for (int i = 0; i < numSamples; ++i)
            ASSERT_EQ(buffer.getSample(0, i), expected[static_cast<size_t>(i)]) << "delay " << delay << ", sample " << i;
    }
}

// The expected gains follow 1 - (r - 1)^2, cut off at -1: 0.5 gives 1 - 0.25 = 0.75, and 2 gives
// 0. Past 1 + sqrt(2) the curve would drop below -1 and let the loop grow.
TEST(StereoCombFilter, FeedbackFollowsTheResonanceWithinMinusOneToOne)
{
    struct Case
    {
        float resonance, gain;
    };
    for (const auto& c : { Case { 0.0f, 0.0f }, Case { 0.5f, 0.75f }, Case { 1.0f, 1.0f }, Case { 2.0f, 0.0f },
                           Case { 1.0f + std::sqrt(2.0f) + 0.5f, -1.0f }, Case { -2.0f, -1.0f }, Case { -1.0e30f, -1.0f } })
        EXPECT_FLOAT_EQ(StereoCombFilter::feedbackGain(c.resonance), c.gain) << c.resonance;
}

// Type 230 inverts only what is fed back. The first echo is the stored input and stays positive,
// the second has passed the feedback once and is negative, the third twice and is positive again.
TEST(StereoCombFilter, NegativeTypeInvertsTheFedBackSignal)
{
    for (int type : { 220, 230 })
    {
        CombRig rig(1000.0f, 1.0f, 48000.0, type);
        const auto out = rig.impulseResponse(200);
        const float sign = type == 230 ? -1.0f : 1.0f;
        EXPECT_NEAR(out.getSample(0, 48), 0.5f, 1.0e-4f);
        EXPECT_NEAR(out.getSample(0, 96), 0.5f * sign, 1.0e-4f);
        EXPECT_NEAR(out.getSample(0, 144), 0.5f, 1.0e-4f);
    }
}

TEST(StereoCombFilter, SignChangeTakesEffectWithoutClearingTheLine)
{
    CombRig rig(1000.0f, 1.0f);
    auto first = rig.impulseResponse(60);
    EXPECT_EQ(rig.comb().feedbackSign.load(), 1);
    // The sign must change with the type itself, before another block is processed.
    setFilterType(rig.proc, 1, 230);
    EXPECT_EQ(rig.comb().feedbackSign.load(), -1);

    // The echo written before the switch still comes back, now fed back inverted.
    auto rest = constantBuffer(100, 0.0f);
    runInBlocks(rig.comb(), rest);
    // The second run starts at sample 60, so the echoes due at 96 and 144 appear at 36 and 84. The
    // one at 96 was written with the old sign; the one at 144 was written after the switch.
    EXPECT_NEAR(rest.getSample(0, 96 - 60), 0.5f, 1.0e-4f);
    EXPECT_NEAR(rest.getSample(0, 144 - 60), -0.5f, 1.0e-4f);

    // A type other than the two comb types puts the sign back to positive.
    setFilterType(rig.proc, 1, 10);
    EXPECT_EQ(rig.comb().feedbackSign.load(), 1);
}

// 40 ms at 48000 Hz are 1920 samples. The frequency must be just short of its target after 1918
// one-sample blocks and reach it on the next.
TEST(StereoCombFilter, FrequencyChangeRampsOverFortyMilliseconds)
{
    CombRig rig(100.0f, 0.0f);
    fillModulation(rig.proc.modMatrix.destinations.filter1.freq, 0.0f, 0.0f);
    setParameter(rig.proc, "fil1_freq", 200.0f);

    // Blocks of one sample make every sample a control step, so the display shows the ramp.
    auto buffer = constantBuffer(1918, 0.0f);
    runInBlocks(rig.comb(), buffer, 1);
    EXPECT_LT(rig.comb().displayFreq[0].load(), 200.0f);
    EXPECT_GT(rig.comb().displayFreq[0].load(), 199.9f);
    buffer = constantBuffer(1, 0.0f);
    runInBlocks(rig.comb(), buffer, 1);
    EXPECT_FLOAT_EQ(rig.comb().displayFreq[0].load(), 200.0f);
}

// The display shows 0.5 + 2.5 = 3 although the feedback gain is limited. A frequency modulation of
// 0.09375 raises 1000 Hz by one octave to 2000 Hz.
TEST(StereoCombFilter, DisplaysTheUnclampedResonanceSum)
{
    CombRig rig(1000.0f, 0.5f);
    fillModulation(rig.proc.modMatrix.destinations.filter1.res, 0.0f, 2.5f);
    fillModulation(rig.proc.modMatrix.destinations.filter1.freq, 0.09375f, 0.0f);
    rig.impulseResponse(32);
    EXPECT_FLOAT_EQ(rig.comb().displayRes[0].load(), 0.5f);
    EXPECT_FLOAT_EQ(rig.comb().displayRes[1].load(), 3.0f);
    EXPECT_NEAR(rig.comb().displayFreq[0].load(), 2000.0f, 1.0f);
    EXPECT_FLOAT_EQ(rig.comb().displayFreq[1].load(), 1000.0f);
}

// While off, neither the line nor its write position may move. The impulse is 10 samples old at
// the switch, so its echo is due 48 - 10 = 38 samples after switching on again, whatever passed in
// between.
TEST(StereoCombFilter, SwitchedOffPassesTheBlockAndKeepsTheLine)
{
    CombRig rig(1000.0f, 1.0f);
    rig.impulseResponse(10);
    setParameter(rig.proc, "fil1_enabled", 0.0f);
    auto buffer = constantBuffer(100, 0.25f);
    runInBlocks(rig.comb(), buffer);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(buffer.getSample(0, i), 0.25f);

    setParameter(rig.proc, "fil1_enabled", 1.0f);
    const auto out = rig.impulseResponse(48);
    EXPECT_NEAR(out.getSample(0, 38), 0.5f, 1.0e-4f);
}

// Without the reset, the impulse would come back at sample 38 of the silent run. That run is as
// long as the line and must be exactly zero.
TEST(StereoCombFilter, ResetEmptiesTheLine)
{
    CombRig rig(1000.0f, 1.0f);
    rig.impulseResponse(10);
    rig.comb().reset();
    EXPECT_EQ(rig.comb().writeIndex, 0);
    auto buffer = constantBuffer(2424, 0.0f);
    runInBlocks(rig.comb(), buffer);
    EXPECT_EQ(buffer.getMagnitude(0, 2424), 0.0f);
}
} // namespace
} // namespace kvn::test
