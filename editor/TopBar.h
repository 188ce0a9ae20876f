#pragma once

#include "editor/CurtainComponent.h"
#include "presets/PatchSelector.h"
#include <functional>

namespace kvn
{
class QuorvaneAudioProcessor;

// The strip along the top of the window. (Its buttons, routing box and title come with the top
// bar's own work.)
class TopBar : public CurtainComponent
{
public:
    TopBar(QuorvaneEditor& editor, juce::AudioProcessorValueTreeState& apvts, QuorvaneAudioProcessor& processor);
    ~TopBar() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    void getColorTheme() override;
    void APVTSToGUI(const juce::AudioProcessorValueTreeState& apvts);

    std::function<void()> onMenuClicked;
    PatchSelector patchSelector;
};
} // namespace kvn
