#pragma once

#include "TransportPlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace kvn
{

/** Blocks of silence run through a plug-in on a thread of their own at the pace of real time, as a
    DAW's audio thread runs them while the plug-in's window is open; the transport plays or stands. */
class LiveAudio : private juce::Thread
{
public:
    LiveAudio (juce::AudioProcessor& plugin, double sampleRate, int blockSize, double bpm, bool playing);

    /** Stops the thread, then releases the plug-in's resources. */
    ~LiveAudio() override;

private:
    void run() override;

    juce::AudioProcessor& plugin;
    const double sampleRate;
    const int blockSize;
    TransportPlayHead playHead;
};

} // namespace kvn
