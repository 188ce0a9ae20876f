/*
 * Bounces an input buffer through a plug-in faster or slower than real time, with notes and
 * transport following the sample position. Notes first become one sorted event list, which the
 * block loop then consumes front to back with a single iterator. The plug-in is prepared once
 * before the loop and released after it, so its state carries over from block to block.
 */
#include "OfflineRenderer.h"

#include "TransportPlayHead.h"

#include <algorithm>
#include <cmath>

namespace kvn
{

std::vector<OfflineRenderer::TimedMidi> OfflineRenderer::scheduleNotes (const Settings& settings,
                                                                        juce::int64 totalSamples)
{
    constexpr int midiChannel = 1;
    std::vector<TimedMidi> events;

    for (const auto& note : settings.notes)
    {
        const auto on = (juce::int64) std::llround (note.startSeconds * settings.sampleRate);
        // A note always lasts at least one sample, so its off never lands before its on.
        const auto off = std::max (on + 1, (juce::int64) std::llround ((note.startSeconds + note.lengthSeconds)
                                                                       * settings.sampleRate));
        // At 48000 Hz a note at 1.0 s with length 0 gives an on at 48000 and an off at 48001.
        events.push_back ({ on, juce::MidiMessage::noteOn (midiChannel, note.noteNumber, (juce::uint8) note.velocity) });
        events.push_back ({ off, juce::MidiMessage::noteOff (midiChannel, note.noteNumber) });
    }

    // At one sample, note-offs go first so that a note ending where the next one starts does not cut it.
    std::stable_sort (events.begin(), events.end(), [] (const TimedMidi& a, const TimedMidi& b) {
        return a.sample != b.sample ? a.sample < b.sample : (a.message.isNoteOff() && b.message.isNoteOn());
    });

    // Events are dropped one by one, not in pairs: a note still held at the end keeps its on and
    // loses its off.
    events.erase (std::remove_if (events.begin(), events.end(),
                                  [totalSamples] (const TimedMidi& e) { return e.sample >= totalSamples; }),
                  events.end());
    return events;
}

juce::AudioBuffer<float> OfflineRenderer::render (juce::AudioProcessor& plugin, const juce::AudioBuffer<float>& input,
                                                  const Settings& settings)
{
    const int numInputs = plugin.getTotalNumInputChannels();
    const int numOutputs = plugin.getTotalNumOutputChannels();
    const int totalSamples = input.getNumSamples();
    jassert (input.getNumChannels() == numInputs);

    TransportPlayHead playHead (settings.sampleRate, settings.bpm, settings.startBeats, settings.playing);
    const auto midiEvents = scheduleNotes (settings, totalSamples);
    auto nextEvent = midiEvents.begin();

    // The buffer starts uninitialised; the loop's blocks cover every sample of it.
    juce::AudioBuffer<float> output (numOutputs, totalSamples);
    // The plug-in works in place, so the block needs room for whichever side has more channels.
    juce::AudioBuffer<float> blockBuffer (std::max (numInputs, numOutputs), settings.blockSize);
    juce::MidiBuffer midi;

    plugin.setNonRealtime (true);
    plugin.setPlayHead (&playHead);
    plugin.prepareToPlay (settings.sampleRate, settings.blockSize);

    for (int start = 0; start < totalSamples; start += settings.blockSize)
    {
        // For 48000 samples in blocks of 512, the last block starts at 47616 and holds 384.
        const int length = std::min (settings.blockSize, totalSamples - start);
        // A view of the first samples of the block buffer, so the plug-in sees the shorter last block.
        juce::AudioBuffer<float> block (blockBuffer.getArrayOfWritePointers(), blockBuffer.getNumChannels(), length);
        block.clear();

        for (int ch = 0; ch < numInputs; ++ch)
            block.copyFrom (ch, 0, input, ch, start, length);

        midi.clear();

        // Relies on the sorted order. An event at sample 24000 falls in the block starting at
        // 23552 and gets offset 448.
        for (; nextEvent != midiEvents.end() && nextEvent->sample < start + length; ++nextEvent)
            midi.addEvent (nextEvent->message, (int) (nextEvent->sample - start));

        playHead.setRenderPosition (start);
        plugin.processBlock (block, midi);

        for (int ch = 0; ch < numOutputs; ++ch)
            output.copyFrom (ch, start, block, ch, 0, length);
    }

    plugin.releaseResources();
    // The play head is local to this call, so the plug-in must let go of its pointer before
    // returning.
    plugin.setPlayHead (nullptr);
    return output;
}

} // namespace kvn
