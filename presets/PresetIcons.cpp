/*
 * Two small icons drawn as vector paths scaled by the component's height. Both act on the press,
 * not the release: they change their own state, ask for a repaint and call onClick last, if one is
 * set.
 */
#include "presets/PresetIcons.h"

#include <cmath>

namespace kvn
{
DeleteIcon::DeleteIcon(const juce::Colour& c) : colour(c) {}

void DeleteIcon::mouseEnter(const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void DeleteIcon::mouseExit(const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void DeleteIcon::mouseDown(const juce::MouseEvent&)
{
    hovered = false;
    repaint();
    if (onClick)
        onClick();
}

void DeleteIcon::paint(juce::Graphics& g)
{
    const auto h = static_cast<float>(getHeight());
    // Centres a square of the full height in the width. At 60 x 40, left is 10 and inset 12, so
    // the cross spans x 22 to 38 and y 12 to 28.
    const auto left = (static_cast<float>(getWidth()) - h) / 2.0f;
    const auto inset = 0.3f * h;
    const juce::Rectangle<float> cross(left + inset, inset, juce::jmax(h - 2.0f * inset, 0.0f),
                                       juce::jmax(h - 2.0f * inset, 0.0f));

    juce::Path path;
    path.startNewSubPath(cross.getTopLeft());
    path.lineTo(cross.getBottomRight());
    path.startNewSubPath(cross.getTopRight());
    path.lineTo(cross.getBottomLeft());
    g.setColour(hovered ? juce::Colours::red : colour);
    g.strokePath(path, juce::PathStrokeType(0.07f * h, juce::PathStrokeType::beveled, juce::PathStrokeType::rounded));
}

FavouriteIcon::FavouriteIcon(const juce::Colour& c) : colour(c) {}

void FavouriteIcon::mouseDown(const juce::MouseEvent&)
{
    // Flipped before onClick runs, so a handler that reads favourite gets the new value.
    favourite = ! favourite;
    repaint();
    if (onClick)
        onClick();
}

void FavouriteIcon::paint(juce::Graphics& g)
{
    const auto cx = static_cast<float>(getWidth()) / 2.0f;
    const auto cy = static_cast<float>(getHeight()) / 2.0f;
    const auto r = 0.4f * static_cast<float>(getHeight());

    // Every second point of the five, so the outline crosses itself; the non-zero winding rule
    // fills the middle as well.
    juce::Path star;
    // Clockwise from the top, each 216 degrees after the last, modulo 360. The minus before the
    // cosine puts 0 degrees at the top, since y grows downwards.
    const float degrees[] = { 0.0f, 216.0f, 72.0f, 288.0f, 144.0f };
    for (size_t i = 0; i < std::size(degrees); ++i)
    {
        const auto a = juce::degreesToRadians(degrees[i]);
        const juce::Point<float> p(cx + r * std::sin(a), cy - r * std::cos(a));
        if (i == 0)
            star.startNewSubPath(p);
        else
            star.lineTo(p);
    }
    star.closeSubPath();
    star.setUsingNonZeroWinding(true);

    // The cast selects the overload taking 0 to 255 rather than the float one; 0x33 is 51, a fifth
    // of full opacity.
    g.setColour(colour.withAlpha(static_cast<juce::uint8>(favourite ? 0xFF : 0x33)));
    g.fillPath(star);
}
} // namespace kvn
