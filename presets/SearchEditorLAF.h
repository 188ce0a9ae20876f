#pragma once

#include "toolkit/ColorThemeComponent.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace kvn
{
// The browser's search field: no box of its own (the browser's background draws it), only a
// magnifier at its right end.
class SearchEditorLAF : public juce::LookAndFeel_V4, public ColorThemeComponent
{
public:
    SearchEditorLAF();

    void fillTextEditorBackground(juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void getColorTheme() override;

    juce::Colour iconColour;
};
} // namespace kvn
