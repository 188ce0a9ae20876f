/*
 * Connects the buttons, routing box and patch name of the window's top strip to the editor and the
 * state tree. A routing choice made in the box is written to the "misc" child, while APVTSToGUI
 * carries the stored routing and patch name the other way without notifying, so a refresh does not
 * write back. Child positions come from the editor's layout provider.
 */
#include "editor/TopBar.h"

#include "editor/PluginEditor.h"
#include "toolkit/ExternalOpener.h"

namespace kvn
{
TopBar::TopBar(QuorvaneEditor& owner, juce::AudioProcessorValueTreeState& state, QuorvaneAudioProcessor&)
    : CurtainComponent(owner, state),
      routingBox(owner, state, ""),
      patchSelector(owner, state),
      saveButton(owner, "button_save_off_up", "button_save_on_down", "button_save_off_up", "button_save_on_down"),
      menuButton(owner, "button_menu_off_up", "button_menu_on_down", "button_menu_off_up", "button_menu_on_down"),
      logoButton(owner, "logo_off", "logo_off", "logo_off", "logo_off"),
      titleLabel("QUORVANE")
{
    for (auto [button, hover] : { std::pair { &saveButton, "button_save_on_up" },
                                  std::pair { &menuButton, "button_menu_on_up" }, std::pair { &logoButton, "logo_on" } })
    {
        button->hoverName = hover;
        button->hasHover = true;
    }

    addAndMakeVisible(menuButton);
    addAndMakeVisible(patchSelector);
    addAndMakeVisible(saveButton);
    addAndMakeVisible(logoButton);
    addAndMakeVisible(routingBox);
    addAndMakeVisible(titleLabel);

    menuButton.onClick = [this] {
        // Calling an empty std::function throws, so a click before the callback is assigned does
        // nothing.
        if (onMenuClicked)
            onMenuClicked();
    };
    saveButton.onClick = [this] {
        editor.dimCurtain.setVisible(true);
        editor.savePresetComponent.setVisible(true);
    };
    logoButton.onClick = [] { openExternal(juce::URL(productPage)); };

    routingBox.wrapAround = 1;
    // The ids 1 and 2 are the very numbers stored as "routing", so renumbering them would change
    // what existing states mean.
    routingBox.addItemAndMapIt("PARALLEL", parallelRouting, true);
    routingBox.addItemAndMapIt("SERIAL", serialRouting, true);
    routingBox.finishAddingItems();
    routingBox.textHeightFactor = 0.625f;
    routingBox.onChange = [this] {
        // The null undo manager keeps the choice out of any undo history.
        apvts.state.getChildWithName("misc").setProperty("routing", routingBox.getSelectedId(), nullptr);
    };

    // The curtain must lie above the children added so far to cover them; false leaves the
    // keyboard focus where it is.
    curtain.toFront(false);
    patchSelector.setText("patch");
}

TopBar::~TopBar() = default;

void TopBar::paint(juce::Graphics&) {}

void TopBar::resized()
{
    CurtainComponent::resized();

    const auto& layout = editor.guiProvider;
    const auto place = [this](juce::Component& child, juce::Rectangle<int> inEditor) {
        child.setBounds(getLocalArea(&editor, inEditor));
    };
    // Rounds each edge on its own, not the width: a box from x 10.4 to 20.6 becomes 10 to 21, 11
    // wide.
    const auto rounded = [&layout](const char* key) { return layout.getFloatBounds(key).toNearestIntEdges(); };
    place(saveButton, layout.getBounds("button_save_off_1", false));
    place(patchSelector, rounded("PatchSelector"));
    place(menuButton, layout.getBounds("button_menu_off_1", false));
    place(routingBox, rounded("Routing"));
    place(logoButton, rounded("Logo"));
    place(titleLabel, rounded("Slogan"));
}

void TopBar::getColorTheme()
{
    CurtainComponent::getColorTheme();
    patchSelector.getColorTheme();
    routingBox.getColorTheme();
    titleLabel.getColorTheme();
}

void TopBar::APVTSToGUI(const juce::AudioProcessorValueTreeState& state)
{
    // A value the box does not offer leaves it without a selection, and the state keeps it.
    routingBox.setSelectedId(static_cast<int>(state.state.getChildWithName("misc").getProperty("routing")),
                             juce::dontSendNotification);
    // A state without this child or property yields an empty name.
    patchSelector.setText(state.state.getChildWithName("string").getProperty("preset_name").toString().toStdString());
}
} // namespace kvn
