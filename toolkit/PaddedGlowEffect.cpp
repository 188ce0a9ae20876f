/*
 * Draws a component's picture over a coloured blur of itself. followText derives the glow from the
 * zoom and the text colour and hands it to setGlowProperties, whose stored copies applyEffect
 * reads on every draw. The blur is painted first and the sharp picture last, both at the same
 * offset.
 */
#include "toolkit/PaddedGlowEffect.h"

namespace kvn
{
void PaddedGlowEffect::setGlowProperties(float newRadius, juce::Colour newColour, juce::Point<int> newOffset)
{
    juce::GlowEffect::setGlowProperties(newRadius, newColour, newOffset);
    radius = newRadius;
    colour = newColour;
    offset = newOffset;
}

void PaddedGlowEffect::followText(int guiSize, juce::Colour textColour)
{
    // The product is computed as int, so 255 * 5 does not overflow a byte before the division
    // brings it to 141.
    const auto darker = [](juce::uint8 channel) { return static_cast<juce::uint8>(channel * 5 / 9); };
    setGlowProperties(static_cast<float>(guiSize) * 2.0f / 12.0f,
                      juce::Colour(darker(textColour.getRed()), darker(textColour.getGreen()),
                                   darker(textColour.getBlue()), static_cast<juce::uint8>(0xA6)));
}

void PaddedGlowEffect::applyEffect(juce::Image& image, juce::Graphics& g, float scaleFactor, float alpha)
{
    const int size = juce::roundToInt(radius * scaleFactor * 2.0f);

    // A radius that rounds to size 0 leaves out the glow, but the picture below is still drawn.
    if (size > 0 && image.isValid())
    {
        juce::ImageConvolutionKernel blur(size);
        blur.createGaussianBlur(radius);
        // The Gaussian kernel sums to 1, so this makes its sum equal the radius: a radius of 2
        // doubles the glow's strength.
        blur.rescaleAllValues(radius);

        const int w = image.getWidth();
        const int h = image.getHeight();
        const int border = size;
        juce::Image padded(image.getFormat(), w + 2 * border, h + 2 * border, true);
        juce::Graphics(padded).drawImageAt(image, border, border);
        juce::Image blurred(image.getFormat(), padded.getWidth(), padded.getHeight(), true);
        blur.applyToImage(blurred, padded, { border, border, w, h });

        g.setColour(colour.withMultipliedAlpha(alpha));
        // Reading from the border inwards cuts the padding off again. The last argument uses the
        // blur only as a mask for the colour set above.
        g.drawImage(blurred, offset.x, offset.y, w, h, border, border, w, h, true);
    }

    g.setOpacity(alpha);
    g.drawImageAt(image, offset.x, offset.y, false);
}
} // namespace kvn
