#pragma once

#include "editor/Curtain.h"
#include "editor/CurtainComponent.h"
#include "toolkit/ImgButton.h"
#include "toolkit/Knob.h"
#include "toolkit/TextLabel.h"
#include <functional>
#include <memory>

namespace kvn
{
// The global section beside the filter panels: the dry/wet knob and the power switch. While the
// plug-in is off an overlay dims and blocks the knob; the power button stays above it, so the
// plug-in can always be switched on again. Learn mode covers everything, the button included.
class GlobalComponent : public CurtainComponent
{
public:
    GlobalComponent(QuorvaneEditor& editor, juce::AudioProcessorValueTreeState& apvts);
    ~GlobalComponent() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    void getColorTheme() override;

    // Called with the power button's new state whenever it changes, by a click or by the host.
    std::function<void(bool)> onPower;
    Knob mixKnob;
    TextLabel mixLabel;
    ImgButton powerButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> mixAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> powerAttachment;
    // Shown and hidden by the editor only; it swallows clicks.
    Curtain overlayCurtain;
};
} // namespace kvn
