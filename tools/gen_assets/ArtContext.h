#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <map>
#include <set>
#include <vector>
#include <string>

namespace gen
{
// Everything a painter needs: the default theme's colours (so the pictures always match the
// colours the controls draw with) and the text face.
class ArtContext
{
public:
    ArtContext(const juce::File& themeFile, const juce::File& regularFont, const juce::File& boldFont);

    // A colour of the theme; a name the theme lacks stops the generator, because a silently
    // wrong colour would ship.
    juce::Colour colour(const juce::String& group, const juce::String& key) const;
    juce::Font font(float heightInUnits, bool bold = false) const;

private:
    juce::var theme;
    juce::Typeface::Ptr regular, bold;
};

// A painter draws one image in layout units (1 unit = 4 px at scale 100); the caller has
// already scaled the context. Sizes are in units as well.
using Painter = std::function<void(juce::Graphics&, const ArtContext&, float widthUnits, float heightUnits)>;
using PainterTable = std::map<std::string, Painter>;

void addFacePainters(PainterTable& table);
void addControlPainters(PainterTable& table);

// The knob filmstrips: 240 frames stacked vertically, frame k pointing at 1.25pi + 1.5pi*k/239.
constexpr int knobFrames = 240;
void paintKnobFrame(juce::Graphics& g, const ArtContext& art, bool big, float proportion);

// Draws a table entry with its top-left corner at (x, y) units.
void paintAt(juce::Graphics& g, const ArtContext& art, const PainterTable& painters,
              const std::string& name, float x, float y, float widthUnits, float heightUnits);

// Whole-face mock-up used by the tour slides and the contact sheet.
void paintFaceWithControls(juce::Graphics& g, const ArtContext& art, const PainterTable& painters);

constexpr int slideCount = 6;
constexpr int slideWidth = 1728;
constexpr int slideHeight = 1152;
juce::Image renderSlide(int index, const ArtContext& art, const PainterTable& painters);

// Every image at scale 100, knob frames at scales 100 and 300, and the slides at a quarter size.
juce::Image renderContactSheet(const std::map<std::string, juce::Image>& scale100Images,
                               const std::map<std::string, juce::Image>& knobStripsAt300,
                                const std::vector<juce::Image>& slides,
                                const ArtContext& art);

// Shared drawing helpers, all in layout units.
namespace draw
{
void panel(juce::Graphics& g, const ArtContext& art, juce::Rectangle<float> r, float corner = 1.0f);
void well(juce::Graphics& g, const ArtContext& art, juce::Rectangle<float> r, float corner = 0.6f);
juce::Path waveIcon(const std::string& brush, juce::Rectangle<float> area);
void text(juce::Graphics& g, const ArtContext& art, const juce::String& s, juce::Rectangle<float> r,
           float height, juce::Colour c, juce::Justification j, bool bold = false);
}
}
