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

    float delay[2] { 1.0f, 1.0f };
    float gain[2] { 0.0f, 0.0f };

    for (int i = 0; i < numSamples; ++i)
    {
        freqRamp.setTargetValue(freqParam->load(std::memory_order_relaxed));
        const float f = freqRamp.getNextValue();

        if (i % controlInterval == 0)
        {
            const float resonance = resParam->load(std::memory_order_relaxed);
            for (int c = 0; c < 2; ++c)
            {
                const float frequency = modulatedCutoff(f, freqModulation->getSample(c, i));
                const float r = resonance + resModulation->getSample(c, i);
                displayFreq[c].store(frequency, std::memory_order_relaxed);
                displayRes[c].store(r, std::memory_order_relaxed);
                gain[c] = feedbackGain(r);
                delay[c] = juce::jlimit(1.0f, longestDelay, sampleRate / frequency);
            }
        }

        const float sign = static_cast<float>(feedbackSign.load(std::memory_order_relaxed));
        for (int c = 0; c < 2; ++c)
        {
            float* line = delayLine[c].data();
            const float position = static_cast<float>(writeIndex) - delay[c];
            const float floorPosition = std::floor(position);
            const float fraction = position - floorPosition;
            int k = static_cast<int>(floorPosition);
            if (k < 0)
                k += length;
            int k1 = k + 1;
            if (k1 >= length)
                k1 -= length;

            float* samples = block.getChannelPointer(static_cast<size_t>(c));
            const float x = samples[i];
            const float y = line[k] + fraction * (line[k1] - line[k]);
            float written = x + y * gain[c] * sign;
            if (std::abs(written) < negligibleSample)
                written = 0.0f;
            line[writeIndex] = written;
            samples[i] = (x + y) * 0.5f;
        }

        if (++writeIndex >= length)
            writeIndex = 0;
    }
}
} // namespace kvn
