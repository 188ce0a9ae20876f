#pragma once

#include "engine/dsp/BiquadFilter.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>
#include <atomic>
#include <string>

namespace kvn
{
// Vowel formant filter: three formant peaks, each as two peaking sections in series, blended
// between five vowels by the formant position, followed by two high shelves per channel.
class StereoFormantFilter
{
public:
    StereoFormantFilter();

    void setAPVTS(juce::AudioProcessorValueTreeState* apvts, const std::string& slot);
    void setSamplerate(double newSampleRate);
    void processBlock(juce::dsp::AudioBlock<float>& block);
    void reset();

    std::atomic<float>* formantParam = nullptr;
    std::atomic<float>* enabledParam = nullptr;
    std::atomic<float> displayFormant[2] { 0.0f, 0.0f };
    juce::AudioBuffer<float>* formantModulation = nullptr;

    // Per vowel A, I, O, E, U: three formants of {frequency in Hz, gain in dB}.
    float vowels[5][3][2] = {
        { { 1000.0f, 23.4f }, { 1364.0f, 19.4f }, { 2604.0f, 4.6f } },
        { { 320.0f, 23.4f }, { 3248.0f, 21.4f }, { 2600.0f, 5.7f } },
        { { 518.0f, 25.0f }, { 964.0f, 24.96f }, { 2700.0f, 7.0f } },
        { { 500.0f, 25.1f }, { 2300.0f, 24.4f }, { 2700.0f, 6.2f } },
        { { 326.0f, 26.4f }, { 800.0f, 24.0f }, { 2450.0f, 6.0f } },
    };

    // [formant][channel][stage]
    BiquadEQ peaks[3][2][2];
    // Left final, left first, right final, right first; each left shelf computes its right partner.
    BiquadHighShelf shelves[4];

private:
    // The peaks of both channels for their vowel positions.
    void setVowelPositions(const float (&positions)[2]);
    // Both channels of a control step, left and right side by side.
    void processSamples(float* left, float* right, int numSamples);
    // One stage of peaks (0 or 1) over left/right pairs of samples; `output` may be `input`.
    void runPeakStage(int stage, const double* input, double* output, int numSamples);

    // The positions the peaks were last computed for; stale until the first step after a new
    // sample rate.
    float vowelPositions[2] { 0.0f, 0.0f };
    bool peaksStale = true;

    JUCE_DECLARE_NON_COPYABLE(StereoFormantFilter)
};
} // namespace kvn
