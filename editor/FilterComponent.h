#pragma once

#include "editor/CurtainComponent.h"

namespace kvn
{
// The panel of one filter slot. (Its controls come with the filter panel's own work.)
class FilterComponent : public CurtainComponent
{
public:
    FilterComponent(QuorvaneEditor& editor, juce::AudioProcessorValueTreeState& apvts, bool isFirst);
    ~FilterComponent() override;

    void APVTSToGUI(const juce::AudioProcessorValueTreeState& apvts);
    void setPanelInactive(bool inactive);

    const bool isFirst;
};
} // namespace kvn
