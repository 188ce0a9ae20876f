#pragma once

#include "editor/CurtainComponent.h"
#include "presets/PatchSelector.h"
#include "toolkit/ImgButton.h"
#include "toolkit/LeftRightDropdown.h"
#include "toolkit/TextLabel.h"
#include <functional>

namespace kvn
{
class QuorvaneAudioProcessor;

// The strip along the top of the window: logo, patch name, save button, the routing box that
// runs the two filter slots in series or in parallel, the title and the main menu's button.
// Learn mode covers all of it.
class TopBar : public CurtainComponent
{
public:
    TopBar(QuorvaneEditor& editor, juce::AudioProcessorValueTreeState& apvts, QuorvaneAudioProcessor& processor);
    ~TopBar() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    void getColorTheme() override;
    // Shows the routing and the patch name of the state. It writes nothing back: only a choice
    // the user makes in the routing box changes the state.
    void APVTSToGUI(const juce::AudioProcessorValueTreeState& apvts);

    std::function<void()> onMenuClicked;
    LeftRightDropdown routingBox;
    PatchSelector patchSelector;
    ImgButton saveButton;
    ImgButton menuButton;
    ImgButton logoButton;
    TextLabel titleLabel;

    static constexpr int parallelRouting = 1;
    static constexpr int serialRouting = 2;
    // The product's web page, which the logo opens.
    static constexpr const char* productPage = "https://www.sollumbra.com/quorvane";
};
} // namespace kvn
