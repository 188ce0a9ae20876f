/*
 * Fills its bounds with a translucent colour, draws an optional caption in a strip along the top,
 * and passes mouse presses to a callback. Both colours are looked up in getColorTheme, which has
 * to run before a paint can show them.
 */
#include "editor/Curtain.h"

#include "toolkit/ColorThemeManager.h"
#include "toolkit/ConfigFileManager.h"
#include "toolkit/Helpers.h"
#include <algorithm>

namespace kvn
{
void Curtain::mouseDown(const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

void Curtain::paint(juce::Graphics& g)
{
    g.fillAll(dimColour);

    if (!showText || QuorvaneConfigFileManager::getInstance().was_modulated)
        return;

    const int w = getWidth();
    const int h = getHeight();
    // A curtain of 200 by 100 gets a strip of 180 by 14 with text 5.6 high.
    const juce::Rectangle<int> area(0, 0, std::min(w, static_cast<int>(0.9 * w)),
                                    std::min(h, static_cast<int>(0.14 * h)));
    g.setColour(textColour);
    g.setFont(Helpers::getRobotoFont().withHeight(static_cast<float>(0.4 * (0.14 * h))));
    g.drawText(juce::String::fromUTF8(text.c_str()), area, juce::Justification::centred, true);
}

// The owner sizes the curtain.
void Curtain::resized() {}

void Curtain::getColorTheme()
{
    // 0xD9 of 255 is about 85% opaque. The cast selects the 8-bit overload of withAlpha; the float
    // one takes 0 to 1.
    dimColour = ColorThemeManager::getColor("Main", "Dim Curtain").withAlpha(static_cast<juce::uint8>(0xD9));
    textColour = ColorThemeManager::getColor("Knobs", "Mod Indicator").withAlpha(static_cast<juce::uint8>(0xBF));
    repaint();
}
} // namespace kvn
