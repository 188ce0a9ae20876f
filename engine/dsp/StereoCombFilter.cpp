#include "engine/dsp/StereoCombFilter.h"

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

        // The ramp moves every sample; the step reads it at its first sample.
        freqRamp.setTargetValue(freqParam->load(std::memory_order_relaxed));
        const float f = freqRamp.getNextValue();
        for (int i = 1; i < stepLength; ++i)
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

void StereoCombFilter::runChannel(int c, float* samples, int numSamples, float delay, float feedback)
{
    float* line = delayLine[c].data();
    const int length = static_cast<int>(delayLength);
    int write = writeIndex;
    for (int i = 0; i < numSamples; ++i)
    {
        const float position = static_cast<float>(write) - delay;
        // floor() of a position within -length..length, without a library call.
        const int truncated = static_cast<int>(position);
        int k = truncated - (position < static_cast<float>(truncated) ? 1 : 0);
        const float fraction = position - static_cast<float>(k);
        if (k < 0)
            k += length;
        int k1 = k + 1;
        if (k1 >= length)
            k1 -= length;

        const float x = samples[i];
        const float y = line[k] + fraction * (line[k1] - line[k]);
        float written = x + y * feedback;
        if (std::abs(written) < negligibleSample)
            written = 0.0f;
        line[write] = written;
        samples[i] = (x + y) * 0.5f;

        if (++write >= length)
            write = 0;
    }
}
} // namespace kvn
