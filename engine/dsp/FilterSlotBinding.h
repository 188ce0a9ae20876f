#pragma once

#include "engine/SafeNumbers.h"
#include "engine/TreeListener.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <string>

namespace kvn
{
// A cutoff moved by a modulation value m: 128 · m semitones, held within 20..20000 Hz. No
// modulation leaves the cutoff as it is.
float modulatedCutoff(float cutoff, float modulation);

// A filter-type id read from a value tree: an integer by truncation, 0 for anything that is not a
// number in the range of int.
int filterTypeFromVar(const juce::var& value);

// What the ladder and the comb of a slot share: the raw values of the slot's frequency, resonance
// and power switch, and a listener on the slot's type in the "filter" tree, attached for the
// object's lifetime. The owner sets the listener's callback.
class FilterSlotBinding
{
public:
    void setAPVTS(juce::AudioProcessorValueTreeState* apvts, juce::ValueTree* filterTree, const std::string& slot);

    TreeListenerNonParam typeListener;
    std::atomic<float>* freqParam = nullptr;
    std::atomic<float>* resParam = nullptr;
    std::atomic<float>* enabledParam = nullptr;
    juce::Identifier typeId;

protected:
    FilterSlotBinding() = default;
    ~FilterSlotBinding();

private:
    juce::ValueTree* listenedTree = nullptr;

    JUCE_DECLARE_NON_COPYABLE(FilterSlotBinding)
};
} // namespace kvn
