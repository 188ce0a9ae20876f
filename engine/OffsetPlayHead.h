#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kvn
{
// Reports the host's position moved on by a number of samples, so that a host block processed
// in pieces shows each piece the transport time at which the piece starts.
class OffsetPlayHead : public juce::AudioPlayHead
{
public:
    void setSource(juce::AudioPlayHead* host, int offsetSamples, double sampleRate);
    juce::Optional<PositionInfo> getPosition() const override;

private:
    juce::AudioPlayHead* source = nullptr;
    int offset = 0;
    double rate = 44100.0;
};
} // namespace kvn
