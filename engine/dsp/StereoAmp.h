/*
 * Holds the state of a stereo drive, pan and volume stage: pointers to its parameters and
 * modulation buffers, a volume and gain per channel, and atomics for display.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>
#include <atomic>
#include <limits>
#include <string>

namespace kvn
{
// Drive, pan and volume stage that follows the filter of a slot.
class StereoAmp
{
public:
    void setAPVTS(juce::AudioProcessorValueTreeState* apvts, const std::string& slot);
    void processBlock(juce::dsp::AudioBlock<float>& block);

    // Soft clipper: the [7/6] Padé approximant of tanh.
    static float saturate(float x);

    // These pointers are null until assigned and are not freed here, so their targets must outlive
    // their use.
    std::atomic<float>* driveParam = nullptr;
    std::atomic<float>* volParam = nullptr;
    std::atomic<float>* panParam = nullptr;
    std::atomic<float>* enabledParam = nullptr;
    juce::AudioBuffer<float>* driveModulation = nullptr;
    juce::AudioBuffer<float>* volModulation = nullptr;
    juce::AudioBuffer<float>* panModulation = nullptr;
    // Starts at the largest float, which no real decibel volume equals, so the first one differs
    // from it while gain is still 0.
    float cachedVolume[2] { std::numeric_limits<float>::max(), std::numeric_limits<float>::max() };
    float gain[2] { 0.0f, 0.0f };
    // Atomic, so another thread can read each value while audio runs.
    std::atomic<float> displayDrive[2] { 0.0f, 0.0f };
    std::atomic<float> displayVol[2] { 0.0f, 0.0f };
    std::atomic<float> displayPan { 0.0f };

private:
    void updateGain(int channel, float volumeDb);
};
} // namespace kvn
