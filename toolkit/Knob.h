#pragma once

#include "toolkit/ColorThemeComponent.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <string>

namespace kvn
{
class QuorvaneEditor;

// The look of a knob's value bubble: a flat box in the theme's value-display colours, below the
// knob, its text in Roboto sized by the zoom of the knob's own editor.
class KnobFeels : public juce::LookAndFeel_V4
{
public:
    // guiSize is the owning editor's zoom; it is read when a bubble opens, so it follows zooms.
    explicit KnobFeels(const int& guiSize);
    ~KnobFeels() override;

    void drawBubble(juce::Graphics& g, juce::BubbleComponent& bubble, const juce::Point<float>& tip,
                    const juce::Rectangle<float>& body) override;
    juce::Font getSliderPopupFont(juce::Slider& slider) override;
    int getSliderPopupPlacement(juce::Slider& slider) override;

    juce::Colour bubbleFill;
    juce::Colour bubbleBorder;

private:
    const int& guiSize;

    JUCE_DECLARE_NON_COPYABLE(KnobFeels)
};

// The rotary control of every section: a pre-rendered filmstrip of 240 frames (frame 0 at the
// minimum, the last at the maximum) with guide ticks around it and an optional value bubble
// while dragging. The owner attaches a parameter, places the knob on its layout rectangle grown
// by one unit (the ticks live in that margin) and calls getImages() in its own resized().
class Knob : public juce::Slider, public ColorThemeComponent
{
public:
    Knob(QuorvaneEditor& editor, bool big);
    ~Knob() override;

    // Shows the value in a bubble inside parent while dragging. Call it after the parameter
    // attachment is made: the attachment installs its own text function, which this replaces.
    void enablePopupDisplay(juce::Component* parent, int decimals, const std::string& suffix);
    // The filmstrip and margin of the editor's current zoom.
    void getImages();
    void drawGuides(juce::Graphics& g);
    // The frame of the current value, unscaled, one margin inside the bounds. Derived knobs
    // that draw under the picture call it last.
    void drawFilmstripFrame(juce::Graphics& g);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void getColorTheme() override;

    static constexpr int numFrames = 240;

protected:
    KnobFeels feels;

public:
    int numGuides = 15;

protected:
    int minSide = 0;
    juce::String popupSuffix;
    juce::Colour guidesColour;
    juce::Image filmstrip;
    juce::Point<int> imageMargin;
    QuorvaneEditor& editor;

public:
    bool inactive = false;

protected:
    const bool big;
    const float centreFactorX, centreFactorY;
    float centreX = 0.0f, centreY = 0.0f;
    const float radiusFactor = 0.3f;

private:
    void drawTickPair(juce::Graphics& g, float angle, float innerRadius, float outerRadius, float thickness) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Knob)
};
} // namespace kvn
