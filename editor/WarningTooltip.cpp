/*
 * Paints a themed box with a fixed explanation whose font, margin and border scale with the
 * height, and hides itself once the mouse leaves.
 */
#include "editor/WarningTooltip.h"

#include "toolkit/ColorThemeManager.h"
#include "toolkit/Helpers.h"

namespace kvn
{
const juce::String WarningTooltip::explanation =
    "You're modulating the speed while using \"Run Mode: Sync to Track\". This will result in glitchy behaviour. "
    "You can disable the modulation by right clicking the knob or choose a different run mode.";

WarningTooltip::WarningTooltip(const juce::String& text) : juce::Label({}, text)
{
    getColorTheme();
}

WarningTooltip::~WarningTooltip() = default;

void WarningTooltip::mouseExit(const juce::MouseEvent&)
{
    setVisible(false);
}

void WarningTooltip::paint(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const float t = h * 0.016f;
    // The cast drops the fraction: a height of 150 gives 10.5, hence a margin of 10.
    const int m = static_cast<int>(h * 0.07f);

    const juce::Rectangle<float> box(t / 2, t / 2, juce::jmax(w - t, 0.0f), juce::jmax(h - t, 0.0f));
    g.setColour(fillColour);
    g.fillRect(box);
    g.setColour(borderColour);
    g.drawRect(box, t);

    g.setColour(textColour);
    g.setFont(Helpers::getRobotoFont().withHeight(0.15f * h));
    // Wraps to at most five lines. At 0.15 of the height each, they take about 0.75 of it, within
    // the 0.86 left between the margins.
    g.drawFittedText(explanation, m, m, juce::jmax(getWidth() - 2 * m, 0), juce::jmax(getHeight() - 2 * m, 0),
                     juce::Justification::centred, 5);
}

void WarningTooltip::resized() {}

void WarningTooltip::getColorTheme()
{
    fillColour = ColorThemeManager::getColor("Main", "Background Light");
    borderColour = ColorThemeManager::getColor("Main", "Borders");
    textColour = ColorThemeManager::getColor("Buttons", "Warn");
    // paint reads only the stored colours, so a theme change shows once they are fetched again and
    // the box is redrawn.
    repaint();
}
} // namespace kvn
