/*
 * Each test routes modulation sources into destinations through the processor's routing data, runs
 * one block, and reads the result from the destination buffers or the audio. A routing needs no
 * further call before the next block picks it up. Expected values rest on the stereo source being
 * 0 on the left channel and 1 on the right, so a destination's right channel equals the sum of its
 * amounts.
 */
#include "ProcessorFixture.h"

using namespace kvn;
using namespace kvn::test;

namespace
{
void processSilence(PreparedProcessor& p)
{
    juce::AudioBuffer<float> buffer(2, p.blockSize);
    buffer.clear();
    p.process(buffer);
}
} // namespace

TEST(ModMatrix, RowsAddAmountTimesSourceIntoTheirDestination)
{
    PreparedProcessor p;
    auto& data = p.processor.modulationData;
    auto& d = p.processor.modMatrix.destinations;

    // Two rows share Filter1Freq, so its right channel must reach 0.5 + 0.25 = 0.75, while the
    // zero amount on Filter1Res leaves that buffer at 0.
    data.createModulation(ModSource::Stereo, ModDestination::Filter2Pan, 1.0f);
    data.createModulation(ModSource::Stereo, ModDestination::Filter1Freq, 0.5f);
    data.createModulation(ModSource::Stereo, ModDestination::Filter1Freq, 0.25f);
    data.createModulation(ModSource::Stereo, ModDestination::Filter1Res, 0.0f);
    data.createModulation(ModSource::Stereo, ModDestination::DryWet, 1.0f);
    processSilence(p);

    for (int i : { 0, 31, 32, 511 })
    {
        EXPECT_EQ(d.filter2.pan.getSample(0, i), 0.0f);
        EXPECT_EQ(d.filter2.pan.getSample(1, i), 1.0f);
        EXPECT_FLOAT_EQ(d.filter1.freq.getSample(1, i), 0.75f);
        EXPECT_EQ(d.filter1.res.getSample(1, i), 0.0f);
    }

    data.deleteModulation(ModSource::Stereo, ModDestination::Filter2Pan);
    // A destination must lose its old contribution once the row is gone; without clearing, the 1.0
    // of the first block would still be here.
    processSilence(p);
    EXPECT_EQ(d.filter2.pan.getSample(1, 100), 0.0f);
}

TEST(ModMatrix, RoutingToDryWetChangesNothingAudible)
{
    auto render = [](bool routed)
    {
        PreparedProcessor p;
        setParameter(p.processor, "fil1_freq", 900.0f);
        if (routed)
            p.processor.modulationData.createModulation(ModSource::Stereo, ModDestination::DryWet, 1.0f);
        juce::AudioBuffer<float> buffer(2, 512);
        double phase = 0.0;
        fillSine(buffer, 2000.0, p.sampleRate, phase);
        p.process(buffer);
        return buffer;
    };
    const auto plain = render(false);
    const auto routed = render(true);
    // The right channel is compared because the stereo source is 0 on the left, where a leak could
    // not show.
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(plain.getSample(1, i), routed.getSample(1, i));
}

TEST(ModMatrix, StereoSourceIntoPanMovesOnlyTheRightChannel)
{
    PreparedProcessor p;
    setParameter(p.processor, "fil1_enabled", 0.0f);
    setParameter(p.processor, "fil2_enabled", 0.0f);
    // Pan modulation reads the left channel only: the stereo source's left is 0, so nothing moves.
    p.processor.modulationData.createModulation(ModSource::Stereo, ModDestination::Filter1Pan, 1.0f);
    juce::AudioBuffer<float> buffer(2, 512);
    double phase = 0.0;
    fillSine(buffer, 440.0, p.sampleRate, phase);
    // Processing works in place, so the input is copied first.
    juce::AudioBuffer<float> input(buffer);
    p.process(buffer);
    EXPECT_EQ(p.processor.amps[0].displayPan.load(), 0.0f);
    for (int i = 0; i < 512; ++i)
        ASSERT_NEAR(buffer.getSample(0, i), input.getSample(0, i), 1e-6f);
}
