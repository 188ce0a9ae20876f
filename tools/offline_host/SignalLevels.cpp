/*
 * Measures a buffer in one pass per channel, feeding both that channel's level and the running
 * totals behind the overall one, then prints the results as linear values and decibels. Samples
 * that are not finite are left out of peak, sum and divisor alike, since a single NaN would spoil
 * the whole RMS.
 */
#include "SignalLevels.h"

#include "OutputLine.h"

#include <cmath>
#include <limits>

namespace kvn
{

SignalLevels SignalLevels::measure (const juce::AudioBuffer<float>& audio)
{
    SignalLevels levels;
    double totalSquares = 0.0;
    juce::int64 totalFinite = 0;

    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        Level level;
        double squares = 0.0;
        juce::int64 finite = 0;
        const auto* samples = audio.getReadPointer (ch);

        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            if (! std::isfinite (samples[i]))
            {
                ++levels.nonFiniteSamples;
                continue;
            }

            const double x = samples[i];
            level.peak = juce::jmax (level.peak, std::abs (x));
            squares += x * x;
            ++finite;
        }

        // Divides by the finite count, not the buffer length: 0.5, NaN, -0.5 gives an RMS of 0.5.
        // A channel with no finite sample reads 0.
        level.rms = finite > 0 ? std::sqrt (squares / (double) finite) : 0.0;
        levels.channels.push_back (level);
        levels.all.peak = juce::jmax (levels.all.peak, level.peak);
        totalSquares += squares;
        totalFinite += finite;
    }

    // Taken from the summed squares, because channel RMS values cannot simply be averaged: equally
    // long channels at 1 and 0 give 0.707, not 0.5.
    levels.all.rms = totalFinite > 0 ? std::sqrt (totalSquares / (double) totalFinite) : 0.0;
    return levels;
}

double SignalLevels::toDecibels (double linear)
{
    return linear > 0.0 ? 20.0 * std::log10 (linear) : -std::numeric_limits<double>::infinity();
}

void SignalLevels::print() const
{
    const auto printLevel = [] (const juce::String& channel, const Level& level) {
        OutputLine ("peak").add (channel).add (level.peak).add (toDecibels (level.peak)).print();
        OutputLine ("rms").add (channel).add (level.rms).add (toDecibels (level.rms)).print();
    };

    printLevel ("all", all);

    for (size_t ch = 0; ch < channels.size(); ++ch)
        printLevel (juce::String ((int) ch), channels[ch]);

    OutputLine ("non_finite").add (nonFiniteSamples).print();
}

} // namespace kvn
