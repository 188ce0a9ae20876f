/*
 * Stands in for a host around the plugin processor, so that tests can set parameters, feed audio
 * and inspect the output. PreparedProcessor ties a processor to a movable play head. Its process
 * method makes one call and leaves the transport still, while processInBlocks splits a buffer and
 * moves a playing transport on after each block.
 */
#pragma once

#include "engine/PluginProcessor.h"
#include <gtest/gtest.h>
#include <cmath>

namespace kvn::test
{
// A host transport the tests can move: tempo, position and playing state.
class FakePlayHead : public juce::AudioPlayHead
{
public:
    // An empty result plays the part of a host that reports no transport.
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};
        return info;
    }

    // Derives samples and quarter notes from the same time, so the three positions agree: 1.5 s at
    // 120 bpm and 48000 Hz gives 72000 samples and 3.0 quarter notes.
    void set(double bpm, double seconds, bool playing, double sampleRate)
    {
        info.setBpm(bpm);
        info.setTimeInSeconds(seconds);
        info.setTimeInSamples((juce::int64) std::llround(seconds * sampleRate));
        info.setPpqPosition(seconds * bpm / 60.0);
        info.setIsPlaying(playing);
    }

    bool hasPosition = true;
    PositionInfo info;
};

inline void setParameter(QuorvaneAudioProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.apvts.getParameter(id);
    // A failed assertion returns from this helper only; the calling test carries on.
    ASSERT_NE(parameter, nullptr) << id;
    parameter->setValueNotifyingHost(parameter->convertTo0to1(plainValue));
}

// The caller keeps the phase, so successive calls continue one unbroken sine. Each channel gets
// the same samples.
inline void fillSine(juce::AudioBuffer<float>& buffer, double frequency, double sampleRate, double& phase,
                     float amplitude = 0.5f)
{
    const double increment = juce::MathConstants<double>::twoPi * frequency / sampleRate;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const float value = amplitude * (float) std::sin(phase);
        phase += increment;
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            buffer.setSample(channel, i, value);
    }
}

inline bool allFinite(const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float value = buffer.getSample(channel, i);
            // Subnormal values fail as well as NaN and infinity; exact zero passes.
            if (! std::isfinite(value) || (value != 0.0f && std::fpclassify(value) == FP_SUBNORMAL))
                return false;
        }
    return true;
}

// A processor prepared at a rate and block size, with a transport attached.
struct PreparedProcessor
{
    explicit PreparedProcessor(double rate = 48000.0, int block = 512) : sampleRate(rate), blockSize(block)
    {
        processor.setPlayHead(&playHead);
        playHead.set(120.0, 0.0, true, sampleRate);
        processor.prepareToPlay(sampleRate, blockSize);
    }

    void process(juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        processor.processBlock(buffer, midi);
    }

    // Processes a whole buffer in host blocks of the prepared size, moving the transport along.
    void processInBlocks(juce::AudioBuffer<float>& buffer, juce::MidiBuffer* midi = nullptr)
    {
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            // The last block may be shorter: 845 samples in blocks of 256 end with one of 77.
            const int length = juce::jmin(blockSize, buffer.getNumSamples() - start);
            // This buffer refers to the caller's samples, so the processor's output lands in
            // place.
            juce::AudioBuffer<float> block(buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
            juce::MidiBuffer blockMidi;
            if (midi != nullptr)
                for (const auto event : *midi)
                    if (event.samplePosition >= start && event.samplePosition < start + length)
                        blockMidi.addEvent(event.getMessage(), event.samplePosition - start);
            processor.processBlock(block, blockMidi);
            if (playHead.info.getIsPlaying())
                advanceTransport(length);
        }
    }

    void advanceTransport(int samples)
    {
        const double seconds = playHead.info.getTimeInSeconds().orFallback(0.0) + samples / sampleRate;
        playHead.set(playHead.info.getBpm().orFallback(120.0), seconds, playHead.info.getIsPlaying(), sampleRate);
    }

    double sampleRate;
    int blockSize;
    // Declared before the processor so that it is destroyed after it, as the processor is given
    // its address.
    FakePlayHead playHead;
    QuorvaneAudioProcessor processor;
};
} // namespace kvn::test
