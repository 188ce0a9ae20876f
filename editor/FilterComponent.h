#pragma once

#include "editor/CurtainComponent.h"
#include "toolkit/ColorThemeDropDown.h"
#include "toolkit/ImgButton.h"
#include "toolkit/ModulatableKnob.h"
#include "toolkit/TextLabel.h"
#include <memory>
#include <string>

namespace kvn
{
// The panel of one filter slot: the filter-type box, the knobs of the slot's settings with
// their captions, and the slot's power button. Only the knobs the chosen type uses show (the
// ladder and the comb types have a frequency and resonance pair each, at the same places; the
// formant type has its vowel knob and overlay instead), and a switched-off slot dims the
// controls that stop acting. Volume and pan keep acting on a switched-off slot and stay bright.
class FilterComponent : public CurtainComponent
{
public:
    FilterComponent(QuorvaneEditor& editor, juce::AudioProcessorValueTreeState& apvts, bool isFirst);
    ~FilterComponent() override;

    // Shows the slot's state. It only shows: the state is never written from here, so opening
    // the window (or a refresh after a host load) leaves every value as it is.
    void APVTSToGUI(const juce::AudioProcessorValueTreeState& apvts);
    void setPanelInactive(bool inactive);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void getColorTheme() override;

private:
    int cachedType = 10;

public:
    const bool isFirst;

private:
    const std::string typeId;
    const std::string slot;

public:
    ModulatableKnob freqKnob, resKnob, combFreqKnob, combResKnob, formantKnob, driveKnob, volKnob, panKnob;
    ColorThemeDropDown typeBox;
    TextLabel freqLabel, formantLabel, resLabel, driveLabel, volLabel, panLabel;
    ImgButton powerButton;

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    std::unique_ptr<SliderAttachment> freqAttachment, resAttachment, combFreqAttachment, combResAttachment,
        formantAttachment, driveAttachment, volAttachment, panAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> powerAttachment;
    juce::Image formantOverlay;
    juce::Point<int> overlayPosition;

    void buildTypeMenu();
    void typeChosen();
    // Shows the controls of type t and re-reads the modulation of the knobs it swaps.
    void showType(int t);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FilterComponent)
};
} // namespace kvn
