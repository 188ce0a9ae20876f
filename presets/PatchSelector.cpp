#include "presets/PatchSelector.h"

namespace kvn
{
PatchSelector::PatchSelector(QuorvaneEditor& owner, juce::AudioProcessorValueTreeState& state)
    : editor(owner), apvts(state)
{
}

PatchSelector::~PatchSelector() = default;

void PatchSelector::paint(juce::Graphics&) {}

void PatchSelector::getColorTheme() {}

void PatchSelector::setText(const std::string& newText)
{
    text = newText;
    repaint();
}
} // namespace kvn
