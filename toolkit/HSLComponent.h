#pragma once

#include "toolkit/ColorThemeComponent.h"
#include "toolkit/TextLabel.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <utility>

namespace kvn
{
// A horizontal slider drawn as a rounded track with a ring for its handle.
class Fader : public juce::Slider, public ColorThemeComponent
{
public:
    Fader();
    ~Fader() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void getColorTheme() override;

private:
    float size = 0.0f;
    float handleRadius = 0.0f;
    juce::Colour trackColour;
    juce::Colour borderColour;
    juce::Colour handleColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Fader)
};

// The theme editor's adjustment panel: hue, saturation and lightness faders, each above its
// caption. Every fader change calls onChange.
class HSLComponent : public juce::Component, public ColorThemeComponent
{
public:
    HSLComponent();
    ~HSLComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void getColorTheme() override;

    std::function<void()> onChange;
    Fader hueFader, saturationFader, lightnessFader;
    TextLabel hueLabel { "Hue" }, saturationLabel { "Saturation" }, lightnessLabel { "Lightness" };

private:
    juce::Colour backgroundColour;
    juce::Colour textColour;
    juce::Colour borderColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HSLComponent)
};
} // namespace kvn
