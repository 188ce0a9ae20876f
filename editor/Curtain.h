#pragma once

#include "toolkit/ColorThemeComponent.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <string>

namespace kvn
{
// A translucent overlay that dims what lies below it. Sections drop one over their controls
// during modulation learn; the editor uses two more behind the save dialog and while the power
// switch is off. A curtain swallows every click and hands presses to onClick.
class Curtain : public juce::Component, public ColorThemeComponent
{
public:
    Curtain() = default;
    ~Curtain() override = default;

    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void getColorTheme() override;

    std::function<void()> onClick;
    bool showText = false;
    std::string text;
    juce::Colour dimColour;
    juce::Colour textColour;

private:
    JUCE_DECLARE_NON_COPYABLE(Curtain)
};
} // namespace kvn
