#pragma once

#include "editor/Curtain.h"
#include "editor/CurtainComponent.h"
#include <functional>
#include <memory>

namespace kvn
{
// The global section beside the filter panels: the power switch and the overlay that dims the
// section while the plug-in is off. (The mix knob and the drawn power button come with the
// global section's own work.)
class GlobalComponent : public CurtainComponent
{
public:
    GlobalComponent(QuorvaneEditor& editor, juce::AudioProcessorValueTreeState& apvts);
    ~GlobalComponent() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    void getColorTheme() override;

    std::function<void(bool)> onPower;
    juce::ToggleButton powerButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> powerAttachment;
    Curtain overlayCurtain;
};
} // namespace kvn
