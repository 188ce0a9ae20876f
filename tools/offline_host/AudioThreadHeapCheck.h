#pragma once

#include "HeapCallCounter.h"
#include "HostOptions.h"
#include "OfflineRenderer.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace kvn
{

/** Plays blocks through a plug-in on an audio thread of its own while the message thread runs, as
    a DAW does, and counts the plug-in's heap calls inside each process call. Between blocks the
    host does what a DAW's session does: automation, notes, transport moves, bypass switches on the
    audio thread, and state restores on the message thread while the audio thread waits. */
class AudioThreadHeapCheck
{
public:
    struct Settings
    {
        OfflineRenderer::Settings render; // the blocks, the play head and the notes, as for a render
        HeapCheckActions actions;
    };

    struct Result
    {
        int blocks = 0;
        HeapCallCounter::Counts counts;
        int blocksWithCalls = 0;
        int restores = 0;
        int jumps = 0;
        int stops = 0;
        int bypassedBlocks = 0;
    };

    /** The plug-in's code must be watched already (HeapCallCounter::watchObjectsIn). The input
        holds one channel per plug-in input channel and the samples of every block; the states are
        restored in turn. Runs the message loop on the calling thread, the message thread. */
    static Result run (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                       const std::vector<juce::MemoryBlock>& states, const Settings& settings);
};

} // namespace kvn
