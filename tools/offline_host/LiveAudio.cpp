/*
 * Feeds a plug-in silent blocks for as long as the object lives. The constructor prepares the
 * plug-in before the thread starts, and the destructor stops the thread before releasing, so
 * processing stays between the two. The thread moves the shared play head ahead of each block.
 */
#include "LiveAudio.h"

#include <cmath>

namespace kvn
{

LiveAudio::LiveAudio (juce::AudioProcessor& p, double rate, int block, double bpm, bool playing)
    : juce::Thread ("live audio"), plugin (p), sampleRate (rate), blockSize (block), playHead (rate, bpm, 0.0, playing)
{
    plugin.setNonRealtime (false);
    plugin.setPlayHead (&playHead);
    plugin.prepareToPlay (sampleRate, blockSize);
    startThread (juce::Thread::Priority::high);
}

LiveAudio::~LiveAudio()
{
    stopThread (2000);
    plugin.releaseResources();
    plugin.setPlayHead (nullptr);
}

void LiveAudio::run()
{
    juce::AudioBuffer<float> block (std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()),
                                    blockSize);
    juce::MidiBuffer midi;
    const double blockMs = 1000.0 * blockSize / sampleRate;
    const double start = juce::Time::getMillisecondCounterHiRes();

    for (juce::int64 index = 0; ! threadShouldExit(); ++index)
    {
        block.clear();
        midi.clear();
        playHead.setRenderPosition (index * blockSize);
        plugin.processBlock (block, midi);

        // Each block is due at its place in real time; a late one does not make the next wait.
        const double due = start + (double) (index + 1) * blockMs;
        // Due times count from the start, so rounding a wait up adds no drift: at 48000 Hz,
        // 512-sample blocks fall due every 10.67 ms.
        const double wait = due - juce::Time::getMillisecondCounterHiRes();

        if (wait > 0.0)
            juce::Thread::wait (std::ceil (wait));
    }
}

} // namespace kvn
