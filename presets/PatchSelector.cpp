#include "presets/PatchSelector.h"

#include "editor/PluginEditor.h"
#include "presets/PresetDropdown.h"
#include "toolkit/ColorThemeManager.h"
#include "toolkit/Helpers.h"

namespace kvn
{
PatchSelector::PatchSelector(QuorvaneEditor& owner, juce::AudioProcessorValueTreeState& state)
    : editor(owner), apvts(state)
{
    setComponentEffect(&glow);
    getColorTheme();
}

PatchSelector::~PatchSelector()
{
    setComponentEffect(nullptr);
}

void PatchSelector::mouseMove(const juce::MouseEvent& e)
{
    hoverLeft = e.x < getHeight();
    hoverRight = ! hoverLeft && e.x > getWidth() - getHeight();
    hoverMiddle = ! hoverLeft && ! hoverRight;
    repaint();
}

void PatchSelector::mouseExit(const juce::MouseEvent&)
{
    hoverLeft = hoverRight = hoverMiddle = false;
    repaint();
}

void PatchSelector::mouseDown(const juce::MouseEvent& e)
{
    // The arrows load the previous or next row as well; the browser opens on the row they
    // selected, so the user sees where in the list the step went.
    if (e.x < getHeight())
        editor.presetSection.stepThroughPresets(-1);
    else if (e.x > getWidth() - getHeight())
        editor.presetSection.stepThroughPresets(1);
    editor.presetSection.setVisible(true);
}

void PatchSelector::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    g.setColour(hoverMiddle ? highlightColour : textColour);
    g.setFont(Helpers::getRobotoFont().withHeight(static_cast<float>(h) / 1.5f));
    const int margin = static_cast<int>(0.12f * static_cast<float>(w));
    g.drawText(juce::String::fromUTF8(text.data(), static_cast<int>(text.size())),
               juce::Rectangle<int>(margin, 0, juce::jmax(w - 2 * margin, 0), h), juce::Justification::centred, false);

    drawSideArrows(g, w, h, 0.3f, hoverLeft ? highlightColour : textColour, hoverRight ? highlightColour : textColour);
}

void PatchSelector::resized()
{
    // The zoom is read here only: the selector is built before its editor has one.
    glowZoom = editor.guiSize;
    glow.followText(glowZoom, textColour);
}

void PatchSelector::getColorTheme()
{
    textColour = ColorThemeManager::getColor("Main", "Text");
    highlightColour = ColorThemeManager::getColor("Main", "Highlight");
    glow.followText(glowZoom, textColour);
    repaint();
}

void PatchSelector::setText(const std::string& newText)
{
    text = newText;
    repaint();
}
} // namespace kvn
