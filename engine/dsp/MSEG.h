#pragma once

#include "engine/ModMatrix.h"
#include "engine/ThreadSafeMSEGData.h"
#include "engine/TreeListener.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>
#include <string>

namespace kvn
{
class MSEG : public ModMatrixChangeEnabled
{
public:
    MSEG();

    void setAPVTS(juce::AudioProcessorValueTreeState* apvts, juce::ValueTree* misc, const std::string& index);
    void setSamplerate(float sampleRate, size_t blockSize);
    void setMidiBuffer(const juce::MidiBuffer& midi, int numSamples, int = 0);
    void processBlock(juce::dsp::AudioBlock<float>& block, juce::AudioPlayHead* playHead);

    // Another thread asks for the right play position to be realigned to the left one; honoured
    // at the start of the next block so it never overlaps the processing.
    void requestRightPhaseRealign();

    std::atomic<bool> curveChanged { false };
    std::atomic<bool> isRunning { false };
    std::atomic<float> currentPhase[2] { 0.0f, 0.0f };
    std::atomic<float> currentSpeed[2] { 0.0f, 0.0f };

    ThreadSafeMSEGData* curve = nullptr;
    bool isStandalone = false;
    juce::int64 startTime = 0;

    juce::AudioBuffer<float> output;
    juce::AudioBuffer<float>* scaleModulation = nullptr;
    juce::AudioBuffer<float>* rateModulation = nullptr;
};
} // namespace kvn
