#pragma once

#include "engine/PluginProcessor.h"
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace kvn::fuzz
{
// A prepared processor for one input: it reads the input, then processes a block with whatever
// state came of it, so that the audio thread's side of a load (requests, rows, curves) runs too.
// Notices are dropped: a fuzzer has no one to show them to.
class FuzzProcessor
{
public:
    FuzzProcessor()
    {
        processor.presetDocument.notifyUser = [](const PresetDocument::Notice&) {};
        processor.prepareToPlay(48000.0, blockSize);
    }

    void processBlock()
    {
        juce::AudioBuffer<float> buffer(2, blockSize);
        for (int i = 0; i < blockSize; ++i)
            for (int channel = 0; channel < 2; ++channel)
                buffer.setSample(channel, i, (float) ((i * 37 + channel * 11) % 64) / 32.0f - 1.0f);
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 0);
        processor.processBlock(buffer, midi);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                if (! std::isfinite(buffer.getSample(channel, i)))
                    __builtin_trap();
    }

    static constexpr int blockSize = 64;
    QuorvaneAudioProcessor processor;
};

// JUCE's message manager lives for the whole run, on the fuzzer's thread.
inline void initialiseJuce()
{
    static juce::ScopedJuceInitialiser_GUI juce;
}
} // namespace kvn::fuzz
