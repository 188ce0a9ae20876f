#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace kvn
{

/** Peak and RMS of rendered audio, over the finite samples; NaN and infinity are counted apart. */
struct SignalLevels
{
    struct Level
    {
        double peak = 0.0;
        double rms = 0.0;
    };

    Level all;
    std::vector<Level> channels;
    juce::int64 nonFiniteSamples = 0;

    static SignalLevels measure (const juce::AudioBuffer<float>& audio);

    static double toDecibels (double linear);

    /** Prints "peak" and "rms" lines for all channels and for each channel, then "non_finite". */
    void print() const;
};

} // namespace kvn
