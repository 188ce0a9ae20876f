/*
 * Holds the plug-in's engine state in one object: the parameter store with its child trees, the
 * modulation matrix, four curve generators and two slots of filters. The preset document works on
 * these members directly through its reference to the processor. A load sets the parameters first,
 * then hands the tree settings to the message thread, replaces the curves, swaps the routings and
 * finally requests a clear of both slots. Because a host may load or save on a thread of its own,
 * the shared members rely on atomics, locks or that hand-over.
 */
#pragma once

#include "engine/ModMatrix.h"
#include "engine/ModulationData.h"
#include "engine/PresetDocument.h"
#include "engine/ThreadSafeMSEGData.h"
#include "engine/TreeListener.h"
#include "engine/dsp/MSEG.h"
#include "engine/dsp/StereoAmp.h"
#include "engine/dsp/StereoCombFilter.h"
#include "engine/dsp/StereoFormantFilter.h"
#include "engine/dsp/StereoLadderFilter.h"
#include "engine/OffsetPlayHead.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>
#include <atomic>
#include <memory>

namespace kvn
{
class QuorvaneEditor;

class QuorvaneAudioProcessor : public juce::AudioProcessor
{
public:
    QuorvaneAudioProcessor();
    ~QuorvaneAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    void reset() override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    // The whole state as the preset document, and the loaders of stored documents.
    void apvtsToJson(nlohmann::json& document);
    void jsonToApvts(const nlohmann::json& document);
    void loadStateFromBinaryData(const void* data, size_t size);
    void loadStateFromLocation(juce::StringRef path);
    void loadStateWithFileChooser();

    // Asks the audio thread to clear the filter memories of a slot (0 or 1) before its next block.
    void requestSlotClear(int slot);

    std::atomic<int> filterTypes[2] { 10, 90 };
    ModMatrix modMatrix;
    juce::AudioProcessorValueTreeState apvts;
    TreeListenerNonParam routingListener;
    TreeListenerNonParam filterTypeListener;
    TreeListener enabledListener;
    // A preset load sets only properties these trees already have and skips unknown names. Numbers
    // for the misc and filter trees are stored unrounded: 2.7 stays 2.7.
    juce::ValueTree miscTree, stringTree, filterTree;
    std::atomic<int> routingMode { 2 };
    MSEG msegs[4];
    // Entry k belongs to generator k in `msegs`: a load replaces the data here, then raises that
    // generator's change flag.
    ThreadSafeMSEGData msegData[4];
    StereoLadderFilter ladderFilters[2];
    StereoFormantFilter formantFilters[2];
    StereoCombFilter combFilters[2];
    StereoAmp amps[2];
    // Not owned, and null when there is no editor, so test it before use.
    QuorvaneEditor* openEditor = nullptr;
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::atomic<float>* dryWetValue = nullptr;
    std::atomic<float>* enabledValue = nullptr;
    juce::AudioBuffer<float> parallelBuffer, dryBuffer, stereoBuffer;
    // Keeps a pointer to `modMatrix`, which must stay declared above it. Code needing both locks
    // takes `routingsLock` before `matrixLock`.
    ModulationData modulationData { &modMatrix };
    // Declared after the trees and matrix, so it is destroyed before them; its destructor clears
    // the flag that queued message-thread work checks.
    PresetDocument presetDocument { *this };

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    void createChildTrees();
    void bindListeners();
    void bindDsp();

    void honourRequests();
    void clearSlot(int slot);
    void processPiece(float* const* channels, int numSamples, const juce::MidiBuffer& midi,
                      juce::AudioPlayHead* playHead);
    void runSlot(int slot, juce::dsp::AudioBlock<float>& block);

    // A flag keeps no count: requests raised before it is taken merge into one clear.
    std::atomic<bool> slotClearRequested[2] { false, false };
    int preparedBlockSize = 0;
    double preparedSampleRate = 44100.0;
    juce::AudioBuffer<float> monoBuffer;
    juce::MidiBuffer pieceMidi;
    OffsetPlayHead pieceHead;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QuorvaneAudioProcessor)
};
} // namespace kvn
