#include "presets/PresetSection.h"

namespace kvn
{
PresetSection::PresetSection(QuorvaneEditor& owner, juce::AudioProcessorValueTreeState& state)
    : CurtainComponent(owner, state)
{
}

PresetSection::~PresetSection() = default;

void PresetSection::APVTSToGUI(const juce::AudioProcessorValueTreeState&) {}
} // namespace kvn
