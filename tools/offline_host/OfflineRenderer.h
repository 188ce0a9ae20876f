#pragma once

#include "HostOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace kvn
{

/** Runs audio through a plug-in block by block, as a DAW's offline bounce does: prepared once,
    a play head moved to each block, MIDI notes at their sample positions, released at the end. */
class OfflineRenderer
{
public:
    struct Settings
    {
        double sampleRate;
        int blockSize;
        double bpm;
        double startBeats;
        bool playing;
        std::vector<NoteEvent> notes;
    };

    /** The input holds one channel per plug-in input channel; the result one per output channel. */
    static juce::AudioBuffer<float> render (juce::AudioProcessor& plugin, const juce::AudioBuffer<float>& input,
                                            const Settings& settings);

    struct TimedMidi
    {
        juce::int64 sample;
        juce::MidiMessage message;
    };

    /** The on and off events of the settings' notes that start before totalSamples, in order. */
    static std::vector<TimedMidi> scheduleNotes (const Settings& settings, juce::int64 totalSamples);
};

} // namespace kvn
