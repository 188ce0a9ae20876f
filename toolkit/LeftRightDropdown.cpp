/*
 * Turns a combo box into a stepper by keeping two maps, from an item's id to the next id and to
 * the previous one. The maps are filled while items are added and closed by finishAddingItems,
 * which has to come after the last addition. A press is sorted by its x position and either looks
 * up the selected id in one map or goes on to the combo box. The same zones set the hover flags
 * from which paint picks its colours.
 */
#include "toolkit/LeftRightDropdown.h"

#include "editor/PluginEditor.h"
#include "toolkit/ColorThemeManager.h"
#include "toolkit/Helpers.h"

namespace kvn
{
LeftRightDropdown::LeftRightDropdown(QuorvaneEditor& owner, juce::AudioProcessorValueTreeState& state,
                                     const std::string& text)
    : editor(owner), apvts(state), prefix(text)
{
    menuFeels.setZoomSource(&owner.guiSize);
    setLookAndFeel(&menuFeels);
    setComponentEffect(&glow);
    // A virtual call in a constructor stops at this class, so a subclass has to load its own
    // colours. The glow gets zoom 0 here, until the first layout pass.
    getColorTheme();
}

LeftRightDropdown::~LeftRightDropdown()
{
    // Effect and look-and-feel are members and die before the component base, which would
    // otherwise keep pointers to destroyed objects.
    setComponentEffect(nullptr);
    setLookAndFeel(nullptr);
}

int LeftRightDropdown::addItemAndMapIt(const juce::String& text, int id, bool)
{
    // The combo box refuses id 0, so it must not enter the chain either.
    if (id == 0)
        return id;

    // emplace keeps a link that exists already, as a repeated id must not re-route the chain.
    if (lastAddedId == -1)
    {
        // The value of wrapAround must be set before this first addition: a self link written now
        // would survive finishAddingItems, since emplace does not overwrite.
        firstId = id;
        if (wrapAround == 0)
            previousIds.emplace(id, id);
    }
    else
    {
        // Ids 1, 2, 3 give next 1→2, 2→3 and previous 2→1, 3→2. The ends are still open:
        // finishAddingItems adds 3→3, or 3→1 and 1→3 for a ring.
        nextIds.emplace(lastAddedId, id);
        previousIds.emplace(id, lastAddedId);
    }

    lastAddedId = id;
    addItem(text, id);
    return id;
}

void LeftRightDropdown::finishAddingItems()
{
    if (lastAddedId == -1)
        return;

    if (wrapAround != 0)
    {
        nextIds.emplace(lastAddedId, firstId);
        previousIds.emplace(firstId, lastAddedId);
    }
    else
    {
        nextIds.emplace(lastAddedId, lastAddedId);
    }
}

LeftRightDropdown::Zone LeftRightDropdown::zoneAt(int x) const
{
    // With a width of 100 and a height of 20, x up to 19 is left, 20 to 80 is middle and 81
    // onwards is right. In a box too narrow for both squares, left wins.
    if (x < getHeight())
        return Zone::left;
    if (x > getWidth() - getHeight())
        return Zone::right;
    return Zone::middle;
}

void LeftRightDropdown::setHoverZone(Zone zone)
{
    hoverLeft = zone == Zone::left;
    hoverRight = zone == Zone::right;
    hoverMiddle = zone == Zone::middle;
}

void LeftRightDropdown::mouseMove(const juce::MouseEvent& e)
{
    setHoverZone(zoneAt(e.x));
    repaint();
}

void LeftRightDropdown::mouseEnter(const juce::MouseEvent& e)
{
    // The zone is known at once, not only after the first move inside.
    setHoverZone(zoneAt(e.x));
    if (onMouseEnter)
        onMouseEnter();
    repaint();
}

void LeftRightDropdown::mouseExit(const juce::MouseEvent&)
{
    hoverLeft = hoverRight = hoverMiddle = false;
    if (onMouseExit)
        onMouseExit();
    repaint();
}

void LeftRightDropdown::mouseDown(const juce::MouseEvent& e)
{
    switch (zoneAt(e.x))
    {
        case Zone::left:
            stepTo(previousIds);
            break;
        case Zone::right:
            stepTo(nextIds);
            break;
        case Zone::middle:
            juce::ComboBox::mouseDown(e);
            break;
    }
}

void LeftRightDropdown::stepTo(const std::map<int, int>& links)
{
    // With nothing selected the id is 0, which has no link, so the press does nothing. Neither
    // does a step on an empty list.
    const auto link = links.find(getSelectedId());

    if (link != links.end())
        setSelectedId(link->second, juce::sendNotificationAsync);
}

void LeftRightDropdown::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const auto alpha = static_cast<juce::uint8>(inactive ? 0x66 : 0xFF);
    // A warning outranks the inactive colour, but an inactive box is still drawn at 40 percent
    // opacity.
    const auto base = (warn ? warnColour : inactive ? inactiveTextColour : textColour).withAlpha(alpha);
    const auto highlight = highlightColour.withAlpha(alpha);

    g.setFont(Helpers::getRobotoFont().withHeight(textHeightFactor * static_cast<float>(h)));
    g.setColour(hoverMiddle ? highlight : base);
    const int margin = static_cast<int>(w * 0.12);
    g.drawText(juce::String(prefix) + getText(), juce::Rectangle<int>(margin, 0, w - 2 * margin, h),
               juce::Justification::centred, false);

    // For 200 x 30 pixels: f = 9, k = 12, q = 3, reach = 6. The chevrons run from y 9 to 21, the
    // right one from x 182 to its tip at 188, the left one from 18 to its tip at 12.
    const int f = static_cast<int>(0.33 * h);
    const int side = juce::jmin(w, h);
    const int k = juce::jmax(side - 2 * f, 0);
    const int q = static_cast<int>(k * 0.25);
    const int reach = juce::jmax(k - 2 * q, 0);
    const auto top = static_cast<float>(f);
    const auto middle = top + static_cast<float>(juce::jmax(h - 2 * f, 0)) / 2.0f;
    const auto bottom = top + static_cast<float>(juce::jmax(h - 2 * f, 0));
    const juce::PathStrokeType stroke(0.08f * static_cast<float>(h), juce::PathStrokeType::mitered,
                                      juce::PathStrokeType::butt);

    const auto drawChevron = [&](float openX, float tipX, bool hovered) {
        juce::Path chevron;
        chevron.startNewSubPath(openX, top);
        chevron.lineTo(tipX, middle);
        chevron.lineTo(openX, bottom);
        g.setColour(hovered ? highlight : base);
        g.strokePath(chevron, stroke);
    };

    const int rightOpen = w - side + f + q;
    drawChevron(static_cast<float>(rightOpen), static_cast<float>(rightOpen + reach), hoverRight);
    drawChevron(static_cast<float>(f + q + reach), static_cast<float>(f + q), hoverLeft);
}

void LeftRightDropdown::resized()
{
    // The combo box's own label is never laid out: it keeps zero size and the text is painted.
    glowZoom = editor.guiSize;
    updateGlow();
}

void LeftRightDropdown::updateGlow()
{
    glow.followText(glowZoom, textColour);
}

void LeftRightDropdown::getColorTheme()
{
    textColour = ColorThemeManager::getColor("Main", "Text");
    highlightColour = ColorThemeManager::getColor("Main", "Highlight");
    warnColour = ColorThemeManager::getColor("Buttons", "Warn");
    inactiveTextColour = ColorThemeManager::getColor("Labels", "Text");
    menuFeels.getColorTheme();
    // The glow follows the text colour, so a theme change re-tints it at once.
    updateGlow();
    repaint();
}
} // namespace kvn
