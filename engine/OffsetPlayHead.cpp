/*
 * Wraps the host's play head and shifts a playing transport's sample, second and quarter-note
 * positions by a fixed offset. Call setSource before each piece; the host pointer is not owned and
 * may be null, and the rate must not be 0.
 */
#include "engine/OffsetPlayHead.h"

namespace kvn
{
void OffsetPlayHead::setSource(juce::AudioPlayHead* host, int offsetSamples, double sampleRate)
{
    source = host;
    offset = offsetSamples;
    rate = sampleRate;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> OffsetPlayHead::getPosition() const
{
    if (source == nullptr)
        return {};

    auto position = source->getPosition();
    // A stopped transport does not move during the block, so its position is right for each piece.
    if (! position.hasValue() || ! position->getIsPlaying())
        return position;

    const double seconds = offset / rate;
    if (auto samples = position->getTimeInSamples())
        position->setTimeInSamples(*samples + offset);
    if (auto time = position->getTimeInSeconds())
        position->setTimeInSeconds(*time + seconds);
    // At 48000 Hz an offset of 24000 samples is 0.5 s, which at 120 bpm adds one quarter note.
    // Without a tempo the shift cannot be computed and the position stays as it is.
    if (auto ppq = position->getPpqPosition())
        if (auto bpm = position->getBpm())
            position->setPpqPosition(*ppq + seconds * *bpm / 60.0);
    return position;
}
} // namespace kvn
