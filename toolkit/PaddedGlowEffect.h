#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kvn
{
// JUCE's glow (a blurred copy of the component in one colour, drawn under it), blurring a copy
// of the picture with a transparent border. JUCE's own blur forms pixel addresses before the
// start of the picture near its left and top edges (never read, but undefined behaviour that
// the sanitizers stop at); with the border every address lies inside. The pixels are the same.
class PaddedGlowEffect : public juce::GlowEffect
{
public:
    // Hides the base's setter, whose values the base keeps to itself.
    void setGlowProperties(float newRadius, juce::Colour newColour, juce::Point<int> newOffset = {});

    void applyEffect(juce::Image& image, juce::Graphics& g, float scaleFactor, float alpha) override;

    // The glow of the controls drawn as text: 2/12 of a layout unit at the window's zoom (in
    // floating point, so it does not vanish at zoom 4), in the text colour's red, green and blue
    // at 5/9 under alpha 0xA6.
    void followText(int guiSize, juce::Colour textColour);

private:
    float radius = 2.0f;
    juce::Colour colour = juce::Colours::white;
    juce::Point<int> offset;
};
} // namespace kvn
