/*
 * Items form a chain kept in two maps from an item id to its neighbour's id. addItemAndMapIt links
 * the items in the order they are added, closeChain settles the two ends, and a press on an arrow
 * looks up the selected id and selects the linked one. wrap is read both at the first item and at
 * closing, so it must be set before any item is added and left alone until the chain is closed.
 */
#include "presets/PresetDropdown.h"

#include "editor/PluginEditor.h"
#include "toolkit/ColorThemeManager.h"
#include "toolkit/Helpers.h"

namespace kvn
{
void drawSideArrows(juce::Graphics& g, int w, int h, float insetFactor, juce::Colour left, juce::Colour right)
{
    // For w = 200, h = 40 and insetFactor 0.3: v = 12, s = 40, m = 16, q = 4 and reach = 8. The
    // right arrow opens at x = 176 with its tip at 184, the left one opens at 24 with its tip at
    // 16, and both run from y = 12 to 28.
    const int v = static_cast<int>(insetFactor * static_cast<float>(h));
    const int s = juce::jmin(w, h);
    // Clamped so that an inset above half the size shrinks the arrow to nothing instead of turning
    // it round.
    const int m = juce::jmax(s - 2 * v, 0);
    const int q = static_cast<int>(0.25f * static_cast<float>(m));
    const int reach = juce::jmax(m - 2 * q, 0);
    const auto top = static_cast<float>(v);
    const auto bottom = static_cast<float>(v + juce::jmax(h - 2 * v, 0));
    const auto middle = (top + bottom) / 2.0f;
    const juce::PathStrokeType stroke(0.08f * static_cast<float>(h), juce::PathStrokeType::mitered,
                                      juce::PathStrokeType::butt);

    const auto arrow = [&](int openX, int tipX, juce::Colour colour)
    {
        juce::Path path;
        path.startNewSubPath(static_cast<float>(openX), top);
        path.lineTo(static_cast<float>(tipX), middle);
        path.lineTo(static_cast<float>(openX), bottom);
        g.setColour(colour);
        g.strokePath(path, stroke);
    };

    const int rightOpen = w + v + q - s;
    arrow(rightOpen, rightOpen + reach, right);
    arrow(v + q + reach, v + q, left);
}

PresetDropdown::PresetDropdown(QuorvaneEditor& owner, juce::AudioProcessorValueTreeState& state,
                               const std::string& text)
    : editor(owner), apvts(state), prefix(text)
{
    look.setZoomSource(&owner.guiSize);
    setLookAndFeel(&look);
    getColorTheme();
}

PresetDropdown::~PresetDropdown()
{
    // look is a member and is destroyed before the ComboBox base, which must not keep pointing at
    // it.
    setLookAndFeel(nullptr);
}

void PresetDropdown::addItemAndMapIt(const juce::String& text, int id, bool)
{
    // -1 marks an empty chain, so it cannot serve as an item id. Adding 10, 100, 200 gives next
    // 10→100, 100→200 and previous 100→10, 200→100; without wrap, 10 also gets itself as previous.
    if (lastId == -1)
    {
        firstId = id;
        if (! wrap)
            prevIds.emplace(id, id);
    }
    else
    {
        nextIds.emplace(lastId, id);
        prevIds.emplace(id, lastId);
    }
    lastId = id;
    addItem(text, id);
}

void PresetDropdown::closeChain()
{
    if (lastId == -1)
        return;
    // For the items 10, 100, 200, wrap adds next 200→10 and previous 10→200; otherwise 200 gets
    // itself as next. emplace keeps a link that already exists, so closing twice changes nothing.
    if (wrap)
    {
        nextIds.emplace(lastId, firstId);
        prevIds.emplace(firstId, lastId);
    }
    else
    {
        nextIds.emplace(lastId, lastId);
    }
}

void PresetDropdown::mouseMove(const juce::MouseEvent& e)
{
    // In a box narrower than two heights the zones overlap and the left one wins, here as in
    // mouseDown.
    hoverLeft = e.x < getHeight();
    hoverRight = ! hoverLeft && e.x > getWidth() - getHeight();
    repaint();
}

void PresetDropdown::mouseExit(const juce::MouseEvent&)
{
    hoverLeft = hoverRight = false;
    repaint();
}

void PresetDropdown::mouseDown(const juce::MouseEvent& e)
{
    if (e.x < getHeight())
        stepTo(prevIds);
    else if (e.x > getWidth() - getHeight())
        stepTo(nextIds);
    else
        juce::ComboBox::mouseDown(e);
}

void PresetDropdown::stepTo(const std::map<int, int>& links)
{
    // With nothing selected the id is 0, which normally has no link, so the press does nothing.
    const auto link = links.find(getSelectedId());
    if (link != links.end())
        setSelectedId(link->second, juce::sendNotificationAsync);
}

void PresetDropdown::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    g.fillAll(backgroundColour);
    g.setColour(borderColour);
    g.drawRect(getLocalBounds(), 1);

    // The placeholder category is drawn in the empty colour, and so are its arrows unless hovered.
    const auto text = getSelectedId() == noCategoryId ? emptyColour : textColour;
    g.setColour(text);
    g.setFont(Helpers::getRobotoFont().withHeight(fontFactor * static_cast<float>(h)));
    const int margin = static_cast<int>(0.12f * static_cast<float>(w));
    g.drawText(juce::String::fromUTF8(prefix.c_str()) + getText(),
               juce::Rectangle<int>(margin, 0, juce::jmax(w - 2 * margin, 0), h), juce::Justification::centred, false);

    drawSideArrows(g, w, h, 0.33f, hoverLeft ? highlightColour : text, hoverRight ? highlightColour : text);
}

void PresetDropdown::resized() {}

void PresetDropdown::getColorTheme()
{
    backgroundColour = ColorThemeManager::getColor("Main", "Background").darker(0.3f);
    textColour = ColorThemeManager::getColor("Main", "Text");
    highlightColour = ColorThemeManager::getColor("Main", "Highlight");
    borderColour = ColorThemeManager::getColor("DropDowns", "Borders");
    emptyColour = ColorThemeManager::getColor("Text", "Empty");
    look.getColorTheme();
    repaint();
}
} // namespace kvn
