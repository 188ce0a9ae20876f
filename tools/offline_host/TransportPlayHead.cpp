/*
 * Derives the whole musical position afresh on each getPosition() call from the fixed tempo and
 * start plus the last render sample set, so no rounding error builds up between blocks. The render
 * position must be set before a block is processed for the plug-in to see that block's time.
 */
#include "TransportPlayHead.h"

#include <cmath>

namespace kvn
{

TransportPlayHead::TransportPlayHead (double rate, double tempo, double start, bool isPlaying)
    : sampleRate (rate), bpm (tempo), startBeats (start), playing (isPlaying)
{
}

void TransportPlayHead::setRenderPosition (juce::int64 sample) noexcept
{
    renderSample = sample;
}

void TransportPlayHead::setPlaying (bool isPlaying) noexcept
{
    playing = isPlaying;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> TransportPlayHead::getPosition() const
{
    constexpr int beatsPerBar = 4;
    // At 48000 Hz and 120 bpm a beat is 24000 samples; starting at beat 6 with 48000 samples
    // rendered gives ppq 8, sample 192000, 4 seconds and bar 2.
    const double samplesPerBeat = sampleRate * 60.0 / bpm;
    const auto elapsedSamples = playing ? renderSample : 0;
    const double ppq = startBeats + (double) elapsedSamples / samplesPerBeat;
    const auto timeInSamples = (juce::int64) std::llround (startBeats * samplesPerBeat) + elapsedSamples;

    PositionInfo info;
    info.setBpm (bpm);
    info.setTimeSignature (TimeSignature { beatsPerBar, 4 });
    info.setTimeInSamples (timeInSamples);
    info.setTimeInSeconds ((double) timeInSamples / sampleRate);
    info.setPpqPosition (ppq);
    info.setPpqPositionOfLastBarStart (std::floor (ppq / beatsPerBar) * beatsPerBar);
    info.setBarCount ((juce::int64) std::floor (ppq / beatsPerBar));
    info.setIsPlaying (playing);
    info.setIsRecording (false);
    info.setIsLooping (false);
    return info;
}

} // namespace kvn
