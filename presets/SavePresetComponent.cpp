#include "presets/SavePresetComponent.h"

namespace kvn
{
SavePresetComponent::SavePresetComponent(QuorvaneEditor& owner, juce::AudioProcessorValueTreeState& state)
    : editor(owner), apvts(state)
{
}

SavePresetComponent::~SavePresetComponent() = default;

void SavePresetComponent::getColorTheme() {}
} // namespace kvn
