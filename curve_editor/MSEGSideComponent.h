#pragma once

#include "editor/CurtainComponent.h"
#include "engine/ModMatrix.h"
#include "toolkit/ImgButton.h"
#include "toolkit/LeftRightDropdown.h"
#include "toolkit/ModulatableKnob.h"
#include "toolkit/TextLabel.h"
#include <functional>
#include <memory>
#include <string>

namespace kvn
{
// The knobs beside a curve surface: the rate in hertz or the note value (one shows at a time,
// chosen by the time-mode box under them), the scale with its caption, and the random switch.
// The knobs stay usable above the bar's curtain during modulation learn.
class MSEGSideComponent : public CurtainComponent
{
public:
    MSEGSideComponent(QuorvaneEditor& editor, juce::AudioProcessorValueTreeState& apvts, const std::string& index,
                      juce::Component* popupParent, ModDestination scaleDestination, ModDestination rateDestination);
    ~MSEGSideComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void getColorTheme() override;

    // Shows the rate knob for the time mode "HZ", the beat knob for any other; writes nothing.
    void showTimeMode(int id);

    // The text of the note value v (1..16): the nearest note value within 0.1, else empty.
    static juce::String noteValueText(double v);

    // Time-mode box ids, stored as "mseg<N>_timemode".
    static constexpr int hertzMode = 10, beatMode = 20, tripletMode = 40;

    std::function<void()> onRateModulationChange;
    std::function<void()> onRateKnobExit;
    ModulatableKnob rateKnob;
    ModulatableKnob beatKnob;
    ModulatableKnob scaleKnob;
    TextLabel scaleLabel;
    LeftRightDropdown timeModeBox;
    ImgButton randomButton;

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    std::unique_ptr<SliderAttachment> rateAttachment, beatAttachment, scaleAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> randomAttachment;

public:
    std::string index;

private:
    void timeModeChanged();

    JUCE_DECLARE_NON_COPYABLE(MSEGSideComponent)
};
} // namespace kvn
