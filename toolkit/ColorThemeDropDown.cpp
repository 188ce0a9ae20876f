/*
 * Paints a combo box as centred text with a chevron and gives it a look-and-feel of its own, held
 * as a member. Hovering changes only the chevron's colour. A theme change refreshes both the box's
 * colours and the look-and-feel's.
 */
#include "toolkit/ColorThemeDropDown.h"

#include "editor/PluginEditor.h"
#include "toolkit/ColorThemeManager.h"
#include "toolkit/Helpers.h"

namespace kvn
{
ColorThemeDropDown::ColorThemeDropDown(QuorvaneEditor& owner, juce::AudioProcessorValueTreeState& state)
    : editor(owner), apvts(state)
{
    menuFeels.setZoomSource(&editor.guiSize);
    setLookAndFeel(&menuFeels);
    getColorTheme();
}

ColorThemeDropDown::~ColorThemeDropDown()
{
    // Members are destroyed after this body but before the combo box base, which would otherwise
    // still point to a dead menuFeels.
    setLookAndFeel(nullptr);
}

void ColorThemeDropDown::addItemAndMapIt(const juce::String& text, int id)
{
    // The id must not be 0, which a combo box reserves for no selection.
    addItem(text, id);
}

void ColorThemeDropDown::mouseEnter(const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void ColorThemeDropDown::mouseExit(const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void ColorThemeDropDown::paint(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const auto colour = inactive ? textColour.withAlpha(static_cast<juce::uint8>(0x66)) : textColour;

    g.setColour(colour);
    g.setFont(Helpers::getRobotoFont().withHeight(textHeightFactor * h));
    g.drawText(getText(), getLocalBounds(), juce::Justification::centred, true);

    juce::Path chevron;
    // At 200 by 20 the stroke goes from (174, 8) down to (179, 12) and up to (184, 8).
    chevron.startNewSubPath(0.87f * w, 0.4f * h);
    chevron.lineTo(0.87f * w + 0.025f * w, 0.6f * h);
    chevron.lineTo(0.92f * w, 0.4f * h);
    g.setColour(hovered ? highlightColour : colour);
    g.strokePath(chevron,
                 juce::PathStrokeType(0.05f * h, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}

void ColorThemeDropDown::resized() {}

void ColorThemeDropDown::getColorTheme()
{
    textColour = ColorThemeManager::getColor("Main", "Text");
    highlightColour = ColorThemeManager::getColor("Main", "Highlight");
    menuFeels.getColorTheme();
    repaint();
}
} // namespace kvn
