#pragma once

#include "toolkit/CloseableDialogTopBar.h"
#include "toolkit/ColorThemeComponent.h"
#include "toolkit/HSLComponent.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <nlohmann/json.hpp>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kvn
{
// A developer window for working on the colour theme while the plug-in runs. Every change goes
// straight into the process-wide theme, which repaints the open editor.
class ColorThemeWindow : public juce::DocumentWindow
{
public:
    ColorThemeWindow();
    ~ColorThemeWindow() override;

    // Replaces the theme window held in slot (if any) by a new one of 600 x 800 pixels listing
    // every colour of the current theme.
    static void open(std::unique_ptr<ColorThemeWindow>& slot);

    void resized() override;
    void closeButtonPressed() override;

    // Re-reads the colours of the list (the editor's theme cascade calls it while the window is open).
    std::function<void()> refresh;
    std::function<void()> onClose;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ColorThemeWindow)
};

// The swatch of a theme colour, which tells its row when the mouse comes and goes.
class ColorListButton : public juce::Button
{
public:
    ColorListButton();
    ~ColorListButton() override;

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    // Drawn from its own size; nothing inside to lay out.
    void resized() override;
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

    std::function<void()> onMouseEnter, onMouseExit;
    juce::Colour fillColour;
    juce::Colour hoverBorderColour;
    juce::Colour borderColour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ColorListButton)
};

// One row of the list: the name of a theme colour and its swatch. Hovering the swatch paints the
// colour bright yellow everywhere it is used, so it can be found in the editor; leaving, a click,
// or the row going away while hovered puts the colour back.
class ColorThemeListEntry : public ColorThemeComponent, public juce::Component
{
public:
    using ClickFunction = std::function<void(juce::Colour, const std::string& group, const std::string& key)>;

    ColorThemeListEntry(const std::string& group, const std::string& key);
    ~ColorThemeListEntry() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void getColorTheme() override;

    ClickFunction onClick;
    const std::string group, key;
    ColorListButton swatch;

private:
    void highlight();
    void restore();
    void click();

    juce::Colour colour;
    juce::Colour backgroundColour, textColour, borderColour, mouseOverColour;
    juce::Colour savedColour;
    bool highlighted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ColorThemeListEntry)
};

// The content of the theme window: the scrolling list of the theme's colours under a title
// bar, with a colour picker and the hue, saturation and lightness panel as overlays.
class ColorThemeListSelector : public ColorThemeComponent, public juce::Component
{
public:
    ColorThemeListSelector();
    ~ColorThemeListSelector() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void getColorTheme() override;

    void repositionEntries();

    // Shows the picker on the colour of (group, key), which it then edits.
    void openColorPicker(juce::Colour colour, const std::string& group, const std::string& key);
    // Shows the adjustment panel, over a copy of the theme taken now.
    void openHSLComponent();
    // The current theme, rebuilt from the copy with the panel's hue, saturation and lightness.
    void applyAdjustment();
    void saveTheme();

    float scroll = 0.0f;
    int count = 0;
    CloseableDialogTopBar topBar;
    juce::ColourSelector picker;
    HSLComponent hslPanel;
    std::vector<std::unique_ptr<ColorThemeListEntry>> entries;
    const nlohmann::json themeCopy;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ColorThemeListSelector)
};

// A colour with its hue rotated by hueShift turns and its HSL saturation and lightness
// multiplied (each at most 1); opaque.
juce::Colour adjustColour(juce::Colour colour, float hueShift, float saturationFactor, float lightnessFactor);
} // namespace kvn
