#include "editor/TopBar.h"

#include "editor/PluginEditor.h"

namespace kvn
{
TopBar::TopBar(QuorvaneEditor& owner, juce::AudioProcessorValueTreeState& state, QuorvaneAudioProcessor&)
    : CurtainComponent(owner, state), patchSelector(owner, state)
{
    addAndMakeVisible(patchSelector);
    curtain.toFront(false);
}

TopBar::~TopBar() = default;

void TopBar::paint(juce::Graphics&) {}

void TopBar::resized()
{
    CurtainComponent::resized();
    patchSelector.setBounds(getLocalArea(&editor, editor.guiProvider.getFloatBounds("PatchSelector").toNearestIntEdges()));
}

void TopBar::getColorTheme()
{
    CurtainComponent::getColorTheme();
    patchSelector.getColorTheme();
}

void TopBar::APVTSToGUI(const juce::AudioProcessorValueTreeState& state)
{
    patchSelector.setText(state.state.getChildWithName("string").getProperty("preset_name").toString().toStdString());
}
} // namespace kvn
