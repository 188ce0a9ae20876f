#pragma once

#include "engine/PluginProcessor.h"
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace kvn::fuzz
{
// One prepared processor for the whole run: building one per input would spend nearly all the
// time in construction. Each input starts from the state of a fresh processor, then is read, and
// a block is processed with whatever state came of it, so that the audio thread's side of a load
// (requests, rows, curves) runs too. Notices are dropped: a fuzzer has no one to show them to.
class FuzzProcessor
{
public:
    // Both live until the process ends and are never destroyed: at exit JUCE's own statics may
    // already be gone when a static shutdown would need them.
    static FuzzProcessor& get()
    {
        static const auto* initialiser = new juce::ScopedJuceInitialiser_GUI();
        static auto* instance = new FuzzProcessor();
        juce::ignoreUnused(initialiser);
        return *instance;
    }

    QuorvaneAudioProcessor& fresh()
    {
        processor.jsonToApvts(freshDocument);
        return processor;
    }

    void processBlock()
    {
        for (int i = 0; i < blockSize; ++i)
            for (int channel = 0; channel < 2; ++channel)
                buffer.setSample(channel, i, (float) ((i * 37 + channel * 11) % 64) / 32.0f - 1.0f);
        processor.processBlock(buffer, midi);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                if (! std::isfinite(buffer.getSample(channel, i)))
                    __builtin_trap();
    }

private:
    static constexpr int blockSize = 64;

    FuzzProcessor()
    {
        processor.presetDocument.notifyUser = [](const PresetDocument::Notice&) {};
        processor.prepareToPlay(48000.0, blockSize);
        processor.apvtsToJson(freshDocument);
        midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 0);
        midi.addEvent(juce::MidiMessage::noteOff(1, 60), blockSize - 1);
    }

    QuorvaneAudioProcessor processor;
    nlohmann::json freshDocument;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
};
} // namespace kvn::fuzz
