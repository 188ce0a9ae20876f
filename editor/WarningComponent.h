#pragma once

#include "toolkit/ColorThemeComponent.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace kvn
{
// A drawn exclamation sign: a rounded box, a red ring, a stroke and a dot. Hovering it reports
// through onMouseEnter and onMouseExit.
class WarningComponent : public juce::Component, public ColorThemeComponent
{
public:
    WarningComponent();
    ~WarningComponent() override;

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    // The owner sizes the icon; there is nothing inside to lay out.
    void resized() override;
    void getColorTheme() override;

    std::function<void()> onMouseEnter = [] {};
    std::function<void()> onMouseExit = [] {};

private:
    juce::Colour fillColour;
    juce::Colour borderColour;
    juce::Colour iconColour = juce::Colours::red;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WarningComponent)
};
} // namespace kvn
