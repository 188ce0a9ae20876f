#pragma once

#include "toolkit/ColorThemeComponent.h"
#include <juce_audio_processors/juce_audio_processors.h>

namespace kvn
{
class QuorvaneEditor;

// The save dialog. (Its fields and the saving come with the save dialog's own work.) It reaches
// the top bar's patch name through the editor when it saves: the editor builds the dialog before
// the top bar, so the name display does not exist yet while the dialog is built.
class SavePresetComponent : public juce::Component, public ColorThemeComponent
{
public:
    SavePresetComponent(QuorvaneEditor& editor, juce::AudioProcessorValueTreeState& apvts);
    ~SavePresetComponent() override;

    void getColorTheme() override;

    QuorvaneEditor& editor;
    juce::AudioProcessorValueTreeState& apvts;
};
} // namespace kvn
