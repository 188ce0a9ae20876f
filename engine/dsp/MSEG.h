#pragma once

#include "engine/ModMatrix.h"
#include "engine/ThreadSafeMSEGData.h"
#include "engine/TreeListener.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace kvn
{
// One curve generator: moves a left and a right play position through its curve, from the host
// tempo, at a rate in hertz or from MIDI notes, and writes the smoothed, scaled value of both
// channels into `output` once every 32 samples (at sample 32 j of step j).
class MSEG : public ModMatrixChangeEnabled
{
public:
    // Control values are computed once per this many samples.
    static constexpr int stepSize = 32;
    // Notes are unique numbers 0..127, so the held-note list never needs more room.
    static constexpr size_t maxHeldNotes = 128;
    // Room reserved for the note and all-notes-off events of one block.
    static constexpr int maxMidiEventsPerBlock = 4096;

    MSEG();
    ~MSEG();

    void setAPVTS(juce::AudioProcessorValueTreeState* apvts, juce::ValueTree* misc, const std::string& index);
    void setSamplerate(float sampleRate, size_t blockSize);
    void setMidiBuffer(const juce::MidiBuffer& midi, int numSamples, int = 0);
    void processBlock(juce::dsp::AudioBlock<float>& block, juce::AudioPlayHead* playHead);

    // Another thread asks for the right play position to be realigned to the left one; honoured
    // at the start of the next block so it never overlaps the processing.
    void requestRightPhaseRealign();

    // Whether a block would change nothing: no routing uses the curve, it has stopped and cleared
    // its output, and no realignment waits.
    bool idle() const
    {
        return ! inUse.load(std::memory_order_relaxed) && ! isRunning.load(std::memory_order_relaxed)
               && output.hasBeenCleared() && ! rightPhaseRealignRequested.load(std::memory_order_relaxed);
    }

    std::atomic<bool> curveChanged { false };
    std::atomic<bool> isRunning { false };
    std::atomic<float> currentPhase[2] { 0.0f, 0.0f };
    std::atomic<float> currentSpeed[2] { 0.0f, 0.0f };

    TreeListenerNonParam miscListener;

    std::atomic<float>* rateParam = nullptr;
    std::atomic<float>* smoothParam = nullptr;
    std::atomic<float>* beatParam = nullptr;
    std::atomic<float>* scaleParam = nullptr;
    std::atomic<float>* gridXParam = nullptr;
    std::atomic<float>* gridYParam = nullptr;
    std::atomic<float>* randomParam = nullptr;

    std::atomic<bool> bipolar { false };
    float phase[2] { 0.0f, 0.0f };
    float smoothed[2] { 0.0f, 0.0f };
    float sampleRate = -1.0f;
    float inverseSampleRate = -1.0f;
    float rateHz = 0.0f;
    bool isStandalone = false;
    std::string index;
    float phaseIncrement = 0.0f;
    std::atomic<int> runMode { 10 };
    std::atomic<bool> syncToTrack { true };
    float bpm = 120.0f;
    std::atomic<bool> tempoSync { true };
    std::atomic<bool> markersMoved { false };
    std::atomic<float> tempoMultiplier { 1.0f };
    juce::int64 startTime = 0;
    std::vector<uint8_t> heldNotes;
    juce::MidiBuffer midiBuffer;

    ThreadSafeMSEGData* curve = nullptr;

    juce::AudioBuffer<float> output;
    juce::AudioBuffer<float>* scaleModulation = nullptr;
    juce::AudioBuffer<float>* rateModulation = nullptr;

    std::atomic<float> modulatedScale[2] { 1.0f, 1.0f };
    std::atomic<float> modulatedRate[2] { 1.0f, 1.0f };
    std::atomic<float> modulatedBeat[2] { 7.0f, 7.0f };

private:
    void onMiscChange(juce::ValueTree& tree, const juce::Identifier& property);
    void realignRightPhase();
    void restartAtOffsets();
    void redrawCurve();
    void applyMidiEvent(const juce::MidiMessage& message);
    float modulationAt(const juce::AudioBuffer<float>* buffer, int channel, int sample) const;
    // The time, in seconds, the sync-to-track positions are derived from.
    double trackTime(const juce::Optional<juce::AudioPlayHead::PositionInfo>& position) const;

    juce::ValueTree* miscTree = nullptr;
    juce::Identifier timeModeId, bipolarId, runModeId, brushId;
    std::atomic<bool> rightPhaseRealignRequested { false };
};
} // namespace kvn
