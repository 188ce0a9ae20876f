#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvn
{
// The look of every popup menu of the window. (Its drawing comes with the menus' own work.)
class MenuFeels : public juce::LookAndFeel_V4
{
public:
    MenuFeels() = default;
    ~MenuFeels() override = default;

    void getColorTheme();
};
} // namespace kvn
