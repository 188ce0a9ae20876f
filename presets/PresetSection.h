#pragma once

#include "editor/CurtainComponent.h"

namespace kvn
{
// The preset browser. (Its table, search and buttons come with the browser's own work.)
class PresetSection : public CurtainComponent
{
public:
    PresetSection(QuorvaneEditor& editor, juce::AudioProcessorValueTreeState& apvts);
    ~PresetSection() override;

    void APVTSToGUI(const juce::AudioProcessorValueTreeState& apvts);
};
} // namespace kvn
