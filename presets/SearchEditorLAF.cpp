/*
 * Paints a magnifier at the right end of a text editor in place of its usual background and
 * outline, in a colour cached from the theme.
 */
#include "presets/SearchEditorLAF.h"

#include "toolkit/ColorThemeManager.h"
#include <cmath>

namespace kvn
{
SearchEditorLAF::SearchEditorLAF()
{
    getColorTheme();
}

void SearchEditorLAF::fillTextEditorBackground(juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    const auto d = 0.3f * h;
    const auto s = juce::jmin(w, h);
    const auto left = w - s + d;
    const auto f = juce::jmax(s - 2.0f * d, 0.0f);
    const auto v = juce::jmax(h - 2.0f * d, 0.0f);
    // At 200 by 20, d is 6 and the lens is a 5.2 circle at (186, 6); the handle runs from its rim
    // at 45 degrees to (194, 14).
    const juce::Rectangle<float> lens(left, d, juce::jmin(f, 0.65f * v), juce::jmin(v, 0.65f * v));
    const auto thickness = 0.07f * h;
    const auto radius = lens.getWidth() / 2.0f;
    const auto diagonal = std::sqrt(0.5f);

    g.setColour(iconColour);
    g.drawEllipse(lens, thickness);
    g.drawLine(lens.getCentreX() + radius * diagonal, lens.getCentreY() + radius * diagonal, left + f, d + v, thickness);
}

// Left empty on purpose: the inherited version would draw a border.
void SearchEditorLAF::drawTextEditorOutline(juce::Graphics&, int, int, juce::TextEditor&) {}

void SearchEditorLAF::getColorTheme()
{
    iconColour = ColorThemeManager::getColor("Main", "Text");
}
} // namespace kvn
