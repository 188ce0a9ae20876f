/*
 * Implements a rotary slider painted from a filmstrip, with guide ticks drawn in code and a flat
 * value bubble. resized() derives the centre that the ticks use, getImages() fetches the strip and
 * margin for the current zoom, and paint() combines them with the slider's value. Both must run
 * again after a zoom change. Until getImages() has supplied a valid strip, only the ticks appear.
 */
#include "toolkit/Knob.h"

#include "editor/PluginEditor.h"
#include "toolkit/ColorThemeManager.h"
#include "toolkit/Helpers.h"
#include <cmath>

namespace kvn
{
KnobFeels::KnobFeels(const int& zoom) : guiSize(zoom) {}

KnobFeels::~KnobFeels() = default;

// The tip position is ignored, so the bubble is a plain box without an arrow.
void KnobFeels::drawBubble(juce::Graphics& g, juce::BubbleComponent&, const juce::Point<float>&,
                           const juce::Rectangle<float>& body)
{
    g.setColour(bubbleFill);
    g.fillRect(body);
    g.setColour(bubbleBorder);
    g.drawRect(body, 1.0f);
}

juce::Font KnobFeels::getSliderPopupFont(juce::Slider&)
{
    return Helpers::getRobotoFont().withHeight(static_cast<float>(guiSize) * 2.8f);
}

int KnobFeels::getSliderPopupPlacement(juce::Slider&)
{
    return juce::BubbleComponent::below;
}

// The knob and its look both keep references into the editor, which must therefore outlive the
// knob.
Knob::Knob(QuorvaneEditor& owner, bool isBig)
    : feels(owner.guiSize),
      editor(owner),
      big(isBig),
      centreFactorX(isBig ? 0.5f : 0.498f),
      centreFactorY(isBig ? 0.475f : 0.455f)
{
    constexpr float pi = juce::MathConstants<float>::pi;

    setSliderStyle(juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    // JUCE measures these angles clockwise from twelve o'clock, so the range runs from 225 to 495
    // degrees: a 270 degree sweep, centred on 360, with its gap at the bottom. The tick drawing
    // relies on that symmetry.
    setRotaryParameters(1.25f * pi, 2.75f * pi, true);
    setLookAndFeel(&feels);
    getColorTheme();
}

Knob::~Knob()
{
    // The look is a member and is destroyed before the Slider base, so it has to be detached while
    // it still exists.
    setLookAndFeel(nullptr);
}

void Knob::enablePopupDisplay(juce::Component* parent, int decimals, const std::string& suffix)
{
    popupSuffix = suffix;
    setPopupDisplayEnabled(true, false, parent, 2000);
    // With 2 decimals and the suffix " ms", 1.234 reads "1.23 ms". The suffix is read from the
    // member on each call.
    textFromValueFunction = [this, decimals](double value) { return juce::String(value, decimals) + popupSuffix; };
}

void Knob::getImages()
{
    filmstrip = editor.guiProvider.getImage(big ? "knob_stripe_big" : "knob_stripe_small");
    // One layout unit is guiSize pixels, the same margin that the provider adds when it expands a
    // rectangle.
    imageMargin = { editor.guiSize, editor.guiSize };
    repaint();
}

void Knob::resized()
{
    const auto width = static_cast<float>(getWidth());
    const auto height = static_cast<float>(getHeight());

    centreX = centreFactorX * width;
    // The second term is zero for square bounds. At 60 x 50 a small knob gets 22.75 + 3 = 25.75,
    // so extra width moves the centre down.
    centreY = centreFactorY * height + radiusFactor * (width - height);
    minSide = juce::jmin(getWidth(), getHeight());
    juce::Slider::resized();
}

void Knob::paint(juce::Graphics& g)
{
    // The ticks go first so that the picture lies on top of them.
    drawGuides(g);
    drawFilmstripFrame(g);
}

void Knob::drawFilmstripFrame(juce::Graphics& g)
{
    if (!filmstrip.isValid())
        return;

    const double proportion = valueToProportionOfLength(getValue());
    // A degenerate range gives no proportion; such a knob shows its first frame.
    const double p = std::isfinite(proportion) ? juce::jlimit(0.0, 1.0, proportion) : 0.0;
    // A proportion of 0.5 gives frame 120. The full value 1.0 would give 240, one past the end,
    // and is held at 239.
    const int frame = juce::jmin(static_cast<int>(p * numFrames), numFrames - 1);

    // The frame size comes from the strip itself, so a knob placed on other bounds still shows
    // one whole frame. Only that frame is handed to the renderer: a whole strip above zoom 8 is
    // taller than the largest texture a software OpenGL takes.
    const int frameWidth = filmstrip.getWidth();
    // Frames are stacked from top to bottom, so the strip's height should be a multiple of
    // numFrames.
    const int frameHeight = filmstrip.getHeight() / numFrames;

    // The ticks may have left a translucent colour behind; the picture keeps full opacity.
    g.setOpacity(1.0f);
    g.drawImage(filmstrip, imageMargin.x, imageMargin.y, frameWidth, frameHeight, 0, frame * frameHeight, frameWidth,
                frameHeight);
}

void Knob::drawGuides(juce::Graphics& g)
{
    const float start = getRotaryParameters().startAngleRadians;
    const float end = getRotaryParameters().endAngleRadians;
    const int n = numGuides;
    const auto width = static_cast<float>(getWidth());
    // Both radii follow the width: at 100 pixels the ticks reach from 34.5 to 42 pixels from the
    // centre.
    const float r1 = radiusFactor * width * 1.15f;
    const float r2 = radiusFactor * width * 1.4f;
    const float thickness = static_cast<float>(minSide) * 0.015f;

    g.setColour(inactive ? guidesColour.withAlpha(static_cast<juce::uint8>(0x8C)) : guidesColour);

    // Each mirrored pair is the tick at position i and the one at n - 1 - i, since the range
    // is symmetric about twelve o'clock.
    if (n >= 2)
        for (int i = 0; i < n / 2; ++i)
            drawTickPair(g, start + (end - start) * static_cast<float>(i) / static_cast<float>(n - 1), r1, r2,
                         thickness);

    // The loop above stops short of the middle tick of an odd count. With 15 guides it draws 7
    // pairs, and this line adds the one at twelve o'clock.
    if (n % 2 == 1)
        g.drawLine(centreX, centreY - r1, centreX, centreY - r2, thickness);

    if (n >= 2 && n <= 8)
    {
        const float r3 = r1 + (r2 - r1) * 0.6f;
        // Each gap between main ticks is split into four steps. With n = 5 there are 16, and the
        // multiples of 4 are skipped below because main ticks already stand there.
        const int steps = 4 * n - 4;

        for (int i = 1; i <= 2 * n - 1; ++i)
            if (i % 4 != 0)
                drawTickPair(g, start + (end - start) * static_cast<float>(i) / static_cast<float>(steps), r1, r3,
                             thickness * 0.6f);
    }
}

void Knob::drawTickPair(juce::Graphics& g, float angle, float innerRadius, float outerRadius, float thickness) const
{
    const float s = std::sin(angle);
    const float c = std::cos(angle);

    // With angles clockwise from twelve o'clock, a point lies at x + r sin, y - r cos. This line
    // flips the sign of x to get the mirror image; the next one draws the tick at the angle
    // itself.
    g.drawLine(centreX - innerRadius * s, centreY - innerRadius * c, centreX - outerRadius * s,
               centreY - outerRadius * c, thickness);
    g.drawLine(centreX + innerRadius * s, centreY - innerRadius * c, centreX + outerRadius * s,
               centreY - outerRadius * c, thickness);
}

void Knob::getColorTheme()
{
    guidesColour = ColorThemeManager::getColor("Knobs", "Guides");
    // JUCE's slider bubble takes its text colour from this tooltip colour id, looked up on the
    // slider.
    setColour(juce::TooltipWindow::textColourId, ColorThemeManager::getColor("ValueDisplay", "Text"));
    feels.bubbleFill = ColorThemeManager::getColor("ValueDisplay", "Background");
    feels.bubbleBorder = ColorThemeManager::getColor("ValueDisplay", "Border");
    repaint();
}
} // namespace kvn
