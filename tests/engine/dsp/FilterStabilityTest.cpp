#include "FilterTestHelpers.h"
#include <gtest/gtest.h>

namespace kvn::test
{
namespace
{
struct StabilityCase
{
    double sampleRate;
    int type;
};

std::string caseName(const ::testing::TestParamInfo<StabilityCase>& info)
{
    return "Rate" + std::to_string(static_cast<int>(info.param.sampleRate)) + "Type" + std::to_string(info.param.type);
}

class FilterStability : public ::testing::TestWithParam<StabilityCase>
{
};

// Noise, then silence, through slot 1's filter and stage at the extremes of frequency, resonance
// and every modulation sum (also sums that overflowed to inf or NaN): the output stays finite and
// free of denormals at every rate, also where the cutoff lies far above Nyquist.
TEST_P(FilterStability, OutputStaysSoundForAnySettings)
{
    const auto& c = GetParam();
    constexpr int blockSize = 256;
    juce::Random random(c.type);

    for (float frequency : { 20.0f, 20000.0f })
        for (float modulation : { -1.0e6f, -2.0f, 0.0f, 0.4f, 2.0f, 1.0e6f, std::numeric_limits<float>::infinity(),
                                  std::numeric_limits<float>::quiet_NaN() })
        {
            QuorvaneAudioProcessor proc;
            setParameter(proc, "fil1_freq", frequency);
            setParameter(proc, "fil1_res", 1.0f);
            setParameter(proc, "fil1_drive", 1.0f);
            setFilterType(proc, 1, c.type);
            proc.prepareToPlay(c.sampleRate, blockSize);

            auto& dest = proc.modMatrix.destinations.filter1;
            for (auto* buffer : { &dest.freq, &dest.res, &dest.formant, &dest.drive, &dest.vol, &dest.pan })
                fillModulation(*buffer, modulation, -modulation);

            juce::AudioBuffer<float> buffer(2, blockSize);
            for (int block = 0; block < 96; ++block)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample(ch, i, block < 32 ? random.nextFloat() * 2.0f - 1.0f : 0.0f);

                // A block of no samples first, then the full one.
                for (int length : { 0, blockSize })
                {
                    juce::dsp::AudioBlock<float> audio(buffer.getArrayOfWritePointers(), 2, static_cast<size_t>(length));
                    switch (c.type)
                    {
                        case 200: proc.formantFilters[0].processBlock(audio); break;
                        case 220:
                        case 230: proc.combFilters[0].processBlock(audio); break;
                        default: proc.ladderFilters[0].processBlock(audio); break;
                    }
                    proc.amps[0].processBlock(audio);
                }

                ASSERT_TRUE(allFinite(buffer)) << frequency << " Hz, modulation " << modulation << ", block " << block;
            }
        }
}

std::vector<StabilityCase> allCases()
{
    std::vector<StabilityCase> cases;
    for (double rate : { 1000.0, 8000.0, 22050.0, 32000.0, 44100.0, 96000.0, 192000.0, 384000.0 })
        for (int type : { 10, 60, 90, 140, 150, 200, 220, 230 })
            cases.push_back({ rate, type });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(RatesAndTypes, FilterStability, ::testing::ValuesIn(allCases()), caseName);

} // namespace
} // namespace kvn::test
