#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvn
{
// A window of its own that the main menu opens. (Its content comes with that window's own work.)
class ColorThemeWindow : public juce::DocumentWindow
{
public:
    ColorThemeWindow();
    ~ColorThemeWindow() override;
};
} // namespace kvn
