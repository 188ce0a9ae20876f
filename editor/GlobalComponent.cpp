/*
 * Runs the section with the dry/wet knob and the main power button, both attached to parameters,
 * and reports power changes through onPower. It stacks two curtains: overlayCurtain lies over the
 * mix controls but under the power button, and the learn curtain lies over everything. Nothing
 * here shows or hides overlayCurtain; that is left to its user.
 */
#include "editor/GlobalComponent.h"

#include "editor/PluginEditor.h"

namespace kvn
{
GlobalComponent::GlobalComponent(QuorvaneEditor& owner, juce::AudioProcessorValueTreeState& state)
    : CurtainComponent(owner, state),
      mixKnob(owner, false),
      mixLabel("MIX"),
      powerButton(owner, "button_power_on_up_3", "button_power_on_down_3", "button_power_red_up_3",
                  "button_power_red_down_3")
{
    powerButton.hoverName = "button_power_hover_3";
    powerButton.hasHover = true;

    addAndMakeVisible(mixKnob);
    addAndMakeVisible(mixLabel);
    addAndMakeVisible(powerButton);
    // Added hidden, unlike the controls above.
    addChildComponent(overlayCurtain);

    mixAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(apvts, "dry_wet", mixKnob);
    powerAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment>(apvts, "enabled",
                                                                                             powerButton);
    mixKnob.enablePopupDisplay(&editor, 2, "");

    // The attachment sets the toggle state with a click notification when the host moves
    // "enabled", so automation reaches onPower just as a click does.
    powerButton.setClickingTogglesState(true);
    powerButton.onClick = [this] {
        if (onPower)
            onPower(powerButton.getToggleState());
    };

    // Directly behind the button, the overlay still covers the mix knob and its caption, while the
    // button stays clickable to switch the power back on.
    overlayCurtain.toBehind(&powerButton);
    // Has to come last, so that no control here is reachable during learn.
    curtain.toFront(false);
}

GlobalComponent::~GlobalComponent() = default;

void GlobalComponent::paint(juce::Graphics&) {}

void GlobalComponent::resized()
{
    CurtainComponent::resized();
    overlayCurtain.setBounds(getLocalBounds());
    mixKnob.getImages();

    const auto& layout = editor.guiProvider;
    // The layout entries are in the editor's coordinates, so each is converted to this section's.
    powerButton.setBounds(getLocalArea(&editor, layout.getBounds("button_power_on_3", false)));
    mixKnob.setBounds(getLocalArea(&editor, layout.getBounds("DryWet", true)));
    mixLabel.setBounds(getLocalArea(&editor, layout.getBounds("DryWetLabel", false)));
}

void GlobalComponent::getColorTheme()
{
    CurtainComponent::getColorTheme();
    mixKnob.getColorTheme();
    mixLabel.getColorTheme();
    overlayCurtain.getColorTheme();
}
} // namespace kvn
