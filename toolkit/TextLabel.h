#pragma once

#include "toolkit/ColorThemeComponent.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <string>

namespace kvn
{
class QuorvaneEditor;

// A caption sized by its own height, one line unless told otherwise. Clicks pass through it to
// what lies below, so a caption laid over a control never blocks it.
class TextLabel : public juce::Component, public ColorThemeComponent
{
public:
    explicit TextLabel(const std::string& text = {});
    ~TextLabel() override;

    void paint(juce::Graphics& g) override;
    // The owner sizes the label; there is nothing inside to lay out.
    void resized() override;
    void getColorTheme() override;

private:
    juce::Colour textColour;
    juce::Colour warnColour;

public:
    std::string text;
    // Dimmed (unavailable) wins over warn.
    bool inactive = false;
    bool leftJustified = false;
    bool warn = false;
    // Text height as a fraction of the label's height, or of a line's share of it.
    float heightFactor = 5.0f / 6.0f;
    // More than one: the text is wrapped into up to that many lines of equal height.
    int maxLines = 1;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TextLabel)
};

// Text whose size follows the owning editor's zoom rather than its own height: one line with
// an ellipsis, or up to maxLines lines wrapped to fit.
class TextDisplay : public juce::Component, public ColorThemeComponent
{
public:
    TextDisplay(QuorvaneEditor& editor, const std::string& text,
                juce::Justification justification = juce::Justification::centred, int maxLines = 1,
                float heightFactor = 5.0f / 13.0f);
    ~TextDisplay() override;

    void paint(juce::Graphics& g) override;
    // The owner sizes the display; there is nothing inside to lay out.
    void resized() override;
    void getColorTheme() override;

private:
    juce::Colour textColour;

public:
    juce::Justification justification;
    int maxLines;
    std::string text;
    // Text height in units of six zoom steps (one layout unit is guiSize pixels).
    float heightFactor;

private:
    QuorvaneEditor& editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TextDisplay)
};
} // namespace kvn
