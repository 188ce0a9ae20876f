#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvn
{
// The look of every popup menu of the window: a flat background in the theme's menu colours,
// items in Roboto, item sizes and fonts that grow with the zoom.
//
// The zoom is the one of the window the menu belongs to. A look-and-feel has no editor, so its
// owner points it at the editor's guiSize with setZoomSource(&editor.guiSize); without a source
// it falls back to the settings' gui_size (what a new window opens with).
class MenuFeels : public juce::LookAndFeel_V4
{
public:
    MenuFeels();
    ~MenuFeels() override;

    // source must outlive this object (or be reset to nullptr first); it is read at every
    // measurement and paint, so a zoom change needs no call here.
    void setZoomSource(const int* source);
    // Pixels per layout unit of the owning window.
    int getZoom() const;

    void getColorTheme();

    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                   int& idealWidth, int& idealHeight) override;

    void drawPopupMenuItemVesk(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                               bool isTicked, bool hasSubMenu, const juce::String& text,
                               const juce::String& shortcutKeyText, const juce::Drawable* icon,
                               const juce::Colour* textColour, const juce::Font& font);

    juce::Colour menuTextColour;
    juce::Colour highlightedTextColour;
    juce::Colour menuBackgroundColour;
    juce::Colour highlightColour;

private:
    const int* zoomSource = nullptr;

    JUCE_DECLARE_NON_COPYABLE(MenuFeels)
};
} // namespace kvn
