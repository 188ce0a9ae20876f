#pragma once

#include "toolkit/ColorThemeComponent.h"
#include "toolkit/TextButton.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace kvn
{
class QuorvaneEditor;

// The six-slide tutorial over the whole window. Each slide is a full-window picture; the three
// buttons lie on the strip of the top bar. While shown, the tour takes every click outside its
// buttons, so nothing beneath it can be used.
class GuidedTour : public juce::Component, public ColorThemeComponent
{
public:
    explicit GuidedTour(QuorvaneEditor& editor);
    ~GuidedTour() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void getColorTheme() override;

    // Loads the picture of slideIndex; an index outside 0..5 leaves the picture as it is.
    void updateImage();
    // Hides the tour, back on its first slide, and stores once that the tour has been taken.
    void finishTour();
    // The main menu's "Show Tutorial": shows the tour again from its first slide without
    // touching the stored setting.
    void restartTour();

    static constexpr int slideCount = 6;

    QuorvaneEditor& editor;
    TextButton nextButton { "NEXT" };
    TextButton skipButton { "SKIP TUTORIAL" };
    TextButton finishButton { "FINISH TUTORIAL" };
    int slideIndex = 0;
    juce::Image slideImage;

private:
    void advance();
    void showButtonsOfSlide();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GuidedTour)
};
} // namespace kvn
