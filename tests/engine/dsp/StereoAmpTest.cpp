/*
 * Checks the drive, pan and volume stage of a filter slot against outputs worked out by hand. Each
 * test sets up a processor, prepares it, fills the slot's buffers in modMatrix.destinations and
 * then runs the amp directly on a buffer. The amp leaves results in two places, the audio buffer
 * and the atomic display values, and the tests read both. Parameters and modulation meet only
 * inside the amp, so an expected value comes from their sum.
 */
#include "FilterTestHelpers.h"
#include <gtest/gtest.h>

namespace kvn::test
{
namespace
{
// One run with constant input. Volumes are in dB, while volMod counts 70 dB per unit;
// expectedDisplayPan is the pan after modulation and clamping.
struct AmpCase
{
    const char* name;
    float drive, vol, pan;
    bool enabled;
    float driveMod, volMod, panMod;
    float left, right;                 // input
    float expectedLeft, expectedRight; // output
    float expectedDisplayPan;
};

// The saturated part at drive 0.5 and input 0.4: the input gain there is 7 * 0.5 = 3.5.
const float s35 = StereoAmp::saturate(3.5f * 0.4f);

class StereoAmpStage : public ::testing::TestWithParam<AmpCase>
{
};

TEST_P(StereoAmpStage, DrivesPansAndScales)
{
    const auto& c = GetParam();
    QuorvaneAudioProcessor proc;
    setParameter(proc, "fil1_drive", c.drive);
    setParameter(proc, "fil1_vol", c.vol);
    setParameter(proc, "fil1_pan", c.pan);
    setParameter(proc, "fil1_enabled", c.enabled ? 1.0f : 0.0f);
    proc.prepareToPlay(48000.0, 512);
    auto& dest = proc.modMatrix.destinations.filter1;
    fillModulation(dest.drive, c.driveMod, c.driveMod);
    fillModulation(dest.vol, c.volMod, c.volMod);
    // Only the left channel carries pan modulation, so the modulated pan case must get its full
    // shift from that channel alone.
    fillModulation(dest.pan, c.panMod, 0.0f);

    juce::AudioBuffer<float> buffer(2, 64);
    juce::FloatVectorOperations::fill(buffer.getWritePointer(0), c.left, 64);
    juce::FloatVectorOperations::fill(buffer.getWritePointer(1), c.right, 64);
    runInBlocks(proc.amps[0], buffer);

    // The relative part grows with the expected level; for outputs of opposite sign, such as 0.4
    // and -0.4, the sum cancels and the fixed 1.0e-5 remains.
    const float tolerance = 1.0e-5f + 1.0e-5f * std::abs(c.expectedLeft + c.expectedRight);
    EXPECT_NEAR(buffer.getSample(0, 63), c.expectedLeft, tolerance);
    EXPECT_NEAR(buffer.getSample(1, 63), c.expectedRight, tolerance);
    EXPECT_FLOAT_EQ(proc.amps[0].displayPan.load(), c.expectedDisplayPan);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StereoAmpStage,
    ::testing::Values(
        AmpCase { "DriveBelowThresholdIsUntouched", 0.005f, 0, 0, true, 0, 0, 0, 0.4f, -0.4f, 0.4f, -0.4f, 0 },
        AmpCase { "HalfDriveMixesHalfTheSaturation", 0.5f, 0, 0, true, 0, 0, 0, 0.4f, 0.4f, 0.2f + 0.5f * s35,
                  0.2f + 0.5f * s35, 0 },
        AmpCase { "DriveTwoFeedsSevenTimesTheInput", 0.5f, 0, 0, true, 1.5f, 0, 0, 0.1f, 0.1f,
                  StereoAmp::saturate(0.7f), StereoAmp::saturate(0.7f), 0 },
        AmpCase { "NegativeDriveModulationStopsAtZero", 0.5f, 0, 0, true, -3.0f, 0, 0, 0.4f, 0.4f, 0.4f, 0.4f, 0 },
        AmpCase { "SwitchedOffSkipsTheDriveOnly", 1.0f, 6, 0, false, 0, 0, 0, 0.4f, 0.4f, 0.4f * 1.9952623f,
                  0.4f * 1.9952623f, 0 },
        AmpCase { "PanRightMovesLeftIntoRight", 0, 0, 1, true, 0, 0, 0, 0.3f, 0.2f, 0.0f, 0.5f, 1 },
        AmpCase { "PanHalfLeft", 0, 0, -0.5f, true, 0, 0, 0, 0.3f, 0.2f, 0.4f, 0.1f, -0.5f },
        AmpCase { "PanModulationIsClamped", 0, 0, 0.6f, true, 0, 0, 0.3f, 0.3f, 0.2f, 0.0f, 0.5f, 1 },
        AmpCase { "VolumeAtMinusFiftyFiveIsSilent", 0, -55, 0, true, 0, 0, 0, 0.5f, 0.5f, 0, 0, 0 },
        AmpCase { "VolumeAtMinusFiftyFour", 0, -54, 0, true, 0, 0, 0, 1, 1, 0.0019952623f, 0.0019952623f, 0 },
        AmpCase { "VolumeModulationAddsSeventyDbPerUnit", 0, 0, 0, true, 0, 0.1f, 0, 0.5f, 0.5f,
                  0.5f * 2.2387211f, 0.5f * 2.2387211f, 0 },
        AmpCase { "ModulatedVolumeBelowMinusFiftyFiveIsSilent", 0, 0, 0, true, 0, -1, 0, 0.5f, 0.5f, 0, 0, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

// The second slot reads the fil2 parameters and its own destinations. On the right channel the
// drive shows 0.25 + 0.5 = 0.75 and the volume -6 + 0.1 * 70 = 1 dB; the left keeps the plain
// parameters.
TEST(StereoAmp, PublishesTheModulatedSettingsPerChannel)
{
    QuorvaneAudioProcessor proc;
    setParameter(proc, "fil2_drive", 0.25f);
    setParameter(proc, "fil2_vol", -6.0f);
    proc.prepareToPlay(48000.0, 512);
    auto& dest = proc.modMatrix.destinations.filter2;
    fillModulation(dest.drive, 0.0f, 0.5f);
    fillModulation(dest.vol, 0.0f, 0.1f);

    auto buffer = constantBuffer(32, 0.0f);
    runInBlocks(proc.amps[1], buffer);
    EXPECT_FLOAT_EQ(proc.amps[1].displayDrive[0].load(), 0.25f);
    EXPECT_FLOAT_EQ(proc.amps[1].displayDrive[1].load(), 0.75f);
    EXPECT_FLOAT_EQ(proc.amps[1].displayVol[0].load(), -6.0f);
    EXPECT_FLOAT_EQ(proc.amps[1].displayVol[1].load(), 1.0f);
}

// A modulation of -1 means -70 dB, which is silence. Samples 1 to 31 hold that value but must be
// ignored, so output 31 still equals the input.
TEST(StereoAmp, ModulationIsHeldForThirtyTwoSamples)
{
    QuorvaneAudioProcessor proc;
    proc.prepareToPlay(48000.0, 512);
    auto& vol = proc.modMatrix.destinations.filter1.vol;
    fillModulation(vol, 0.0f, 0.0f);
    for (int i = 1; i < 32; ++i)
        vol.setSample(0, i, -1.0f);
    // The first sample of the next step, where the new value must be picked up.
    vol.setSample(0, 32, -1.0f);

    auto buffer = constantBuffer(64, 1.0f);
    runInBlocks(proc.amps[0], buffer);
    EXPECT_EQ(buffer.getSample(0, 31), 1.0f);
    EXPECT_EQ(buffer.getSample(0, 32), 0.0f);
}

// Modulation sums far outside any useful range still give finite output.
TEST(StereoAmp, ExtremeModulationStaysFinite)
{
    QuorvaneAudioProcessor proc;
    setParameter(proc, "fil1_vol", 15.0f);
    proc.prepareToPlay(48000.0, 512);
    auto& dest = proc.modMatrix.destinations.filter1;
    fillModulation(dest.drive, 1.0e30f, 1.0e6f);
    // 50 units are 3500 dB, a linear gain far beyond the largest float, so the output stays finite
    // only if the level is limited before or during the conversion.
    fillModulation(dest.vol, 1.0e30f, 50.0f);
    fillModulation(dest.pan, -1.0e30f, 0.0f);

    juce::AudioBuffer<float> buffer(2, 512);
    for (int i = 0; i < 512; ++i)
        for (int c = 0; c < 2; ++c)
            buffer.setSample(c, i, 1000.0f * std::sin(0.1f * i));
    runInBlocks(proc.amps[0], buffer);
    EXPECT_TRUE(allFinite(buffer));
}
} // namespace
} // namespace kvn::test
