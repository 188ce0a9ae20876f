#include "engine/dsp/StereoFormantFilter.h"

#include "engine/dsp/FilterSlotBinding.h"
#include <algorithm>
#include <emmintrin.h>

namespace kvn
{
namespace
{
constexpr int controlInterval = 32;
constexpr int numFormants = 3;
constexpr int finalShelf = 0;
constexpr int firstShelf = 1;
constexpr int shelvesPerChannel = 2;
} // namespace

StereoFormantFilter::StereoFormantFilter()
{
    for (auto& formant : peaks)
        for (auto& channel : formant)
            for (auto& peak : channel)
                peak.q = 2.02f;

    for (auto& shelf : shelves)
    {
        shelf.frequency = 120.0f;
        shelf.q = 0.85f;
        shelf.gainDb = -12.0f;
    }
    shelves[finalShelf].linked = &shelves[shelvesPerChannel + finalShelf];
    shelves[firstShelf].linked = &shelves[shelvesPerChannel + firstShelf];
}

void StereoFormantFilter::setAPVTS(juce::AudioProcessorValueTreeState* apvts, const std::string& slot)
{
    const juce::String prefix = "fil" + juce::String(slot);
    enabledParam = apvts->getRawParameterValue(prefix + "_enabled");
    formantParam = apvts->getRawParameterValue(prefix + "_formant");
}

void StereoFormantFilter::setSamplerate(double newSampleRate)
{
    for (auto& formant : peaks)
        for (auto& channel : formant)
            for (auto& peak : channel)
                peak.setSamplerate(static_cast<float>(newSampleRate));
    for (auto& shelf : shelves)
        shelf.setSamplerate(static_cast<float>(newSampleRate));
}

void StereoFormantFilter::reset()
{
    for (auto& formant : peaks)
        for (auto& channel : formant)
            for (auto& peak : channel)
                peak.reset();
    for (auto& shelf : shelves)
        shelf.reset();
}

void StereoFormantFilter::setVowelPosition(int channel, float position)
{
    const float scaled = limitOrLowest(0.0f, 1.0f, position) * 4.0f;
    int row = static_cast<int>(scaled);
    float fraction = scaled - static_cast<float>(row);
    if (row >= 4)
    {
        row = 3;
        fraction = 1.0f;
    }

    for (int j = 0; j < numFormants; ++j)
    {
        const auto* from = vowels[row][j];
        const auto* to = vowels[row + 1][j];
        auto& first = peaks[j][channel][0];
        first.frequency = from[0] + fraction * (to[0] - from[0]);
        first.gainDb = from[1] + fraction * (to[1] - from[1]);
        first.computeCoefficients();
        peaks[j][channel][1].copyCoefficientsFrom(first);
    }
}

namespace
{
// One biquad section of the left channel and its twin of the right channel, side by side in
// registers for the run of a control step; the same operations as BiquadFilter::doFilter.
struct SectionPair
{
    SectionPair(BiquadFilter& leftSection, BiquadFilter& rightSection) : left(leftSection), right(rightSection)
    {
        a1 = _mm_set_pd(right.a1, left.a1);
        a2 = _mm_set_pd(right.a2, left.a2);
        b0 = _mm_set_pd(right.b0, left.b0);
        b1 = _mm_set_pd(right.b1, left.b1);
        b2 = _mm_set_pd(right.b2, left.b2);
        z1 = _mm_set_pd(right.z1, left.z1);
        z2 = _mm_set_pd(right.z2, left.z2);
    }

    ~SectionPair()
    {
        alignas(16) double state[2][2];
        _mm_store_pd(state[0], z1);
        _mm_store_pd(state[1], z2);
        left.z1 = state[0][0];
        right.z1 = state[0][1];
        left.z2 = state[1][0];
        right.z2 = state[1][1];
        left.flushDenormals();
        right.flushDenormals();
    }

    __m128d filter(__m128d x)
    {
        const __m128d w = _mm_sub_pd(_mm_sub_pd(x, _mm_mul_pd(a1, z1)), _mm_mul_pd(a2, z2));
        const __m128d y = _mm_add_pd(_mm_add_pd(_mm_mul_pd(b0, w), _mm_mul_pd(b1, z1)), _mm_mul_pd(b2, z2));
        z2 = z1;
        z1 = w;
        return y;
    }

    BiquadFilter& left;
    BiquadFilter& right;
    __m128d a1, a2, b0, b1, b2, z1, z2;
};
} // namespace

void StereoFormantFilter::processSamples(float* left, float* right, int numSamples)
{
    SectionPair first[3] { { peaks[0][0][0], peaks[0][1][0] }, { peaks[1][0][0], peaks[1][1][0] },
                           { peaks[2][0][0], peaks[2][1][0] } };
    SectionPair second[3] { { peaks[0][0][1], peaks[0][1][1] }, { peaks[1][0][1], peaks[1][1][1] },
                            { peaks[2][0][1], peaks[2][1][1] } };
    SectionPair firstShelfPair { shelves[firstShelf], shelves[shelvesPerChannel + firstShelf] };
    SectionPair finalShelfPair { shelves[finalShelf], shelves[shelvesPerChannel + finalShelf] };
    const __m128d three = _mm_set1_pd(3.0);

    for (int i = 0; i < numSamples; ++i)
    {
        const __m128d x = _mm_cvtps_pd(_mm_unpacklo_ps(_mm_load_ss(left + i), _mm_load_ss(right + i)));
        const __m128d s = _mm_div_pd(
            _mm_add_pd(_mm_add_pd(first[0].filter(x), first[1].filter(x)), first[2].filter(x)), three);
        const __m128d u = _mm_div_pd(
            _mm_add_pd(_mm_add_pd(second[0].filter(s), second[1].filter(s)), second[2].filter(s)), three);
        const __m128 y = _mm_cvtpd_ps(finalShelfPair.filter(firstShelfPair.filter(u)));
        _mm_store_ss(left + i, y);
        _mm_store_ss(right + i, _mm_shuffle_ps(y, y, _MM_SHUFFLE(1, 1, 1, 1)));
    }
}

void StereoFormantFilter::processBlock(juce::dsp::AudioBlock<float>& block)
{
    if (enabledParam != nullptr && enabledParam->load(std::memory_order_relaxed) == 0.0f)
        return;
    if (shelves[finalShelf].sampleRate <= 0.0f)
        return;

    jassert(block.getNumChannels() >= 2);
    const int numSamples = static_cast<int>(block.getNumSamples());

    for (int start = 0; start < numSamples; start += controlInterval)
    {
        const int length = std::min(controlInterval, numSamples - start);
        const float base = formantParam != nullptr ? formantParam->load(std::memory_order_relaxed) : 0.0f;

        float positions[2];
        for (int c = 0; c < 2; ++c)
        {
            positions[c] = base + formantModulation->getSample(c, start);
            displayFormant[c].store(positions[c], std::memory_order_relaxed);
        }
        setVowelPosition(0, positions[0]);
        // Most curves move both channels alike: the right side then takes the left's peaks.
        if (positions[1] == positions[0])
            for (auto& formant : peaks)
            {
                const auto& left = formant[0][0];
                formant[1][0].frequency = left.frequency;
                formant[1][0].gainDb = left.gainDb;
                for (auto& peak : formant[1])
                    peak.copyCoefficientsFrom(left);
            }
        else
            setVowelPosition(1, positions[1]);
        processSamples(block.getChannelPointer(0) + start, block.getChannelPointer(1) + start, length);
    }
}
} // namespace kvn
