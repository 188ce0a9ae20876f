#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

namespace kvn
{

/** Whole WAV files in memory: the offline host reads its input and writes its output this way. */
struct WavFile
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;

    /** Throws HostError when the file is missing, not a WAV, has no channels or is longer than maxSamples. */
    static WavFile read (const juce::File& file, juce::int64 maxSamples);

    /** Writes 32-bit float (bitsPerSample 32) or integer PCM; throws HostError on failure. */
    static void write (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                       int bitsPerSample);
};

} // namespace kvn
