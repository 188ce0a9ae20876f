/*
 * Supplies the image generator with theme colours and fonts, and with the shapes its painters
 * share. The ArtContext constructor loads both fonts and the theme, and bad input ends the process
 * with exit code 1 and a message, so painters need no error handling. The draw helpers take that
 * context and look colours up at each call. They work in layout units and rely on the caller
 * having scaled the graphics context.
 */
#include "ArtContext.h"

#include <iostream>

namespace gen
{
namespace
{
juce::Typeface::Ptr loadTypeface(const juce::File& file)
{
    juce::MemoryBlock data;

    // An empty file counts as unreadable too, so no typeface is built from zero bytes.
    if (! file.loadFileAsData(data) || data.getSize() == 0)
    {
        std::cerr << "gen_assets: cannot read font " << file.getFullPathName() << std::endl;
        std::exit(1);
    }

    return juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
}
}

ArtContext::ArtContext(const juce::File& themeFile, const juce::File& regularFont, const juce::File& boldFont)
    : theme(juce::JSON::parse(themeFile)),
      regular(loadTypeface(regularFont)),
      bold(loadTypeface(boldFont))
{
    // Text that fails to parse yields a void value, which is not an object. The fonts are loaded
    // before this check, so a bad font is reported first.
    if (! theme.isObject())
    {
        std::cerr << "gen_assets: cannot parse theme " << themeFile.getFullPathName() << std::endl;
        std::exit(1);
    }
}

juce::Colour ArtContext::colour(const juce::String& group, const juce::String& key) const
{
    // Looking up a missing group gives a void value, and looking up a key in that gives void
    // again, so the one array check below catches a missing group, a missing key and a wrong
    // shape.
    const auto& entry = theme[juce::Identifier(group)][juce::Identifier(key)];

    if (! entry.isArray() || entry.size() != 3)
    {
        std::cerr << "gen_assets: the theme has no colour " << group << " / " << key << std::endl;
        std::exit(1);
    }

    // The components are expected in 0 to 255, as the cast keeps only the low eight bits. The
    // colour is fully opaque.
    return juce::Colour((juce::uint8) (int) entry[0], (juce::uint8) (int) entry[1], (juce::uint8) (int) entry[2]);
}

juce::Font ArtContext::font(float heightInUnits, bool boldFace) const
{
    return juce::Font(boldFace ? bold : regular).withHeight(heightInUnits);
}

namespace draw
{
void panel(juce::Graphics& g, const ArtContext& art, juce::Rectangle<float> r, float corner)
{
    // Panels sit a step above the face: a rim lighter than the fill, and a lit top edge.
    const auto fill = art.colour("Main", "Background");
    g.setColour(art.colour("Main", "Shadows").withAlpha(0.5f));
    // Painted first and shifted down by 0.25, so that only a strip of shadow shows below the
    // panel.
    g.fillRoundedRectangle(r.translated(0.0f, 0.25f), corner);
    g.setColour(art.colour("Knobs", "Body1").darker(0.35f));
    g.fillRoundedRectangle(r, corner);
    // The 0.22 left uncovered on each side is the visible rim.
    const auto inner = r.reduced(0.22f);
    g.setColour(fill);
    g.fillRoundedRectangle(inner, corner * 0.8f);
    g.setColour(fill.brighter(0.3f));
    // The highlight is shortened by 0.6 of the corner radius at each end to keep clear of the
    // rounded corners, and its own radius of 0.09 is half its height, which rounds its ends.
    g.fillRoundedRectangle(inner.withHeight(0.18f).reduced(corner * 0.6f, 0.0f), 0.09f);
}

void well(juce::Graphics& g, const ArtContext& art, juce::Rectangle<float> r, float corner)
{
    // A recessed field: dark fill, shadowed top edge, faintly lit bottom edge.
    g.setColour(art.colour("Main", "Background").brighter(0.25f));
    // The three fills overlap on purpose: the next one stops 0.15 above the bottom, and what it
    // leaves uncovered of this lighter one is the lit lower edge.
    g.fillRoundedRectangle(r.withTrimmedTop(0.2f), corner);
    g.setColour(art.colour("Main", "Borders"));
    g.fillRoundedRectangle(r.withTrimmedBottom(0.15f), corner);
    g.setColour(art.colour("Top", "Background"));
    // The trims add to the inset, leaving 0.30 of border at the top but 0.23 at the bottom, so the
    // upper edge looks shadowed.
    g.fillRoundedRectangle(r.reduced(0.18f).withTrimmedTop(0.12f).withTrimmedBottom(0.05f), corner * 0.7f);
}

// Returns an open path for the caller to stroke or fill. A brush name that matches no case gives a
// path with a start point and no lines.
juce::Path waveIcon(const std::string& brush, juce::Rectangle<float> area)
{
    // Three columns of different heights drawn the way the brush draws them.
    const float levels[] = { 0.85f, 0.45f, 0.7f };
    const float x0 = area.getX(), w = area.getWidth() / 3.0f;
    // v is a height fraction with 0 at the bottom and 1 at the top, turned over here because y
    // grows downwards.
    auto at = [&](float x, float v) { return juce::Point<float>(x, area.getBottom() - v * area.getHeight()); };
    juce::Path p;

    if (brush == "free")
    {
        p.startNewSubPath(at(x0, 0.35f));
        // 1.15 and -0.1 are only control points outside the area; the curve itself stays inside
        // and peaks at about 0.63.
        p.cubicTo(at(x0 + 0.5f * w, 1.15f), at(x0 + 1.1f * w, -0.1f), at(x0 + 1.6f * w, 0.5f));
        p.cubicTo(at(x0 + 2.0f * w, 0.95f), at(x0 + 2.5f * w, 0.95f), at(x0 + 3.0f * w, 0.6f));
        return p;
    }

    if (brush == "triangle")
    {
        p.startNewSubPath(at(x0, 0.15f));
        const float peaks[] = { 0.9f, 0.3f, 0.75f, 0.1f };
        // Four steps of 0.75 columns end exactly at the right edge, 3 * w.
        for (int i = 0; i < 4; ++i)
            p.lineTo(at(x0 + (float) (i + 1) * 0.75f * w, peaks[i]));
        return p;
    }

    // Ramp and triangular rise from the bottom. The others start at the first column's level, so
    // that no vertical stroke precedes it.
    p.startNewSubPath(at(x0, brush == "ramp" || brush == "triangular" ? 0.0f : levels[0]));

    for (int i = 0; i < 3; ++i)
    {
        const float x = x0 + (float) i * w, v = levels[i];

        if (brush == "square")
        {
            p.lineTo(at(x, v));
            p.lineTo(at(x + w, v));
        }
        else if (brush == "pulse")
        {
            p.lineTo(at(x, v));
            p.lineTo(at(x + 0.5f * w, v));
            p.lineTo(at(x + 0.5f * w, 0.0f));
            p.lineTo(at(x + w, 0.0f));
        }
        else if (brush == "saw_tooth")
        {
            // From the second column on, this line is the vertical jump from the bottom up to the
            // new level, such as 0 to 0.45.
            p.lineTo(at(x, v));
            p.lineTo(at(x + w, 0.0f));
        }
        else if (brush == "ramp")
        {
            p.lineTo(at(x, 0.0f));
            p.lineTo(at(x + w, v));
        }
        else if (brush == "triangular")
        {
            p.lineTo(at(x + 0.5f * w, v));
            p.lineTo(at(x + w, 0.0f));
        }
    }

    return p;
}

void text(juce::Graphics& g, const ArtContext& art, const juce::String& s, juce::Rectangle<float> r,
           float height, juce::Colour c, juce::Justification j, bool boldFace)
{
    // Laid out in float units so that text keeps its place at every scale; lines wrap at words.
    juce::AttributedString as;
    as.setJustification(j);
    as.append(s, art.font(height, boldFace), c);
    juce::TextLayout layout;
    // Only the width limits the layout; text that wraps to more lines than r can hold runs past
    // it.
    layout.createLayout(as, r.getWidth());
    // For r from 10 to 18 and a layout 4 high, centred text starts at 12, bottom text at 14 and
    // other text at 10.
    const float top = j.testFlags(juce::Justification::verticallyCentred) ? r.getCentreY() - layout.getHeight() * 0.5f
                    : j.testFlags(juce::Justification::bottom)           ? r.getBottom() - layout.getHeight()
                                                                          : r.getY();
    // The area is exactly as high as the layout, so the vertical part of the justification cannot
    // move the text a second time.
    layout.draw(g, r.withY(top).withHeight(layout.getHeight()));
}
}
}
