#pragma once

#include "toolkit/ColorThemeComponent.h"
#include "toolkit/PaddedGlowEffect.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include <string>

namespace kvn
{
class QuorvaneEditor;

// A slider drawn as its value between a prefix and a suffix in the number font, dragged up and
// down. The text glows faintly in its own colour; the glow follows the owning editor's zoom.
class DropdownSlider : public juce::Slider, public ColorThemeComponent
{
public:
    DropdownSlider(QuorvaneEditor& editor, const juce::String& prefix, const juce::String& suffix);
    ~DropdownSlider() override;

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void getColorTheme() override;

    // Prefix, the value in general notation (up to six significant digits) and suffix.
    juce::String getValueText() const;

private:
    PaddedGlowEffect glow;
    QuorvaneEditor& editor;
    juce::Colour textColour;
    juce::Colour highlightColour;
    juce::String prefix;
    juce::String suffix;

public:
    // Text height as a fraction of the slider's height.
    float heightFactor = 2.0f / 3.0f;

private:
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DropdownSlider)
};

// A slider drawn as a prefix and its value with a fixed number of decimals (0: general
// notation), dragged up and down, with the same glow as the value slider.
class NumberOnlySlider : public juce::Slider, public ColorThemeComponent
{
public:
    NumberOnlySlider(QuorvaneEditor& editor, int decimals, const std::string& prefix);
    ~NumberOnlySlider() override;

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    // Loads the colours; owners call this form (the argument is not used).
    void getColorTheme(const std::string& index);
    // The owner refreshes these sliders through the form above.
    void getColorTheme() override;

    juce::String getValueText() const;

private:
    QuorvaneEditor& editor;
    std::string prefix;
    juce::Colour textColour;
    juce::Colour highlightColour;
    int decimals;
    bool hovered = false;
    PaddedGlowEffect glow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NumberOnlySlider)
};

// Two number sliders side by side, "X " and "Y ", attached to the parameters prefix + "_x" and
// prefix + "_y"; either one's change calls onValueChange when it is set.
class DualNumberSelector : public juce::Component, public ColorThemeComponent
{
public:
    DualNumberSelector(QuorvaneEditor& editor, juce::AudioProcessorValueTreeState& apvts,
                       const std::string& parameterPrefix);
    ~DualNumberSelector() override;

    // The sliders draw everything.
    void paint(juce::Graphics& g) override;
    void resized() override;
    // The owner refreshes both sliders' colours itself.
    void getColorTheme() override;

    std::function<void()> onValueChange;
    NumberOnlySlider sliderX;
    NumberOnlySlider sliderY;

private:
    using Attachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    std::unique_ptr<Attachment> attachmentX;
    std::unique_ptr<Attachment> attachmentY;
    juce::AudioProcessorValueTreeState& apvts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DualNumberSelector)
};
} // namespace kvn
