#pragma once

#include "engine/dsp/FilterSlotBinding.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>
#include <atomic>

namespace kvn
{
// One topology-preserving one-pole low-pass stage of the ladder.
class VAOnePoleFilter
{
public:
    virtual ~VAOnePoleFilter() = default;

    double alpha = 1.0;
    double beta = 0.0;
    double state = 0.0;
};

// Four-pole zero-delay-feedback ladder of one filter slot; its output is a fixed mix of the loop
// input and the four stage outputs chosen by the slot's filter type.
class StereoLadderFilter : public FilterSlotBinding
{
public:
    StereoLadderFilter();

    void setSamplerate(float newSampleRate);
    void processBlock(juce::dsp::AudioBlock<float>& block);
    void reset();

    // The weights of the loop input and the four stage outputs for a filter type id.
    static const float* tapMixForType(int type);

    VAOnePoleFilter stages[8];
    std::atomic<int> mode { 10 };
    juce::SmoothedValue<float> cutoffRamp;
    juce::AudioBuffer<float>* freqModulation = nullptr;
    juce::AudioBuffer<float>* resModulation = nullptr;
    float sampleRate = -1.0f;
    float inverseSampleRate = -1.0f;
    float cutoff[2] { 0.0f, 0.0f };
    float feedback[2] { 0.0f, 0.0f };
    float cachedCutoff[2] { -1.0f, -1.0f };
    float cachedFeedback[2] { -1.0f, -1.0f };
    std::atomic<float> displayFreq[2] { 100000.0f, 100000.0f };
    std::atomic<float> displayRes[2] { 0.0f, 0.0f };
    double loopFactor[2] { 1.0, 1.0 };
    float tapMix[5] { 0.0f, 0.0f, 0.0f, 0.0f, 1.0f };

private:
    void updateControls(int sampleIndex, bool enabled);
    void updateCoefficients(int channel);
    void updateOutputRow();
    void processSamples(float* const* channels, int start, int numSamples);

    // The loop solved once per coefficient change: for each channel, the loop input u and the
    // stage outputs y1..y4 as weights of (s1, s2, s3, s4, x). Per sample the filter is then a
    // product of this matrix with the state, whose chain of dependent operations is a quarter
    // as long as the stage-by-stage form's.
    double loopRows[2][5][5] {};
    // The same rows as the samples loop reads them, left and right side by side: the next
    // states s' = 2 y - s, and the output mix of u and y1..y4.
    alignas(16) double stateRows[4][5][2] {};
    alignas(16) double outputRow[5][2] {};

    // Raised by the type listener and by a new sample rate, on threads other than the audio
    // thread; the audio thread then recomputes the coefficients at its next control step.
    std::atomic<bool> coefficientsStale { true };
};
} // namespace kvn
