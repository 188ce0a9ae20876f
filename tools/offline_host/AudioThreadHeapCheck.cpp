#include "AudioThreadHeapCheck.h"

#include "HostError.h"
#include "HostState.h"
#include "OfflineRenderer.h"
#include "ParameterAccess.h"
#include "TransportPlayHead.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace juce
{
// One step of JUCE's Linux message loop, so the host runs the loop in plain sequential code.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace kvn
{
namespace
{
using Settings = AudioThreadHeapCheck::Settings;
using TimedMidi = OfflineRenderer::TimedMidi;

/** The notes, then the all-notes-off controllers, in the order of their samples. */
std::vector<TimedMidi> scheduleMidi (const Settings& settings, juce::int64 totalSamples)
{
    auto events = OfflineRenderer::scheduleNotes (settings.render, totalSamples);

    constexpr int midiChannel = 1;

    for (const auto seconds : settings.actions.allNotesOffSeconds)
    {
        const auto sample = (juce::int64) std::llround (seconds * settings.render.sampleRate);

        if (sample < totalSamples)
            events.push_back ({ sample, juce::MidiMessage::allNotesOff (midiChannel) });
    }

    std::stable_sort (events.begin(), events.end(),
                      [] (const TimedMidi& a, const TimedMidi& b) { return a.sample < b.sample; });
    return events;
}

/** The host's audio thread. It runs the blocks one after another as fast as it can, does the
    host's work between them, and hands a state restore to the message thread, waiting for it. */
class AudioThread : public juce::Thread
{
public:
    AudioThread (juce::AudioPluginInstance& p, const juce::AudioBuffer<float>& in,
                 const std::vector<juce::MemoryBlock>& restoredStates, const Settings& s)
        : juce::Thread ("audio"),
          plugin (p),
          input (in),
          states (restoredStates),
          settings (s),
          render (settings.render),
          playHead (render.sampleRate, render.bpm, render.startBeats, render.playing),
          midiEvents (scheduleMidi (s, (juce::int64) s.actions.blocks * render.blockSize)),
          nextEvent (midiEvents.begin()),
          block (std::max (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), render.blockSize),
          playing (render.playing),
          jumpSamples ((juce::int64) std::llround (8 * 4 * render.sampleRate * 60.0 / render.bpm))
    {
        for (const auto& name : settings.actions.automated)
            automated.push_back (&ParameterAccess::find (plugin, name));

        if (settings.actions.bypassEvery > 0 && plugin.getBypassParameter() == nullptr)
            throw HostError ("the plug-in has no bypass parameter for the host to switch");
    }

    /** Message thread: the state to restore now, while the audio thread waits, or null. */
    const juce::MemoryBlock* takeRestoreRequest() noexcept { return restoreRequest.exchange (nullptr); }

    /** Message thread: the requested state is restored; the audio thread goes on. */
    void restored() { restoreDone.signal(); }

    bool finished() const noexcept { return done.load(); }

    juce::AudioPlayHead& getPlayHead() noexcept { return playHead; }

    /** Signalled when a restore is requested and when the blocks are done. */
    juce::WaitableEvent messageThreadWake;

    AudioThreadHeapCheck::Result result;

private:
    void run() override
    {
        const auto& actions = settings.actions;

        for (int index = 0; index < actions.blocks && ! threadShouldExit(); ++index)
        {
            if (index > 0 && ! moveBetweenBlocks (index))
                break;

            fillBlock (index);
            const bool bypassed = actions.bypassEvery > 0 && (index / actions.bypassEvery) % 2 == 1;
            process (bypassed);
            result.bypassedBlocks += bypassed ? 1 : 0;
            ++result.blocks;

            if (playing)
                position += render.blockSize;
        }

        done = true;
        messageThreadWake.signal();
    }

    /** What the host does before a block other than the first: restores, transport moves and
        automation. False when told to stop while it waited for a restore. */
    bool moveBetweenBlocks (int index)
    {
        const auto& actions = settings.actions;
        const auto due = [index] (int every) { return every > 0 && index % every == 0; };

        if (due (actions.restoreEvery) && ! restore())
            return false;

        if (due (actions.stopEvery))
        {
            playing = ! playing;
            playHead.setPlaying (playing);
            result.stops += playing ? 0 : 1;
        }

        if (due (actions.jumpEvery))
            position = result.jumps++ % 2 == 0 ? position + jumpSamples : 0;

        for (size_t i = 0; i < automated.size(); ++i)
            automated[i]->setValue (0.5f + 0.45f * std::sin (0.07f * (float) index + (float) i));

        return true;
    }

    /** The block's input, its notes and controllers, and the play head at its position. */
    void fillBlock (int index)
    {
        const juce::int64 start = (juce::int64) index * render.blockSize;
        block.clear();

        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            block.copyFrom (ch, 0, input, ch, (int) start, render.blockSize);

        midi.clear();

        for (; nextEvent != midiEvents.end() && nextEvent->sample < start + render.blockSize; ++nextEvent)
            midi.addEvent (nextEvent->message, (int) (nextEvent->sample - start));

        addNoteFlood();
        playHead.setRenderPosition (position);
    }

    void process (bool bypassed)
    {
        {
            const HeapCallCounter::Counting counting;

            if (bypassed)
                plugin.processBlockBypassed (block, midi);
            else
                plugin.processBlock (block, midi);
        }

        const auto counts = HeapCallCounter::takeCounts();
        result.counts += counts;
        result.blocksWithCalls += counts.total() > 0 ? 1 : 0;
    }

    /** Waits while the message thread restores the next state; false when told to stop meanwhile. */
    bool restore()
    {
        restoreRequest = &states[(size_t) result.restores % states.size()];
        messageThreadWake.signal();

        while (! restoreDone.wait (100))
            if (threadShouldExit())
                return false;

        ++result.restores;
        return true;
    }

    void addNoteFlood()
    {
        const int count = settings.actions.notesPerBlock;

        for (int i = 0; i < count; ++i)
        {
            const int sample = (int) ((juce::int64) i * render.blockSize / count);
            midi.addEvent (juce::MidiMessage::noteOn (1, i % 128, (juce::uint8) 100), sample);
            midi.addEvent (juce::MidiMessage::noteOff (1, i % 128), sample);
        }
    }

    juce::AudioPluginInstance& plugin;
    const juce::AudioBuffer<float>& input;
    const std::vector<juce::MemoryBlock>& states;
    const Settings settings;
    const OfflineRenderer::Settings& render;
    TransportPlayHead playHead;
    const std::vector<TimedMidi> midiEvents;
    std::vector<juce::AudioProcessorParameter*> automated;
    std::vector<TimedMidi>::const_iterator nextEvent;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
    juce::int64 position = 0;
    bool playing;
    const juce::int64 jumpSamples; // eight bars of 4/4
    std::atomic<const juce::MemoryBlock*> restoreRequest { nullptr };
    juce::WaitableEvent restoreDone;
    std::atomic<bool> done { false };
};
} // namespace

AudioThreadHeapCheck::Result AudioThreadHeapCheck::run (juce::AudioPluginInstance& plugin,
                                                        const juce::AudioBuffer<float>& input,
                                                        const std::vector<juce::MemoryBlock>& states,
                                                        const Settings& settings)
{
    AudioThread audio (plugin, input, states, settings);
    plugin.setNonRealtime (false);
    plugin.setPlayHead (&audio.getPlayHead());
    plugin.prepareToPlay (settings.render.sampleRate, settings.render.blockSize);
    audio.startThread (juce::Thread::Priority::high);

    while (! audio.finished())
    {
        if (const auto* state = audio.takeRestoreRequest())
        {
            HostState::restore (plugin, *state);
            audio.restored();
        }
        else if (! juce::dispatchNextMessageOnSystemQueue (true))
        {
            audio.messageThreadWake.wait (5);
        }
    }

    audio.stopThread (-1);
    plugin.releaseResources();
    plugin.setPlayHead (nullptr);
    return audio.result;
}

} // namespace kvn
