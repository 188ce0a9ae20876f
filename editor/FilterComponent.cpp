#include "editor/FilterComponent.h"

namespace kvn
{
FilterComponent::FilterComponent(QuorvaneEditor& owner, juce::AudioProcessorValueTreeState& state, bool first)
    : CurtainComponent(owner, state), isFirst(first)
{
}

FilterComponent::~FilterComponent() = default;

void FilterComponent::APVTSToGUI(const juce::AudioProcessorValueTreeState&) {}

void FilterComponent::setPanelInactive(bool) {}
} // namespace kvn
