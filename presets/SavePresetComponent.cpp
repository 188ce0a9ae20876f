#include "presets/SavePresetComponent.h"

namespace kvn
{
SavePresetComponent::SavePresetComponent(QuorvaneEditor& owner, juce::AudioProcessorValueTreeState& state,
                                         PatchSelector& selector)
    : editor(owner), apvts(state), patchSelector(selector)
{
}

SavePresetComponent::~SavePresetComponent() = default;

void SavePresetComponent::getColorTheme() {}
} // namespace kvn
