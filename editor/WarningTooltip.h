#pragma once

#include "toolkit/ColorThemeComponent.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace kvn
{
// The box that explains the sync-speed warning of a curve panel. It hides itself when the mouse
// leaves it; its owner shows it.
class WarningTooltip : public juce::Label, public ColorThemeComponent
{
public:
    explicit WarningTooltip(const juce::String& text = {});
    ~WarningTooltip() override;

    void mouseExit(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    // The owner sizes the box; the text is fitted in paint.
    void resized() override;
    void getColorTheme() override;

    static const juce::String explanation;

private:
    juce::Colour fillColour;
    juce::Colour borderColour;
    juce::Colour textColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WarningTooltip)
};
} // namespace kvn
