#pragma once

#include "toolkit/ColorThemeComponent.h"
#include "toolkit/MenuFeels.h"
#include <juce_audio_processors/juce_audio_processors.h>

namespace kvn
{
class QuorvaneEditor;

// The filter-type box: the selected item's name with a small down chevron; a press opens the
// list (with its submenus) asynchronously. The owner fills it through addItemAndMapIt and the
// combo box's own item operations.
class ColorThemeDropDown : public juce::ComboBox, public ColorThemeComponent
{
public:
    ColorThemeDropDown(QuorvaneEditor& editor, juce::AudioProcessorValueTreeState& apvts);
    ~ColorThemeDropDown() override;

    void addItemAndMapIt(const juce::String& text, int id);

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    // Lays out nothing: the combo box's own label keeps zero size and the text is painted.
    void resized() override;
    void getColorTheme() override;

private:
    QuorvaneEditor& editor;

public:
    juce::AudioProcessorValueTreeState& apvts;

private:
    MenuFeels menuFeels;
    juce::Colour textColour;
    juce::Colour highlightColour;

public:
    bool inactive = false;
    float textHeightFactor = 2.0f / 3.0f;

private:
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ColorThemeDropDown)
};
} // namespace kvn
