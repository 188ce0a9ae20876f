#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <string>

namespace kvn::e2e
{
struct DecodedWav
{
    juce::AudioBuffer<float> audio; // empty when the bytes are not a WAV file
    double sampleRate = 0.0;
};

// The offline host's WAV output, decoded by JUCE's reader.
inline DecodedWav decodeWav(const std::string& bytes)
{
    DecodedWav wav;
    auto stream = std::make_unique<juce::MemoryInputStream>(bytes.data(), bytes.size(), false);
    std::unique_ptr<juce::AudioFormatReader> reader(juce::WavAudioFormat().createReaderFor(stream.release(), true));
    if (reader != nullptr)
    {
        wav.sampleRate = reader->sampleRate;
        wav.audio.setSize((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read(&wav.audio, 0, wav.audio.getNumSamples(), 0, true, true);
    }
    return wav;
}
} // namespace kvn::e2e
