#pragma once

#include "toolkit/ColorThemeComponent.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <string>

namespace kvn
{
// A button drawn as bold text only, sized by its own height, that lights up while the mouse is
// over it.
class TextButton : public juce::Button, public ColorThemeComponent
{
public:
    explicit TextButton(const std::string& text);
    ~TextButton() override;

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
    void getColorTheme() override;

private:
    std::string text;
    juce::Colour textColour;
    juce::Colour highlightColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TextButton)
};

// A dialog button: a rounded body with a border and centred text, darker while pressed; its
// text is bright while the button is on and can be dimmed as unavailable.
class BigTextButton : public juce::Button, public ColorThemeComponent
{
public:
    explicit BigTextButton(const std::string& text);
    ~BigTextButton() override;

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
    void getColorTheme() override;

    bool inactive = false;

private:
    std::string text;
    juce::Colour pressedColour;
    juce::Colour unpressedColour;
    juce::Colour onTextColour;
    juce::Colour offTextColour;
    juce::Colour borderColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BigTextButton)
};
} // namespace kvn
