#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace kvn
{

/** The host transport in 4/4: a tempo, a start position in quarter notes and a playing flag.
    While playing, the position follows the rendered samples; a stopped transport stands at the start position. */
class TransportPlayHead : public juce::AudioPlayHead
{
public:
    TransportPlayHead (double sampleRate, double bpm, double startBeats, bool playing);

    /** Moves the transport to the block that starts at this sample of the render. */
    void setRenderPosition (juce::int64 renderSample) noexcept;

    /** Starts or stops the transport, as a DAW's user does between blocks. */
    void setPlaying (bool isPlaying) noexcept;

    juce::Optional<PositionInfo> getPosition() const override;

private:
    const double sampleRate;
    const double bpm;
    const double startBeats;
    bool playing;
    juce::int64 renderSample = 0;
};

} // namespace kvn
