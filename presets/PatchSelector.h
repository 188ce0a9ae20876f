#pragma once

#include "toolkit/ColorThemeComponent.h"
#include "toolkit/PaddedGlowEffect.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <string>

namespace kvn
{
class QuorvaneEditor;

// The current preset's name in the top bar, between two arrows. A press anywhere on it opens the
// preset browser; a press on an arrow zone (a square of the display's height at either end)
// first loads the previous or next preset of the browser's list, wrapping at its ends.
class PatchSelector : public juce::Component, public ColorThemeComponent
{
public:
    PatchSelector(QuorvaneEditor& editor, juce::AudioProcessorValueTreeState& apvts);
    ~PatchSelector() override;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void getColorTheme() override;

    void setText(const std::string& newText);

    QuorvaneEditor& editor;
    juce::AudioProcessorValueTreeState& apvts;
    // UTF-8.
    std::string text;
    juce::Colour textColour;
    juce::Colour highlightColour;
    bool hoverLeft = false, hoverRight = false, hoverMiddle = false;
    PaddedGlowEffect glow;
    int glowZoom = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatchSelector)
};
} // namespace kvn
