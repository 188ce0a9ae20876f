/*
 * Builds the two filter panels, sets each one's power state from its parameter, and hands layout
 * and theme changes on to them.
 */
#include "editor/ProcessingSection.h"

#include "editor/PluginEditor.h"

namespace kvn
{
ProcessingSection::ProcessingSection(QuorvaneEditor& owner, juce::AudioProcessorValueTreeState& state)
    : editor(owner), apvts(state), filter1(owner, state, true), filter2(owner, state, false)
{
    addAndMakeVisible(filter1);
    addAndMakeVisible(filter2);

    // Each panel's power button mirrors its slot's parameter.
    const auto isOff = [this](const char* id) { return apvts.getRawParameterValue(id)->load() < 0.5f; };
    // getRawParameterValue gives null for an unknown id, so both parameters must already exist in
    // the state here.
    filter1.setPanelInactive(isOff("fil1_enabled"));
    filter2.setPanelInactive(isOff("fil2_enabled"));
}

ProcessingSection::~ProcessingSection() = default;

void ProcessingSection::paint(juce::Graphics&) {}

void ProcessingSection::resized()
{
    // The layout gives editor coordinates; getLocalArea shifts them into this section's own.
    filter1.setBounds(getLocalArea(&editor, editor.guiProvider.getBounds("Filter1", false)));
    filter2.setBounds(getLocalArea(&editor, editor.guiProvider.getBounds("Filter2", false)));
}

void ProcessingSection::getColorTheme()
{
    filter1.getColorTheme();
    filter2.getColorTheme();
}
} // namespace kvn
