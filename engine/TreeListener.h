#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>

namespace kvn
{
// Adapts parameter changes of the parameter store to one callable.
class TreeListener : public juce::AudioProcessorValueTreeState::Listener
{
public:
    ~TreeListener() override = default;

    void parameterChanged(const juce::String& parameterID, float newValue) override
    {
        if (onValueChange)
            onValueChange(parameterID, newValue);
    }

    std::function<void(const juce::String& parameterID, float newValue)> onValueChange;
};

// Adapts property changes of a value tree (the settings that are not parameters) to one callable.
class TreeListenerNonParam : public juce::ValueTree::Listener
{
public:
    ~TreeListenerNonParam() override = default;

    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override
    {
        onValueChange(tree, property);
    }
    void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree&) override {}
    void valueTreeChildRemoved(juce::ValueTree&, juce::ValueTree&, int) override {}
    void valueTreeChildOrderChanged(juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged(juce::ValueTree&) override {}

    std::function<void(juce::ValueTree&, const juce::Identifier&)> onValueChange =
        [](juce::ValueTree&, const juce::Identifier&) {};
};
} // namespace kvn
