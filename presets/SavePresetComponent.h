#pragma once

#include "toolkit/ColorThemeComponent.h"
#include <juce_audio_processors/juce_audio_processors.h>

namespace kvn
{
class QuorvaneEditor;
class PatchSelector;

// The save dialog. (Its fields and the saving come with the save dialog's own work.)
class SavePresetComponent : public juce::Component, public ColorThemeComponent
{
public:
    SavePresetComponent(QuorvaneEditor& editor, juce::AudioProcessorValueTreeState& apvts, PatchSelector& patchSelector);
    ~SavePresetComponent() override;

    void getColorTheme() override;

    QuorvaneEditor& editor;
    juce::AudioProcessorValueTreeState& apvts;
    PatchSelector& patchSelector;
};
} // namespace kvn
