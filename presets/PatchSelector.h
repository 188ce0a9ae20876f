#pragma once

#include "toolkit/ColorThemeComponent.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <string>

namespace kvn
{
class QuorvaneEditor;

// The patch name in the top bar. (The arrows and the browser it opens come with the preset
// browser's own work.)
class PatchSelector : public juce::Component, public ColorThemeComponent
{
public:
    PatchSelector(QuorvaneEditor& editor, juce::AudioProcessorValueTreeState& apvts);
    ~PatchSelector() override;

    void paint(juce::Graphics& g) override;
    void getColorTheme() override;
    void setText(const std::string& text);

    QuorvaneEditor& editor;
    juce::AudioProcessorValueTreeState& apvts;
    std::string text = "patch";
};
} // namespace kvn
