/*
 * Measures and paints popup menus from two inputs: the zoom, read afresh for each measurement and
 * item, and four colours cached by getColorTheme. An owner therefore has to pass on theme changes
 * but not zoom changes. For an item, drawPopupMenuItem picks the colour and paints the highlight,
 * then drawPopupMenuItemVesk lays out the row by cutting strips off one rectangle, so the order of
 * its steps decides where things land.
 */
#include "toolkit/MenuFeels.h"

#include "toolkit/ColorThemeManager.h"
#include "toolkit/ConfigFileManager.h"
#include "toolkit/Helpers.h"

namespace kvn
{
MenuFeels::MenuFeels()
{
    // Loaded here too, so a menu shown before its owner's first theme pass is not transparent.
    getColorTheme();
}

MenuFeels::~MenuFeels() = default;

void MenuFeels::setZoomSource(const int* source)
{
    zoomSource = source;
}

int MenuFeels::getZoom() const
{
    return zoomSource != nullptr ? *zoomSource : QuorvaneConfigFileManager::getInstance().gui_size;
}

void MenuFeels::getColorTheme()
{
    menuTextColour = ColorThemeManager::getColor("Menu", "Text");
    highlightedTextColour = ColorThemeManager::getColor("Main", "Text");
    menuBackgroundColour = ColorThemeManager::getColor("Menu", "Background");
    highlightColour = ColorThemeManager::getColor("Menu", "Background Highlight");
}

void MenuFeels::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    g.fillAll(menuBackgroundColour);
    g.setColour(menuTextColour);
    g.drawRect(0, 0, width, height, 1);
}

void MenuFeels::getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                          int& idealWidth, int& idealHeight)
{
    juce::LookAndFeel_V4::getIdealPopupMenuItemSize(text, isSeparator, standardMenuItemHeight, idealWidth,
                                                    idealHeight);

    // 0.25 x 0.7 x 0.7 = 0.1225 per pixel of zoom (0.98 at the default zoom 8), in integers so
    // that an exact product such as 100 x 0.98 truncates to 98, not to 97.99999.
    const long long zoom = getZoom();
    // The zoom is a long long, so the whole product is computed in 64 bits. At zoom 12 a size of
    // 100 becomes 147; at zoom 8 a size of 22 becomes 21, as fractions are cut off.
    const auto scaled = [zoom](int size) { return static_cast<int>(size * zoom * 1225 / 10000); };
    idealWidth = scaled(idealWidth);
    idealHeight = scaled(idealHeight);
}

void MenuFeels::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                  bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                  const juce::String& text, const juce::String& shortcutKeyText,
                                  const juce::Drawable* icon, const juce::Colour*)
{
    // At zoom 8 this is a height of 18.48 pixels.
    const auto font = Helpers::getRobotoFont().withHeight(static_cast<float>(getZoom()) * 3.3f * 0.7f);
    auto colour = menuTextColour;

    if (isHighlighted)
    {
        // A separator gets no highlight, and the colour chosen below has no effect on it either,
        // as its line takes the look-and-feel's own text colour.
        if (!isSeparator)
        {
            g.setColour(highlightColour);
            g.fillRect(area.getX() + 1, area.getY(), area.getWidth() - 2, area.getHeight());
        }
        colour = highlightedTextColour;
    }

    // The colour passed on is never null, so the fallback to the look-and-feel's colour serves
    // other callers. The item's own colour, the unnamed last parameter, is ignored.
    drawPopupMenuItemVesk(g, area, isSeparator, isActive, isTicked, hasSubMenu, text, shortcutKeyText, icon, &colour,
                          font);
}

void MenuFeels::drawPopupMenuItemVesk(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                      bool isActive, bool isTicked, bool hasSubMenu, const juce::String& text,
                                      const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                      const juce::Colour* textColour, const juce::Font& font)
{
    if (isSeparator)
    {
        auto r = area.reduced(5, 0);
        // Centres a line one pixel high: of 9 rows, 4 are removed above it and 4 remain below.
        r.removeFromTop(juce::roundToInt(static_cast<float>(r.getHeight()) * 0.5f - 0.5f));
        g.setColour(findColour(juce::PopupMenu::textColourId).withAlpha(static_cast<juce::uint8>(0x4C)));
        g.fillRect(r.removeFromTop(1));
        return;
    }

    const auto colour = textColour != nullptr ? *textColour : findColour(juce::PopupMenu::textColourId);
    g.setColour(colour.withMultipliedAlpha(isActive ? 1.0f : 0.5f));

    auto r = area.reduced(1);
    r.reduce(juce::jmin(5, area.getWidth() / 20), 0);

    // A row 28 pixels high leaves 26 after the inset and so a limit of 20. It caps the shortcut's
    // font and sets the icon column's width, while the item text uses the font passed in.
    const float maxFontHeight = static_cast<float>(r.getHeight()) / 1.3f;
    auto standardFont = getPopupMenuFont();
    if (standardFont.getHeight() > maxFontHeight)
        standardFont.setHeight(maxFontHeight);

    // The column is cut off even without an icon or tick, so that ticked and plain items start
    // their text at the same x. An icon takes precedence over a tick and pushes the text half a
    // column further.
    const auto iconArea = r.removeFromLeft(juce::roundToInt(maxFontHeight)).toFloat();

    if (icon != nullptr)
    {
        icon->drawWithin(g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                         1.0f);
        r.removeFromLeft(juce::roundToInt(maxFontHeight * 0.5f));
    }
    else if (isTicked)
    {
        const auto tick = getTickShape(1.0f);
        g.fillPath(tick, tick.getTransformToScaleToFit(iconArea.reduced(iconArea.getWidth() / 5, 0), true));
    }

    if (hasSubMenu)
    {
        // The arrow's strip has to leave the rectangle before the text is drawn, or the text could
        // run beneath the arrow.
        const float arrowH = 0.6f * getPopupMenuFont().getAscent();
        const auto x = static_cast<float>(r.removeFromRight(static_cast<int>(arrowH)).getX());
        const auto cy = static_cast<float>(r.getCentreY());

        juce::Path chevron;
        chevron.startNewSubPath(x, cy - arrowH * 0.5f);
        chevron.lineTo(x + arrowH * 0.6f, cy);
        chevron.lineTo(x, cy + arrowH * 0.5f);
        g.strokePath(chevron, juce::PathStrokeType(2.0f));
    }

    r.removeFromRight(3);
    g.setFont(font);
    g.drawFittedText(text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        // A shortcut is drawn at three quarters of the capped font, for instance 15 pixels where
        // the cap is 20.
        auto shortcutFont = standardFont;
        shortcutFont.setHeight(shortcutFont.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale(0.95f);
        g.setFont(shortcutFont);
        g.drawText(shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}
} // namespace kvn
