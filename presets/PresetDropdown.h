#pragma once

#include "toolkit/ColorThemeComponent.h"
#include "toolkit/MenuFeels.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <map>
#include <string>

namespace kvn
{
class QuorvaneEditor;

// The categories a user preset can be filed under: item ids of the save dialog's category box
// and the texts stored as the preset's category.
struct PresetCategory
{
    int id;
    const char* text;
};

inline constexpr PresetCategory presetCategories[] = {
    { 10, "None" },          { 100, "Sync to Track" }, { 200, "Free Running" }, { 300, "Key Retrigger" },
    { 400, "Key Gate" },     { 500, "No Modulation" }, { 600, "Other" },
};
inline constexpr int noCategoryId = 10;

// The left- and right-pointing arrows drawn at the ends of a box w x h: each in a square of the
// box's height, inset by insetFactor x h, stroked 0.08 h thick.
void drawSideArrows(juce::Graphics& g, int w, int h, float insetFactor, juce::Colour left, juce::Colour right);

// A combo box drawn as "prefix + selected item" on a filled box between two arrows; a press on
// an arrow zone (a square of the box's height at either end) steps to the previous or next
// item, a press in between opens the list.
class PresetDropdown : public juce::ComboBox, public ColorThemeComponent
{
public:
    PresetDropdown(QuorvaneEditor& editor, juce::AudioProcessorValueTreeState& apvts, const std::string& prefix);
    ~PresetDropdown() override;

    // Adds the item and links it after the item added before it; the third argument has no
    // effect. The owner closes the chain with closeChain() after the last item.
    void addItemAndMapIt(const juce::String& text, int id, bool);
    // With wrap on, the last item steps to the first and back; otherwise both ends stay put.
    void closeChain();

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    // The combo box's own label is never laid out: all text comes from paint().
    void resized() override;
    void getColorTheme() override;

    QuorvaneEditor& editor;
    juce::AudioProcessorValueTreeState& apvts;
    std::string prefix;
    MenuFeels look;
    juce::Colour backgroundColour;
    juce::Colour textColour;
    juce::Colour highlightColour;
    juce::Colour borderColour;
    juce::Colour emptyColour;
    bool hoverLeft = false, hoverRight = false;
    float fontFactor = 2.0f / 3.0f;
    std::map<int, int> nextIds;
    std::map<int, int> prevIds;
    int lastId = -1;
    int firstId = -1;
    bool wrap = false;

private:
    void stepTo(const std::map<int, int>& links);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetDropdown)
};
} // namespace kvn
