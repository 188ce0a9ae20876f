/*
 * Builds one labelled overview picture from the finished images. The images are sorted into four
 * groups of tiles first, and Flow then hands out a position for each tile. The layout runs twice
 * over the same tiles, once without a Graphics to learn the height and once to draw, so placement
 * must not depend on whether it is drawing.
 */
#include "ArtContext.h"

namespace gen
{
namespace
{
constexpr int sheetWidth = 1840;
constexpr int gap = 14;
constexpr int labelHeight = 14;

// Places tiles left to right and wraps at the sheet's width.
struct Flow
{
    int x = gap, y = gap, rowHeight = 0;

    juce::Point<int> place(int w, int h)
    {
        // A tile wider than 1812 pixels fits no row. The second test leaves it at the start of an
        // empty row, since wrapping there would only add a blank gap.
        if (x + w + gap > sheetWidth && x > gap)
        {
            x = gap;
            y += rowHeight + gap;
            rowHeight = 0;
        }

        const juce::Point<int> at(x, y);
        x += w + gap;
        rowHeight = std::max(rowHeight, h);
        return at;
    }

    void newRow()
    {
        // A row that is still empty is kept, so a group without tiles adds no height.
        if (x > gap)
        {
            x = gap;
            y += rowHeight + gap;
            rowHeight = 0;
        }
    }
};

struct Tile
{
    juce::Image image;
    juce::String label;
};

juce::Image knobFrame(const juce::Image& strip, int frameHeight, int frame)
{
    return strip.getClippedImage({ 0, frame * frameHeight, strip.getWidth(), frameHeight });
}
}

juce::Image renderContactSheet(const std::map<std::string, juce::Image>& scale100Images,
                               const std::map<std::string, juce::Image>& knobStripsAt300,
                                const std::vector<juce::Image>& slides,
                                const ArtContext& art)
{
    // Groups 0 to 3 hold large pictures and slides, small pictures, knob frames at scale 100, and
    // knob frames at scale 300.
    std::vector<std::vector<Tile>> groups(4);

    for (const auto& [name, image] : scale100Images)
    {
        if (name.rfind("knob_stripe_", 0) == 0)
            continue;

        const bool large = image.getWidth() >= 400;
        groups[large ? 0 : 1].push_back({ image, name });
    }

    for (const auto* name : { "knob_stripe_big", "knob_stripe_small" })
    {
        // at() throws if the strip is absent, so both knob strips must be in the map.
        const auto& strip = scale100Images.at(name);
        const int frameHeight = strip.getHeight() / knobFrames;
        for (int frame : { 0, 30, 60, 90, 120, 150, 180, 210, 239 })
            groups[2].push_back({ knobFrame(strip, frameHeight, frame),
                                   juce::String(name).fromLastOccurrenceOf("_", false, false) + " " + juce::String(frame) });
    }

    for (const auto& [name, strip] : knobStripsAt300)
    {
        const int frameHeight = strip.getHeight() / knobFrames;
        for (int frame : { 0, 120, 239 })
            groups[3].push_back({ knobFrame(strip, frameHeight, frame),
                                  juce::String(name).fromLastOccurrenceOf("_", false, false) + "300 " + juce::String(frame) });
    }

    for (size_t i = 0; i < slides.size(); ++i)
        groups[0].push_back({ slides[i].rescaled(slides[i].getWidth() / 4, slides[i].getHeight() / 4,
                                                   juce::Graphics::highResamplingQuality),
                               "slide" + juce::String(i + 1) + " (1/4 size)" });

    // Lay out once to find the height, then draw.
    auto layout = [&](juce::Graphics* g)
    {
        Flow flow;
        for (const auto& group : groups)
        {
            for (const auto& tile : group)
            {
                // Allows six pixels a character, so 20 characters ask for 124. The cap of 200
                // below keeps long names from spreading small pictures apart, and drawText
                // shortens what does not fit.
                const int labelWidth = tile.label.length() * 6 + 4;
                const int w = std::max(tile.image.getWidth(), std::min(labelWidth, 200));
                const auto at = flow.place(w, tile.image.getHeight() + labelHeight);

                if (g != nullptr)
                {
                    g->drawImageAt(tile.image, at.x, at.y);
                    g->setColour(juce::Colour(0xffb0b4b8));
                    g->setFont(art.font(11.0f));
                    g->drawText(tile.label, at.x, at.y + tile.image.getHeight() + 1, w + gap - 2, labelHeight - 2,
                                 juce::Justification::centredLeft, true);
                }
            }
            flow.newRow();
        }
        // newRow has already moved y one gap below the last row, so 28 pixels stay free under it.
        return flow.y + gap;
    };

    juce::Image sheet(juce::Image::RGB, sheetWidth, layout(nullptr), true, juce::SoftwareImageType());
    juce::Graphics g(sheet);
    // A neutral grey shows where the pictures are transparent.
    g.fillAll(juce::Colour(0xff3a3d42));
    layout(&g);
    return sheet;
}
}
