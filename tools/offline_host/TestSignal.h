#pragma once

#include "HostOptions.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace kvn
{

/** Generated input signals: the same deterministic signal on every channel. Sine and sweep peak at 0.5. */
class TestSignal
{
public:
    struct Transport
    {
        double sampleRate;
        double bpm;
        double startBeats;
    };

    static juce::AudioBuffer<float> generate (const SignalSpec& spec, int numChannels, int numSamples,
                                              const Transport& transport, int seed);

private:
    static void fillDrums (float* out, int numSamples, const Transport& transport, int seed);
    static void fillSweep (float* out, int numSamples, double sampleRate);
};

} // namespace kvn
