#include "editor/GlobalComponent.h"

#include "editor/PluginEditor.h"

namespace kvn
{
GlobalComponent::GlobalComponent(QuorvaneEditor& owner, juce::AudioProcessorValueTreeState& state)
    : CurtainComponent(owner, state)
{
    addAndMakeVisible(powerButton);
    addChildComponent(overlayCurtain);
    powerAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment>(apvts, "enabled",
                                                                                             powerButton);
    powerButton.onClick = [this] {
        if (onPower)
            onPower(powerButton.getToggleState());
    };
    overlayCurtain.toBehind(&powerButton);
    curtain.toFront(false);
}

GlobalComponent::~GlobalComponent() = default;

void GlobalComponent::paint(juce::Graphics&) {}

void GlobalComponent::resized()
{
    CurtainComponent::resized();
    overlayCurtain.setBounds(getLocalBounds());
    powerButton.setBounds(getLocalArea(&editor, editor.guiProvider.getBounds("button_power_on_3", false)));
}

void GlobalComponent::getColorTheme()
{
    CurtainComponent::getColorTheme();
    overlayCurtain.getColorTheme();
}
} // namespace kvn
