#pragma once

#include "toolkit/ColorThemeComponent.h"
#include "toolkit/MenuFeels.h"
#include "toolkit/PaddedGlowEffect.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>
#include <map>
#include <string>

namespace kvn
{
class QuorvaneEditor;

// A combo box drawn as "prefix + selected item" between a left and a right chevron. A press on
// a chevron (a square of the box's height at either end) steps to the previous or next item;
// a press in the middle opens the list (asynchronously, as every popup of the window). The
// owner sets wrapAround, adds every item with addItemAndMapIt and calls finishAddingItems().
class LeftRightDropdown : public juce::ComboBox, public ColorThemeComponent
{
public:
    LeftRightDropdown(QuorvaneEditor& editor, juce::AudioProcessorValueTreeState& apvts, const std::string& prefix);
    ~LeftRightDropdown() override;

    // Adds the item and links it after the item added before it; returns the item's id. The
    // third argument is kept for the callers' sake and has no effect.
    int addItemAndMapIt(const juce::String& text, int id, bool);
    // Closes the chain: a ring with wrapAround, otherwise both ends step onto themselves.
    void finishAddingItems();

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void getColorTheme() override;

    std::function<void()> onMouseEnter = [] {};
    std::function<void()> onMouseExit = [] {};

private:
    QuorvaneEditor& editor;

public:
    juce::AudioProcessorValueTreeState& apvts;

private:
    std::string prefix;
    MenuFeels menuFeels;
    juce::Colour textColour;
    juce::Colour highlightColour;
    juce::Colour warnColour;
    juce::Colour inactiveTextColour;

public:
    bool warn = false;
    bool inactive = false;

private:
    bool hoverLeft = false, hoverRight = false, hoverMiddle = false;

public:
    float textHeightFactor = 2.0f / 3.0f;

private:
    std::map<int, int> nextIds;
    std::map<int, int> previousIds;
    int lastAddedId = -1;
    int firstId = -1;

public:
    int wrapAround = 0;

private:
    PaddedGlowEffect glow;
    // The zoom at the last layout pass, which sizes the glow.
    int glowZoom = 0;

    enum class Zone
    {
        left,
        middle,
        right
    };
    Zone zoneAt(int x) const;
    void setHoverZone(Zone zone);
    void stepTo(const std::map<int, int>& links);
    void updateGlow();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LeftRightDropdown)
};
} // namespace kvn
