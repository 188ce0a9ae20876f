#pragma once

#include "../ProcessorFixture.h"
#include <cmath>
#include <memory>

namespace kvn::test
{
inline void setFilterType(QuorvaneAudioProcessor& proc, int slot, int type)
{
    proc.filterTree.setProperty("fil" + juce::String(slot) + "_type", type, nullptr);
}

// A processor whose slot 1 runs the given type at resonance 0 and whose slot 2 is switched off, so
// that the output is slot 1's response alone.
inline std::unique_ptr<QuorvaneAudioProcessor> makeSlotOneProcessor(int type, float frequency, float resonance,
                                                                    double sampleRate = 48000.0, int blockSize = 512)
{
    auto proc = std::make_unique<QuorvaneAudioProcessor>();
    setParameter(*proc, "fil1_freq", frequency);
    setParameter(*proc, "fil1_res", resonance);
    setParameter(*proc, "fil2_enabled", 0.0f);
    setFilterType(*proc, 1, type);
    proc->prepareToPlay(sampleRate, blockSize);
    return proc;
}

struct ToneResponse
{
    double gainDb = 0.0;
    double phaseDegrees = 0.0;
};

// Steady-state gain and phase of a sine tone through the processor (left channel; the right one
// carries the same tone), measured over whole periods after the filter has settled.
inline ToneResponse measureTone(QuorvaneAudioProcessor& proc, double frequency, double sampleRate = 48000.0,
                                double settleSeconds = 0.2, int blockSize = 512)
{
    proc.reset();
    const double amplitude = 0.25;
    const double cycle = 2.0 * juce::MathConstants<double>::pi * frequency / sampleRate;
    const auto settle = static_cast<int>(settleSeconds * sampleRate);
    const auto periods = std::ceil(0.1 * frequency);
    const auto measured = static_cast<int>(std::round(periods * sampleRate / frequency));

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    double inPhase = 0.0, quadrature = 0.0;
    for (int done = 0; done < settle + measured; done += blockSize)
    {
        const int length = std::min(blockSize, settle + measured - done);
        buffer.setSize(2, length, false, false, true);
        for (int i = 0; i < length; ++i)
        {
            const auto x = static_cast<float>(amplitude * std::sin(cycle * (done + i)));
            buffer.setSample(0, i, x);
            buffer.setSample(1, i, x);
        }
        proc.processBlock(buffer, midi);
        for (int i = 0; i < length; ++i)
        {
            const int n = done + i;
            if (n < settle)
                continue;
            inPhase += buffer.getSample(0, i) * std::sin(cycle * n);
            quadrature += buffer.getSample(0, i) * std::cos(cycle * n);
        }
    }
    inPhase *= 2.0 / measured;
    quadrature *= 2.0 / measured;
    ToneResponse response;
    response.gainDb = 20.0 * std::log10(std::hypot(inPhase, quadrature) / amplitude + 1.0e-12);
    response.phaseDegrees = juce::radiansToDegrees(std::atan2(quadrature, inPhase));
    return response;
}

// Fills both channels of a modulation destination buffer over its whole length.
inline void fillModulation(juce::AudioBuffer<float>& destination, float left, float right)
{
    juce::FloatVectorOperations::fill(destination.getWritePointer(0), left, destination.getNumSamples());
    juce::FloatVectorOperations::fill(destination.getWritePointer(1), right, destination.getNumSamples());
}

inline juce::AudioBuffer<float> constantBuffer(int numSamples, float value)
{
    juce::AudioBuffer<float> buffer(2, numSamples);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill(buffer.getWritePointer(c), value, numSamples);
    return buffer;
}

// Runs a filter or stage on a buffer in blocks no longer than the prepared size, as the processor
// does.
template <typename Dsp>
void runInBlocks(Dsp& dsp, juce::AudioBuffer<float>& buffer, int blockSize = 512)
{
    juce::dsp::AudioBlock<float> whole(buffer);
    const int numSamples = buffer.getNumSamples();
    for (int start = 0; start < numSamples; start += blockSize)
    {
        auto block = whole.getSubBlock(static_cast<size_t>(start),
                                       static_cast<size_t>(std::min(blockSize, numSamples - start)));
        dsp.processBlock(block);
    }
}

} // namespace kvn::test
