#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvn
{
// A window of its own that the main menu opens. (Its content comes with that window's own work.)
class LayoutHelperWindow : public juce::DocumentWindow
{
public:
    LayoutHelperWindow();
    ~LayoutHelperWindow() override;
};
} // namespace kvn
