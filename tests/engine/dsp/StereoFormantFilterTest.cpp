/*
 * Checks the vowel filter and the biquad sections it is built from. The filter tests move the
 * formant position by parameter or modulation, run a short block so that the peak coefficients are
 * updated, and then read the peaks' settings and state directly. Position times 4 selects a place
 * among the vowel rows, blending between neighbours, separately for each channel. The section
 * tests work without a processor: they set the fields, call setSamplerate to compute the
 * coefficients, and measure the gain or the decay.
 */
#include "FilterTestHelpers.h"
#include <gtest/gtest.h>

namespace kvn::test
{
namespace
{
// The parameter and its modulation, the sum to be displayed, and a sample of the resulting peak
// settings. The display keeps the sum unclamped, while the peaks stop at the first or last vowel
// row.
struct VowelBlendCase
{
    float position;
    float modulation;
    float expectedDisplay;
    float formant1Hz, formant1Db, formant2Hz, formant3Db;
};

class FormantBlend : public ::testing::TestWithParam<VowelBlendCase>
{
};

TEST_P(FormantBlend, MovesBetweenVowelRows)
{
    const auto& c = GetParam();
    QuorvaneAudioProcessor proc;
    setParameter(proc, "fil1_formant", c.position);
    proc.prepareToPlay(48000.0, 512);
    fillModulation(proc.modMatrix.destinations.filter1.formant, c.modulation, c.modulation);

    auto& formant = proc.formantFilters[0];
    // Silence is enough, since the test reads coefficients and not audio; 32 samples make the
    // filter update them.
    auto buffer = constantBuffer(32, 0.0f);
    runInBlocks(formant, buffer);

    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_FLOAT_EQ(formant.displayFormant[ch].load(), c.expectedDisplay);
        EXPECT_NEAR(formant.peaks[0][ch][0].frequency, c.formant1Hz, 0.01f);
        // The second stage of each formant runs the first stage's coefficients.
        EXPECT_EQ(formant.peaks[0][ch][1].b0, formant.peaks[0][ch][0].b0);
        EXPECT_EQ(formant.peaks[2][ch][1].a2, formant.peaks[2][ch][0].a2);
        EXPECT_NEAR(formant.peaks[0][ch][0].gainDb, c.formant1Db, 1.0e-4f);
        EXPECT_NEAR(formant.peaks[1][ch][0].frequency, c.formant2Hz, 0.01f);
        EXPECT_NEAR(formant.peaks[2][ch][0].gainDb, c.formant3Db, 1.0e-4f);
    }
}

// Position 0.125 lies at 0.125 * 4 = 0.5, halfway from row 0 to row 1, and 0.75 is exactly row 3.
// The last two cases leave the range: 0.8 + 0.5 displays 1.3 but uses the row of position 1, and
// 0.2 - 0.7 displays -0.5 but uses that of 0.
INSTANTIATE_TEST_SUITE_P(
    Positions, FormantBlend,
    ::testing::Values(VowelBlendCase { 0.0f, 0.0f, 0.0f, 1000.0f, 23.4f, 1364.0f, 4.6f },
                      VowelBlendCase { 0.125f, 0.0f, 0.125f, 660.0f, 23.4f, 2306.0f, 5.15f },
                      VowelBlendCase { 0.75f, 0.0f, 0.75f, 500.0f, 25.1f, 2300.0f, 6.2f },
                      VowelBlendCase { 1.0f, 0.0f, 1.0f, 326.0f, 26.4f, 800.0f, 6.0f },
                      VowelBlendCase { 0.8f, 0.5f, 1.3f, 326.0f, 26.4f, 800.0f, 6.0f },
                      VowelBlendCase { 0.2f, -0.7f, -0.5f, 1000.0f, 23.4f, 1364.0f, 4.6f }));

// The peaks are recomputed only when a channel's vowel moved: each channel follows its own.
TEST(StereoFormantFilter, EachChannelFollowsItsOwnVowelFromStepToStep)
{
    QuorvaneAudioProcessor proc;
    proc.prepareToPlay(48000.0, 512);
    auto& formant = proc.formantFilters[0];
    auto& modulation = proc.modMatrix.destinations.filter1.formant;
    struct Step
    {
        float left, right;
    };
    // After the first step only one channel moves at a time: right, then left, then right to join
    // the left. A check that watched just one channel for changes would leave the other with old
    // peaks.
    for (const auto& step : { Step { 0.0f, 0.0f }, Step { 0.0f, 1.0f }, Step { 0.5f, 1.0f }, Step { 0.5f, 0.5f } })
    {
        fillModulation(modulation, step.left, step.right);
        auto buffer = constantBuffer(32, 0.0f);
        runInBlocks(formant, buffer);
        const float positions[2] { step.left, step.right };
        for (int ch = 0; ch < 2; ++ch)
        {
            // The positions 0, 0.5 and 1 fall exactly on rows 0, 2 and 4, so no blending enters
            // the comparison. In a row, the second index is the formant and the third picks
            // frequency (0) or gain (1).
            const int row = static_cast<int>(positions[ch] * 4.0f);
            EXPECT_FLOAT_EQ(formant.peaks[0][ch][0].frequency, formant.vowels[row][0][0]) << ch;
            EXPECT_FLOAT_EQ(formant.peaks[1][ch][0].gainDb, formant.vowels[row][1][1]) << ch;
        }
        // Coefficients agree between the channels exactly when their positions do; this also
        // catches a channel that took over the other's values.
        EXPECT_EQ(formant.peaks[2][1][1].b0 == formant.peaks[2][0][1].b0, step.left == step.right);
    }
}

TEST(StereoFormantFilter, SwitchedOffPassesTheBlockAndKeepsItsState)
{
    QuorvaneAudioProcessor proc;
    proc.prepareToPlay(48000.0, 512);
    auto& formant = proc.formantFilters[0];
    auto buffer = constantBuffer(64, 1.0f);
    runInBlocks(formant, buffer);
    const double state = formant.peaks[0][0][0].z1;
    // With a zero state the later comparison would pass even if bypassing had cleared the filter.
    ASSERT_NE(state, 0.0);

    setParameter(proc, "fil1_enabled", 0.0f);
    buffer = constantBuffer(64, 0.5f);
    runInBlocks(formant, buffer);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(buffer.getSample(1, i), 0.5f);
    EXPECT_EQ(formant.peaks[0][0][0].z1, state);

    formant.reset();
    // Indexed by formant, channel and stage; a reset must reach all of them and the shelves too.
    for (const auto& f : formant.peaks)
        for (const auto& channel : f)
            for (const auto& peak : channel)
                EXPECT_EQ(peak.z1 + peak.z2, 0.0);
    for (const auto& shelf : formant.shelves)
        EXPECT_EQ(shelf.z1 + shelf.z2, 0.0);
}

// Steady-state gain of a section for a sine tone, from its correlation with the tone.
double sectionGainDb(BiquadFilter& section, double frequency, double sampleRate)
{
    section.reset();
    const double w = 2.0 * juce::MathConstants<double>::pi * frequency / sampleRate;
    // The first 20000 samples let the section's transient die away. The 48000 measured ones are
    // one second at 48000 Hz, a whole number of cycles for each tone used here, so the two
    // correlations do not disturb each other.
    const int settle = 20000, measured = 48000;
    double inPhase = 0.0, quadrature = 0.0;
    for (int n = 0; n < settle + measured; ++n)
    {
        const double y = section.doFilter(std::sin(w * n));
        if (n >= settle)
        {
            inPhase += y * std::sin(w * n);
            quadrature += y * std::cos(w * n);
        }
    }
    // For a tone of amplitude A the two sums combine to A * measured / 2, whatever its phase.
    // Doubling and dividing by the count gives A, which is the gain because the input has
    // amplitude 1.
    return 20.0 * std::log10(2.0 * std::hypot(inPhase, quadrature) / measured);
}

TEST(BiquadFilter, PeakingSectionReachesItsGainAtItsFrequency)
{
    BiquadEQ peak;
    peak.frequency = 1000.0f;
    peak.q = 2.02f;
    peak.gainDb = 23.4f;
    // Computes the coefficients from the fields, so these must be set first.
    peak.setSamplerate(48000.0f);
    EXPECT_NEAR(sectionGainDb(peak, 1000.0, 48000.0), 23.4, 0.05);
    EXPECT_NEAR(sectionGainDb(peak, 60.0, 48000.0), 0.0, 0.3);
}

TEST(BiquadFilter, LinkedShelfComputesItsPartnerToo)
{
    BiquadHighShelf left, right;
    for (auto* shelf : { &left, &right })
    {
        shelf->frequency = 120.0f;
        shelf->q = 0.85f;
        shelf->gainDb = -12.0f;
    }
    left.linked = &right;
    right.setSamplerate(48000.0f);
    // The call on right, which has no linked shelf, leaves b0 at 1. Only the call on left, which
    // links to right, fills in both.
    EXPECT_EQ(right.b0, 1.0);
    left.setSamplerate(48000.0f);
    EXPECT_EQ(right.b0, left.b0);
    EXPECT_EQ(right.a1, left.a1);
    EXPECT_NEAR(sectionGainDb(right, 8000.0, 48000.0), -12.0, 0.1);
    EXPECT_NEAR(sectionGainDb(right, 10.0, 48000.0), 0.0, 0.3);
}

// At low sample rates the formants and the shelf lie above Nyquist; the sections stay stable.
TEST(BiquadFilter, FrequenciesAboveNyquistStayStable)
{
    // Nyquist is 100, 500 and 2000 Hz here. The peak lies above all three, the shelf only above
    // the first.
    for (float rate : { 200.0f, 1000.0f, 4000.0f })
    {
        BiquadEQ peak;
        peak.frequency = 3248.0f;
        peak.q = 2.02f;
        peak.gainDb = 26.4f;
        peak.setSamplerate(rate);
        BiquadHighShelf shelf, partner;
        shelf.frequency = 120.0f;
        shelf.q = 0.85f;
        shelf.gainDb = -12.0f;
        shelf.linked = &partner;
        shelf.setSamplerate(rate);

        double y = 0.0;
        // An unstable section would make the impulse response grow over 100000 samples instead of
        // fading. A NaN fails the check below as well, since it never compares as less.
        for (int n = 0; n < 100000; ++n)
            y = partner.doFilter(shelf.doFilter(peak.doFilter(n == 0 ? 1.0 : 0.0)));
        EXPECT_LT(std::abs(y), 1.0e-6) << rate;
    }
}
} // namespace
} // namespace kvn::test
