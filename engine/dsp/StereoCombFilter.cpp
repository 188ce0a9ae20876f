#include "engine/dsp/StereoCombFilter.h"

#include "engine/dsp/Sse2Intrinsics.h"

#include <algorithm>
#include <cmath>

namespace kvn
{
namespace
{
constexpr int controlInterval = 32;
constexpr float negligibleSample = 1.0e-20f;
} // namespace

StereoCombFilter::StereoCombFilter()
{
    typeListener.onValueChange = [this](juce::ValueTree& tree, const juce::Identifier& property) {
        if (property == typeId)
            feedbackSign.store(filterTypeFromVar(tree.getProperty(property)) == 230 ? -1 : 1,
                               std::memory_order_relaxed);
    };
}

void StereoCombFilter::setSamplerate(float newSampleRate)
{
    sampleRate = newSampleRate;
    // Room for one period of the lowest frequency, 20 Hz.
    delayLength = newSampleRate > 0.0f
                      ? static_cast<size_t>(std::floor(static_cast<double>(newSampleRate) / 20.0 * 1.01))
                      : 0;
    for (auto& line : delayLine)
        line.assign(delayLength, 0.0f);
    writeIndex = 0;

    const double rampSeconds = static_cast<double>(0.0399999991f);
    freqRamp.reset(newSampleRate > 0.0f ? static_cast<int>(std::floor(newSampleRate * rampSeconds)) : 0);
    freqRamp.setCurrentAndTargetValue(freqParam->load(std::memory_order_relaxed));
}

void StereoCombFilter::reset()
{
    for (auto& line : delayLine)
        std::fill(line.begin(), line.end(), 0.0f);
    writeIndex = 0;
}

float StereoCombFilter::feedbackGain(float resonance)
{
    const float offset = resonance - 1.0f;
    return limitOrLowest(-1.0f, 1.0f, 1.0f - offset * offset);
}

void StereoCombFilter::processBlock(juce::dsp::AudioBlock<float>& block)
{
    if (delayLength == 0 || enabledParam->load(std::memory_order_relaxed) == 0.0f)
        return;

    jassert(block.getNumChannels() >= 2);
    const int numSamples = static_cast<int>(block.getNumSamples());
    const int length = static_cast<int>(delayLength);
    // The delay stays within 1..delayLength samples: a shorter one would read the slot about to be
    // overwritten, a longer one would wrap round to the newest samples.
    const float longestDelay = static_cast<float>(length);

    for (int start = 0; start < numSamples; start += controlInterval)
    {
        const int stepLength = std::min(controlInterval, numSamples - start);

        // The ramp moves every sample; the step reads it at its first sample. A ramp at its
        // target stays there.
        freqRamp.setTargetValue(freqParam->load(std::memory_order_relaxed));
        const float f = freqRamp.getNextValue();
        for (int i = 1; i < stepLength && freqRamp.isSmoothing(); ++i)
            freqRamp.getNextValue();

        const float resonance = resParam->load(std::memory_order_relaxed);
        const float sign = static_cast<float>(feedbackSign.load(std::memory_order_relaxed));
        for (int c = 0; c < 2; ++c)
        {
            const float frequency = modulatedCutoff(f, freqModulation->getSample(c, start));
            const float r = resonance + resModulation->getSample(c, start);
            displayFreq[c].store(frequency, std::memory_order_relaxed);
            displayRes[c].store(r, std::memory_order_relaxed);
            const float delay = juce::jlimit(1.0f, longestDelay, sampleRate / frequency);
            runChannel(c, block.getChannelPointer(static_cast<size_t>(c)) + start, stepLength, delay,
                       feedbackGain(r) * sign);
        }

        writeIndex = (writeIndex + stepLength) % length;
    }
}

namespace
{
// Where the delay line is read for a position (write position minus delay) within
// -length..length: the two slots around it and the fraction between them, the floor taken
// without a library call.
struct Tap
{
    Tap(float position, int length)
    {
        const int truncated = static_cast<int>(position);
        k = truncated - (position < static_cast<float>(truncated) ? 1 : 0);
        fraction = position - static_cast<float>(k);
        if (k < 0)
            k += length;
        k1 = k + 1;
        if (k1 >= length)
            k1 -= length;
    }

    float read(const float* line) const
    {
        return line[k] + fraction * (line[k1] - line[k]);
    }

    int k, k1;
    float fraction;
};

float withoutDenormal(float written)
{
    return std::abs(written) < negligibleSample ? 0.0f : written;
}

// The same as Tap for four consecutive write positions at once.
struct FourTaps
{
    FourTaps(__m128i write, __m128 delay, int length)
    {
        const __m128 position = _mm_sub_ps(_mm_cvtepi32_ps(write), delay);
        const __m128i truncated = _mm_cvttps_epi32(position);
        // The comparison's all-ones lanes are -1.
        __m128i floorOf = _mm_add_epi32(truncated, _mm_castps_si128(_mm_cmplt_ps(position, _mm_cvtepi32_ps(truncated))));
        fraction = _mm_sub_ps(position, _mm_cvtepi32_ps(floorOf));
        const __m128i lines = _mm_set1_epi32(length);
        floorOf = _mm_add_epi32(floorOf, _mm_and_si128(lines, _mm_cmplt_epi32(floorOf, _mm_setzero_si128())));
        __m128i next = _mm_add_epi32(floorOf, _mm_set1_epi32(1));
        next = _mm_sub_epi32(next, _mm_and_si128(lines, _mm_cmpgt_epi32(next, _mm_set1_epi32(length - 1))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(k), floorOf);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(k1), next);
    }

    __m128 read(const float* line) const
    {
        const __m128 at = _mm_set_ps(line[k[3]], line[k[2]], line[k[1]], line[k[0]]);
        const __m128 after = _mm_set_ps(line[k1[3]], line[k1[2]], line[k1[1]], line[k1[0]]);
        return _mm_add_ps(at, _mm_mul_ps(fraction, _mm_sub_ps(after, at)));
    }

    int k[4], k1[4];
    __m128 fraction;
};

__m128 withoutDenormals(__m128 written)
{
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), written);
    return _mm_andnot_ps(_mm_cmplt_ps(magnitude, _mm_set1_ps(negligibleSample)), written);
}
} // namespace

void StereoCombFilter::runChannel(int c, float* samples, int numSamples, float delay, float feedback)
{
    float* line = delayLine[c].data();
    const int length = static_cast<int>(delayLength);
    int write = writeIndex;
    // Four samples at a time read the line before any of them writes it, which changes nothing
    // while the newest slot they read (floor(delay) - 1 behind the write position at the least)
    // is older than the four they write.
    const bool fourAtOnce = delay >= 5.0f;
    const __m128 delays = _mm_set1_ps(delay);
    const __m128 feedbacks = _mm_set1_ps(feedback);
    const __m128 half = _mm_set1_ps(0.5f);
    int i = 0;
    while (i < numSamples)
    {
        if (fourAtOnce && i + 4 <= numSamples && write + 4 <= length)
        {
            const FourTaps taps(_mm_add_epi32(_mm_set1_epi32(write), _mm_setr_epi32(0, 1, 2, 3)), delays, length);
            const __m128 x = _mm_loadu_ps(samples + i);
            const __m128 y = taps.read(line);
            _mm_storeu_ps(line + write, withoutDenormals(_mm_add_ps(x, _mm_mul_ps(y, feedbacks))));
            _mm_storeu_ps(samples + i, _mm_mul_ps(_mm_add_ps(x, y), half));
            i += 4;
            write += 4;
        }
        else
        {
            const Tap tap(static_cast<float>(write) - delay, length);
            const float x = samples[i];
            const float y = tap.read(line);
            line[write] = withoutDenormal(x + y * feedback);
            samples[i] = (x + y) * 0.5f;
            ++i;
            ++write;
        }
        if (write >= length)
            write = 0;
    }
}
} // namespace kvn
