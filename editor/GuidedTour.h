#pragma once

#include "toolkit/ColorThemeComponent.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace kvn
{
class QuorvaneEditor;

// The tutorial over the whole window. (Its slides and buttons come with the tour's own work.)
class GuidedTour : public juce::Component, public ColorThemeComponent
{
public:
    explicit GuidedTour(QuorvaneEditor& editor);
    ~GuidedTour() override;

    void getColorTheme() override;

    // The main menu's "Show Tutorial": shows the tour again from its first slide without
    // touching the stored setting.
    void restartTour();

    QuorvaneEditor& editor;
};
} // namespace kvn
