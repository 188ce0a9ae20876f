/*
 * Plays sine tones through a whole processor and checks that slot 1's filter has the response its
 * type promises. Each test builds a fresh processor with slot 2 switched off, then compares gains
 * or phases from measureTone. That helper resets the processor before each tone, so the order of
 * measurements within a test does not matter. The ladder cases share one parameterised test that
 * branches on the expected shape, while combs and vowels have their own case types and tests.
 */
#include "FilterTestHelpers.h"
#include <gtest/gtest.h>

namespace kvn::test
{
namespace
{
enum class Shape
{
    LowPass,
    HighPass,
    BandPass,
    Notch,
    AllPass
};

// Only the fields that belong to the shape are read: a low pass uses highSlope, a high pass
// lowSlope, a band pass both and an all-pass allPassOrder. The zeros elsewhere are fillers, not
// expectations.
struct LadderCase
{
    int type;
    const char* name;
    Shape shape;
    double lowSlope;  // dB per octave below the cutoff
    double highSlope; // dB per octave above the cutoff
    int allPassOrder;
};

constexpr double cutoff = 1000.0;
// Neighbouring orders differ by 6 dB per octave, so 1 dB absorbs the distance from the asymptote
// without confusing, say, 18 with 24.
constexpr double slopeTolerance = 1.0;

// Low side measured from 125 to 250 Hz, high side from 3 to 6 kHz: two octaves or more from the
// cutoff, where each pole contributes close to its asymptotic 6 dB per octave.
double lowSideSlope(QuorvaneAudioProcessor& proc)
{
    // The two tones are one octave apart, so the plain difference is already in dB per octave. One
    // high-pass pole at 1 kHz gives about -12.3 and -18.1 dB, a slope of 5.8; four such poles give
    // 23.3, still within the tolerance.
    return measureTone(proc, 250.0).gainDb - measureTone(proc, 125.0).gainDb;
}

double highSideSlope(QuorvaneAudioProcessor& proc)
{
    // Subtracted the other way round from the low side, so a falling response also gives a
    // positive slope.
    return measureTone(proc, 3000.0).gainDb - measureTone(proc, 6000.0).gainDb;
}

class LadderResponse : public ::testing::TestWithParam<LadderCase>
{
};

TEST_P(LadderResponse, MatchesItsNameAtResonanceZero)
{
    const auto& c = GetParam();
    auto proc = makeSlotOneProcessor(c.type, static_cast<float>(cutoff), 0.0f);

    switch (c.shape)
    {
        case Shape::LowPass:
        case Shape::HighPass:
        {
            const bool low = c.shape == Shape::LowPass;
            // Checks the passband, on the side opposite the slope. Four equal low-pass poles
            // already lose about 0.27 dB at 125 Hz, so the limit leaves little room for any other
            // loss.
            EXPECT_GT(measureTone(*proc, low ? 125.0 : 6000.0).gainDb, -0.5);
            const double slope = low ? highSideSlope(*proc) : lowSideSlope(*proc);
            RecordProperty("slope", std::to_string(slope));
            EXPECT_NEAR(slope, low ? c.highSlope : c.lowSlope, slopeTolerance);
            break;
        }
        case Shape::BandPass:
        {
            double peakFrequency = 0.0, peakGain = -1000.0;
            // Half-octave steps from 250 Hz, which reach the cutoff on the fifth tone.
            for (double f = 250.0; f <= 4000.0; f *= std::sqrt(2.0))
            {
                const double gain = measureTone(*proc, std::round(f)).gainDb;
                // The first tone replaces the -1000 start value, since measureTone cannot report
                // less than about -240 dB. On a tie the lower frequency stays.
                if (gain > peakGain)
                {
                    peakGain = gain;
                    peakFrequency = f;
                }
            }
            RecordProperty("peakFrequency", std::to_string(peakFrequency));
            // Allows one grid step either side of the cutoff, because unequal slopes move the top:
            // three equal poles with 12 dB below and 6 above peak at the cutoff times the square
            // root of 2. The extra 1 Hz covers rounding from the repeated multiplication.
            EXPECT_GE(peakFrequency, cutoff / std::sqrt(2.0) - 1.0);
            EXPECT_LE(peakFrequency, cutoff * std::sqrt(2.0) + 1.0);
            EXPECT_NEAR(peakGain, 0.0, 1.0);
            const double low = lowSideSlope(*proc);
            const double high = highSideSlope(*proc);
            RecordProperty("lowSlope", std::to_string(low));
            RecordProperty("highSlope", std::to_string(high));
            EXPECT_NEAR(low, c.lowSlope, slopeTolerance);
            EXPECT_NEAR(high, c.highSlope, slopeTolerance);
            break;
        }
        case Shape::Notch:
        {
            const double null = measureTone(*proc, cutoff).gainDb;
            RecordProperty("nullDb", std::to_string(null));
            // A perfect null reads about -240 dB rather than minus infinity, because measureTone
            // adds a tiny constant before the logarithm.
            EXPECT_LT(null, -40.0);
            EXPECT_GT(measureTone(*proc, 125.0).gainDb, -1.0);
            EXPECT_GT(measureTone(*proc, 8000.0).gainDb, -1.5);
            // 800 and 1250 Hz lie at equal ratios from the cutoff. Both must be clearly
            // attenuated, so a notch that is deep but extremely narrow fails.
            EXPECT_LT(measureTone(*proc, 800.0).gainDb, -3.0);
            EXPECT_LT(measureTone(*proc, 1250.0).gainDb, -3.0);
            break;
        }
        case Shape::AllPass:
        {
            for (double f : { 125.0, 500.0, 1000.0, 2000.0, 8000.0 })
                EXPECT_NEAR(measureTone(*proc, f).gainDb, 0.0, 0.1) << f << " Hz";

            // Each order shifts by -2 atan(f / fc) on the prewarped frequency axis.
            const auto warped = [](double f) { return std::tan(juce::MathConstants<double>::pi * f / 48000.0); };
            const double f = 500.0;
            const double expected = -2.0 * c.allPassOrder * std::atan(warped(f) / warped(cutoff));
            const double measured = juce::degreesToRadians(measureTone(*proc, f).phaseDegrees);
            // The measured phase comes wrapped to half a turn either way, the expected one does
            // not. For order 4 the expectation is about -212.3 degrees and the measurement 147.7;
            // remainder removes the whole turn between them.
            const double difference = std::remainder(measured - expected, 2.0 * juce::MathConstants<double>::pi);
            EXPECT_NEAR(juce::radiansToDegrees(difference), 0.0, 1.0);
            // An unfiltered signal would pass the flat-gain check too, but its phase would be near
            // 0.
            EXPECT_GT(std::abs(juce::radiansToDegrees(measured)), 20.0);
            break;
        }
    }
}

// "12/6" reads from low to high frequencies: 12 dB per octave below the peak, 6 above it.
INSTANTIATE_TEST_SUITE_P(
    AllLadderTypes, LadderResponse,
    ::testing::Values(LadderCase { 10, "LowPass24", Shape::LowPass, 0, 24, 0 },
                      LadderCase { 20, "LowPass18", Shape::LowPass, 0, 18, 0 },
                      LadderCase { 30, "LowPass12", Shape::LowPass, 0, 12, 0 },
                      LadderCase { 40, "LowPass6", Shape::LowPass, 0, 6, 0 },
                      LadderCase { 50, "BandPass12", Shape::BandPass, 12, 12, 0 },
                      LadderCase { 60, "BandPass12_6", Shape::BandPass, 12, 6, 0 },
                      LadderCase { 70, "BandPass6_12", Shape::BandPass, 6, 12, 0 },
                      LadderCase { 80, "BandPass6", Shape::BandPass, 6, 6, 0 },
                      LadderCase { 90, "HighPass24", Shape::HighPass, 24, 0, 0 },
                      LadderCase { 100, "HighPass18", Shape::HighPass, 18, 0, 0 },
                      LadderCase { 110, "HighPass12", Shape::HighPass, 12, 0, 0 },
                      LadderCase { 120, "HighPass6", Shape::HighPass, 6, 0, 0 },
                      LadderCase { 130, "NotchA", Shape::Notch, 0, 0, 0 },
                      LadderCase { 140, "NotchB", Shape::Notch, 0, 0, 0 },
                      LadderCase { 150, "AllPass4", Shape::AllPass, 0, 0, 4 },
                      LadderCase { 160, "AllPass3", Shape::AllPass, 0, 0, 3 },
                      LadderCase { 170, "AllPass2", Shape::AllPass, 0, 0, 2 },
                      LadderCase { 180, "AllPass1", Shape::AllPass, 0, 0, 1 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LadderResponse, ResonanceRaisesAPeakAtTheCutoff)
{
    auto proc = makeSlotOneProcessor(10, static_cast<float>(cutoff), 0.8f);
    // Compared with the response at 125 Hz instead of 0 dB, so a change of passband level caused
    // by resonance does not count as a peak.
    EXPECT_GT(measureTone(*proc, cutoff).gainDb, measureTone(*proc, 125.0).gainDb + 6.0);
}

TEST(LadderResponse, AnIdOutsideTheTableRunsTheFourPoleLowPass)
{
    auto proc = makeSlotOneProcessor(999, static_cast<float>(cutoff), 0.0f);
    EXPECT_NEAR(highSideSlope(*proc), 24.0, slopeTolerance);
}

struct CombCase
{
    int type;
    const char* name;
    bool peaksAtMultiples; // otherwise at odd multiples of half the frequency
};

class CombResponse : public ::testing::TestWithParam<CombCase>
{
};

TEST_P(CombResponse, PeaksWhereItsSignPutsThem)
{
    const auto& c = GetParam();
    constexpr double f = 200.0;
    auto proc = makeSlotOneProcessor(c.type, static_cast<float>(f), 0.8f);

    for (int n = 1; n <= 4; ++n)
    {
        // The sample rate is passed only to reach the settling time: a resonant comb rings on, so
        // it gets one second instead of 0.2.
        const double multiple = measureTone(*proc, n * f, 48000.0, 1.0).gainDb;
        const double oddHalf = measureTone(*proc, (n - 0.5) * f, 48000.0, 1.0).gainDb;
        // For n = 1 the tones are 200 and 100 Hz, for n = 4 they are 800 and 700 Hz. The sign only
        // swaps which of the pair must be louder.
        const double peak = c.peaksAtMultiples ? multiple : oddHalf;
        const double dip = c.peaksAtMultiples ? oddHalf : multiple;
        EXPECT_GT(peak, dip + 10.0) << "harmonic " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(BothSigns, CombResponse,
                         ::testing::Values(CombCase { 220, "Positive", true }, CombCase { 230, "Negative", false }),
                         [](const auto& info) { return std::string(info.param.name); });

struct VowelCase
{
    float position;
    int row;
};

class FormantResponse : public ::testing::TestWithParam<VowelCase>
{
};

// Each vowel's first formant stands out of the response below it, its second out of the response
// above it, and both well above the shelved-down response far above every formant.
TEST_P(FormantResponse, PeaksAtTheVowelsFormants)
{
    const auto& c = GetParam();
    auto proc = makeSlotOneProcessor(200, 1000.0f, 0.0f);
    setParameter(*proc, "fil1_formant", c.position);

    // The expected frequencies are read from the filter's own table, so the test follows a retuned
    // vowel without being edited.
    const double f1 = proc->formantFilters[0].vowels[c.row][0][0];
    const double f2 = proc->formantFilters[0].vowels[c.row][1][0];
    const double atF1 = measureTone(*proc, f1).gainDb;
    const double atF2 = measureTone(*proc, f2).gainDb;
    EXPECT_GT(atF1, measureTone(*proc, std::round(f1 / 1.5)).gainDb + 3.0);
    EXPECT_GT(atF2, measureTone(*proc, std::round(f2 * 1.5)).gainDb + 3.0);
    EXPECT_GT(std::min(atF1, atF2), measureTone(*proc, 8000.0).gainDb + 15.0);
}

// Five positions 0.25 apart map onto rows 0 to 4, that is, row = position * 4.
INSTANTIATE_TEST_SUITE_P(FiveVowels, FormantResponse,
                         ::testing::Values(VowelCase { 0.0f, 0 }, VowelCase { 0.25f, 1 }, VowelCase { 0.5f, 2 },
                                           VowelCase { 0.75f, 3 }, VowelCase { 1.0f, 4 }));
} // namespace
} // namespace kvn::test
