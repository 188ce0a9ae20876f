#pragma once

#include "engine/dsp/FilterSlotBinding.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>
#include <atomic>
#include <vector>

namespace kvn
{
// Feedback comb of one filter slot: one interpolated delay line per channel whose length is one
// period of the comb frequency, fed back with positive (type 220) or negative (type 230) sign.
class StereoCombFilter : public FilterSlotBinding
{
public:
    StereoCombFilter();
    virtual ~StereoCombFilter() = default;

    // Allocates the delay lines: call it off the audio thread.
    void setSamplerate(float newSampleRate);
    void processBlock(juce::dsp::AudioBlock<float>& block);
    void reset();

    // The feedback gain 1 - (r - 1)^2 of a resonance r, limited to -1..1 so that resonance
    // modulation far outside 0..1 cannot make the loop grow without bound.
    static float feedbackGain(float resonance);

    juce::SmoothedValue<float> freqRamp;
    juce::AudioBuffer<float>* freqModulation = nullptr;
    juce::AudioBuffer<float>* resModulation = nullptr;
    std::atomic<float> displayFreq[2] { 0.0f, 0.0f };
    std::atomic<float> displayRes[2] { 0.0f, 0.0f };
    std::vector<float> delayLine[2];
    size_t delayLength = 0;
    int writeIndex = 0;
    std::atomic<int> feedbackSign { 1 };
    float sampleRate = -1.0f;

private:
    // One channel over one control step from the shared write position, with the step's delay
    // in samples and signed feedback gain.
    void runChannel(int channel, float* samples, int numSamples, float delay, float feedback);
};
} // namespace kvn
