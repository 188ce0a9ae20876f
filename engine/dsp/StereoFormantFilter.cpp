#include "engine/dsp/StereoFormantFilter.h"

#include "engine/dsp/FilterSlotBinding.h"
#include "engine/dsp/Sse2Intrinsics.h"

#include <algorithm>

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
    peaksStale = true;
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

void StereoFormantFilter::setVowelPositions(const float (&positions)[2])
{
    for (int channel = 0; channel < 2; ++channel)
    {
        const float scaled = limitOrLowest(0.0f, 1.0f, positions[channel]) * 4.0f;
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
        }
    }

    BiquadEQ* const firstStage[6] { &peaks[0][0][0], &peaks[0][1][0], &peaks[1][0][0],
                                    &peaks[1][1][0], &peaks[2][0][0], &peaks[2][1][0] };
    BiquadEQ::computeCoefficients(firstStage);
    for (auto& formant : peaks)
        for (auto& channel : formant)
            channel[1].copyCoefficientsFrom(channel[0]);
}

namespace
{
__m128d pairOf(double left, double right)
{
    return _mm_set_pd(right, left);
}

// Drops state values that would decay into the denormal range, as a step ends.
__m128d flushTiny(__m128d state)
{
    const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), state);
    return _mm_andnot_pd(_mm_cmplt_pd(magnitude, _mm_set1_pd(BiquadFilter::negligibleState)), state);
}

// The state of a section of the left channel and of its twin of the right channel, side by side
// in registers for the run of a control step.
struct StatePair
{
    void load(const BiquadFilter& left, const BiquadFilter& right)
    {
        z1 = pairOf(left.z1, right.z1);
        z2 = pairOf(left.z2, right.z2);
    }

    void store(BiquadFilter& left, BiquadFilter& right) const
    {
        alignas(16) double state[2][2];
        _mm_store_pd(state[0], flushTiny(z1));
        _mm_store_pd(state[1], flushTiny(z2));
        left.z1 = state[0][0];
        right.z1 = state[0][1];
        left.z2 = state[1][0];
        right.z2 = state[1][1];
    }

    // The direct-form state update w = (x - a2 z2) - a1 z1, as BiquadFilter::doFilter makes it.
    __m128d next(__m128d x, __m128d a1, __m128d a2)
    {
        const __m128d w = _mm_sub_pd(_mm_sub_pd(x, _mm_mul_pd(a2, z2)), _mm_mul_pd(a1, z1));
        z2 = z1;
        z1 = w;
        return w;
    }

    __m128d z1, z2;
};

// A left/right pair of sections as BiquadFilter::doFilter runs them.
struct SectionPair
{
    void load(const BiquadFilter& left, const BiquadFilter& right)
    {
        state.load(left, right);
        a1 = pairOf(left.a1, right.a1);
        a2 = pairOf(left.a2, right.a2);
        b0 = pairOf(left.b0, right.b0);
        b1 = pairOf(left.b1, right.b1);
        b2 = pairOf(left.b2, right.b2);
    }

    __m128d filter(__m128d x)
    {
        const __m128d z1 = state.z1, z2 = state.z2;
        const __m128d w = state.next(x, a1, a2);
        return _mm_add_pd(_mm_add_pd(_mm_mul_pd(b0, w), _mm_mul_pd(b1, z1)), _mm_mul_pd(b2, z2));
    }

    StatePair state;
    __m128d a1, a2, b0, b1, b2;
};

// A left/right pair of peaking sections. A peak's numerator is its denominator plus
// k (1 - z^-2), with k = b0 - 1: its output is the input plus k (w - z2) of the direct form's
// state, three multiplications where the direct form takes five. `band` gives that second term
// alone, times the scale given to `load`, so that a stage of parallel peaks adds its input once
// for all of them.
struct PeakPair
{
    void load(const BiquadEQ& left, const BiquadEQ& right, double scale)
    {
        state.load(left, right);
        a1 = pairOf(left.a1, right.a1);
        a2 = pairOf(left.a2, right.a2);
        k = _mm_mul_pd(_mm_set1_pd(scale), pairOf(left.b0 - 1.0, right.b0 - 1.0));
    }

    __m128d band(__m128d x)
    {
        const __m128d z2 = state.z2;
        return _mm_mul_pd(k, _mm_sub_pd(state.next(x, a1, a2), z2));
    }

    StatePair state;
    __m128d a1, a2, k;
};
} // namespace

void StereoFormantFilter::runPeakStage(int stage, const double* input, double* output, int numSamples)
{
    // Each stage is the mean of its three peaks.
    constexpr double third = 1.0 / 3.0;
    PeakPair formants[numFormants];
    for (int j = 0; j < numFormants; ++j)
        formants[j].load(peaks[j][0][stage], peaks[j][1][stage], third);
    for (int i = 0; i < numSamples; ++i)
    {
        const __m128d x = _mm_load_pd(input + 2 * i);
        const __m128d bands = _mm_add_pd(_mm_add_pd(formants[0].band(x), formants[1].band(x)), formants[2].band(x));
        _mm_store_pd(output + 2 * i, _mm_add_pd(x, bands));
    }
    for (int j = 0; j < numFormants; ++j)
        formants[j].state.store(peaks[j][0][stage], peaks[j][1][stage]);
}

void StereoFormantFilter::processSamples(float* left, float* right, int numSamples)
{
    // The step runs stage by stage over all its samples, through a buffer of left/right pairs:
    // within one sample each stage waits on the one before, but across the step the sections of
    // a stage have nothing to wait for but their own previous state.
    alignas(16) double between[2 * controlInterval];
    for (int i = 0; i < numSamples; ++i)
        _mm_store_pd(between + 2 * i, _mm_cvtps_pd(_mm_unpacklo_ps(_mm_load_ss(left + i), _mm_load_ss(right + i))));
    runPeakStage(0, between, between, numSamples);
    runPeakStage(1, between, between, numSamples);

    SectionPair first, final;
    first.load(shelves[firstShelf], shelves[shelvesPerChannel + firstShelf]);
    final.load(shelves[finalShelf], shelves[shelvesPerChannel + finalShelf]);
    for (int i = 0; i < numSamples; ++i)
    {
        const __m128 y = _mm_cvtpd_ps(final.filter(first.filter(_mm_load_pd(between + 2 * i))));
        _mm_store_ss(left + i, y);
        _mm_store_ss(right + i, _mm_shuffle_ps(y, y, _MM_SHUFFLE(1, 1, 1, 1)));
    }
    first.state.store(shelves[firstShelf], shelves[shelvesPerChannel + firstShelf]);
    final.state.store(shelves[finalShelf], shelves[shelvesPerChannel + finalShelf]);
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
        // The peaks follow the vowel only when it moved.
        if (peaksStale || positions[0] != vowelPositions[0] || positions[1] != vowelPositions[1])
        {
            setVowelPositions(positions);
            std::copy_n(positions, 2, vowelPositions);
            peaksStale = false;
        }
        processSamples(block.getChannelPointer(0) + start, block.getChannelPointer(1) + start, length);
    }
}
} // namespace kvn
