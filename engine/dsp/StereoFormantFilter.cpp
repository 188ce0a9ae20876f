#include "engine/dsp/StereoFormantFilter.h"

#include "engine/dsp/FilterSlotBinding.h"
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

void StereoFormantFilter::processChannel(int channel, float* samples, int numSamples)
{
    auto& p0 = peaks[0][channel];
    auto& p1 = peaks[1][channel];
    auto& p2 = peaks[2][channel];
    auto& first = shelves[channel * shelvesPerChannel + firstShelf];
    auto& last = shelves[channel * shelvesPerChannel + finalShelf];

    for (int i = 0; i < numSamples; ++i)
    {
        const double x = samples[i];
        const double s = (p0[0].doFilter(x) + p1[0].doFilter(x) + p2[0].doFilter(x)) / 3.0;
        const double u = (p0[1].doFilter(s) + p1[1].doFilter(s) + p2[1].doFilter(s)) / 3.0;
        samples[i] = static_cast<float>(last.doFilter(first.doFilter(u)));
    }

    for (auto* formant : { &p0, &p1, &p2 })
        for (auto& peak : *formant)
            peak.flushDenormals();
    first.flushDenormals();
    last.flushDenormals();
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

        for (int c = 0; c < 2; ++c)
        {
            const float position = base + formantModulation->getSample(c, start);
            displayFormant[c].store(position, std::memory_order_relaxed);
            setVowelPosition(c, position);
            processChannel(c, block.getChannelPointer(static_cast<size_t>(c)) + start, length);
        }
    }
}
} // namespace kvn
