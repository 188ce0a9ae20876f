/*
 * Draws a warning icon with strokes and insets scaled from its height, and passes mouse enter and
 * exit on to two replaceable callbacks.
 */
#include "editor/WarningComponent.h"

#include "toolkit/ColorThemeManager.h"

namespace kvn
{
WarningComponent::WarningComponent()
{
    getColorTheme();
}

WarningComponent::~WarningComponent() = default;

void WarningComponent::mouseEnter(const juce::MouseEvent&)
{
    // Called unchecked: the default is a lambda that does nothing, and an empty function assigned
    // over it would throw.
    onMouseEnter();
}

void WarningComponent::mouseExit(const juce::MouseEvent&)
{
    onMouseExit();
}

void WarningComponent::paint(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const float t = h * 0.055f;
    const float corner = h * 0.12f;

    // A stroke straddles its outline, so the box is inset by t / 2 per side to keep the border
    // inside the component.
    const float f = juce::jmax(w - t, 0.0f);
    const float d = juce::jmax(h - t, 0.0f);
    g.setColour(fillColour);
    g.fillRoundedRectangle(t / 2, t / 2, f, d, corner);

    // The border is a square centred in the width.
    const float gap = (f - d) / 2;
    g.setColour(borderColour);
    // At 200 by 100, f is 194.5, d is 94.5 and gap is 50, so the border is 94.5 wide.
    g.drawRoundedRectangle(t / 2 + gap, t / 2, juce::jmax(f - 2 * gap, 0.0f), d, corner, t);

    const float l = h * 0.2f;
    const float o = h * 0.08f;
    g.setColour(iconColour);
    g.drawEllipse(l, l, juce::jmax(w - 2 * l, 0.0f), juce::jmax(h - 2 * l, 0.0f), t);
    g.drawLine(w / 2, 0.32f * h, w / 2, 0.57f * h, o);
    const float dot = 1.2f * o;
    g.fillEllipse(w / 2 - dot / 2, 0.68f * h - dot / 2, dot, dot);
}

void WarningComponent::resized() {}

void WarningComponent::getColorTheme()
{
    fillColour = ColorThemeManager::getColor("Main", "Background Light");
    borderColour = ColorThemeManager::getColor("Main", "Borders");
    repaint();
}
} // namespace kvn
