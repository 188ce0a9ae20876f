/*
 * Draws the still pictures of a guided tour: a mock-up of the control face, dimmed except for the
 * parts under discussion, with a text card on top. Coordinates are in units of a 144 by 96 face,
 * which renderSlide scales to pixels once. It layers from back to front: face, dimming, rings, top
 * strip, card, then copies of top-bar controls made by painting the whole face again under a clip.
 * Named artwork comes from the painter table through paintAt, while texts, knob values and the
 * curve are fixed samples.
 */
#include "ArtContext.h"

#include <iostream>

namespace gen
{
using R = juce::Rectangle<float>;

// Runs the named painter with its origin moved to x, y, so painters draw from 0, 0. An unknown
// name ends the process with status 1, so a picture with a missing control is not produced.
void paintAt(juce::Graphics& g, const ArtContext& art, const PainterTable& painters,
              const std::string& name, float x, float y, float widthUnits, float heightUnits)
{
    const auto found = painters.find(name);

    if (found == painters.end())
    {
        std::cerr << "gen_assets: no painter for " << name << std::endl;
        std::exit(1);
    }

    juce::Graphics::ScopedSaveState state(g);
    g.addTransform(juce::AffineTransform::translation(x, y));
    found->second(g, art, widthUnits, heightUnits);
}

namespace
{
// Paints a knob frame and its tick ring at x, y. The saved state restores the caller's transform
// on return, so knobs can be placed one after another.
void knobAt(juce::Graphics& g, const ArtContext& art, bool big, float x, float y, float proportion)
{
    juce::Graphics::ScopedSaveState state(g);
    g.addTransform(juce::AffineTransform::translation(x, y));
    paintKnobFrame(g, art, big, proportion);

    // The tick ring the knob control draws around its picture.
    const float w = big ? 13.0f : 10.0f, h = big ? 14.0f : 11.0f;
    // For a big knob this gives a centre of 5.5, 5.35 (0.475 * 14 - 0.3 - 1) and ticks from radius
    // 4.485 to 5.46; for a small one the centre is 3.98, 3.705.
    const float cx = (big ? 0.5f : 0.498f) * w - 1.0f;
    const float cy = (big ? 0.475f : 0.455f) * h + 0.3f * (w - h) - 1.0f;
    const float r1 = 0.3f * w * 1.15f, r2 = 0.3f * w * 1.4f;
    const float pi = juce::MathConstants<float>::pi;
    g.setColour(art.colour("Knobs", "Guides"));

    for (int i = 0; i < 15; ++i)
    {
        // Angles run clockwise from straight up, since x takes the sine and y subtracts the
        // cosine. Tick 0 lies at 225 degrees, lower left, tick 7 at the top and tick 14 at lower
        // right, leaving the gap at the bottom.
        const float a = 1.25f * pi + 1.5f * pi * (float) i / 14.0f;
        g.drawLine(cx + r1 * std::sin(a), cy - r1 * std::cos(a), cx + r2 * std::sin(a), cy - r2 * std::cos(a),
                    std::min(w, h) * 0.015f);
    }
}

// Sizes the text from its box: a box 3 units high with the default factor gives 2.5. A caller
// changes the factor, not the box, to get smaller text in the same place.
void caption(juce::Graphics& g, const ArtContext& art, const juce::String& s, R r, float factor = 5.0f / 6.0f)
{
    draw::text(g, art, s, r, r.getHeight() * factor, art.colour("Labels", "Text"), juce::Justification::centred);
}

void valueText(juce::Graphics& g, const ArtContext& art, const juce::String& s, R r, float factor = 0.625f)
{
    draw::text(g, art, s, r, r.getHeight() * factor, art.colour("Main", "Text"), juce::Justification::centred);
}

// The step-through arrows a left-right dropdown draws at its two ends.
void chevrons(juce::Graphics& g, const ArtContext& art, R box)
{
    // Everything follows from the box height. With h = 4, f is 1.32, k 1.36, q 0.34 and arrow
    // 0.68, so each tip lies 1.66 and each open end 2.34 from its side of the box.
    const float h = box.getHeight(), f = 0.33f * h, k = std::max(h - 2.0f * f, 0.0f), q = 0.25f * k;
    const float arrow = std::max(k - 2.0f * q, 0.0f), h2 = std::max(h - 2.0f * f, 0.0f);
    juce::Path p;
    const float right = box.getRight() - h + f + q;
    p.startNewSubPath(right, box.getY() + f);
    p.lineTo(right + arrow, box.getY() + f + h2 / 2.0f);
    p.lineTo(right, box.getY() + f + h2);
    const float left = box.getX() + f + q + arrow;
    p.startNewSubPath(left, box.getY() + f);
    p.lineTo(box.getX() + f + q, box.getY() + f + h2 / 2.0f);
    p.lineTo(left, box.getY() + f + h2);
    g.setColour(art.colour("Main", "Text"));
    g.strokePath(p, juce::PathStrokeType(0.08f * h, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

// Paints one filter panel whose left edge is x. slot only picks the power button's picture, so the
// table needs a button_power_on_up_ painter for each slot passed in.
void filterPanelControls(juce::Graphics& g, const ArtContext& art, const PainterTable& painters,
                          float x, int slot, const juce::String& type, float freq, float res, float drive)
{
    const auto power = "button_power_on_up_" + std::to_string(slot);
    paintAt(g, art, painters, power, x + 2.0f, 11.0f, 7.0f, 7.0f);
    valueText(g, art, type, R(x + 11.0f, 12.0f, 35.3f, 4.5f), 0.7f);
    const float knobs[] = { freq, res, drive };
    const char* names[] = { "FREQ", "RES", "DRIVE" };

    for (int i = 0; i < 3; ++i)
    {
        knobAt(g, art, true, x + 3.0f + 16.0f * (float) i, 23.0f, knobs[i]);
        caption(g, art, names[i], R(x + 3.0f + 16.0f * (float) i, 35.0f, 11.0f, 3.0f));
    }

    knobAt(g, art, false, x + 51.0f, 11.0f, 0.8f);
    caption(g, art, "GAIN", R(x + 51.0f, 20.0f, 8.0f, 3.0f));
    knobAt(g, art, false, x + 51.0f, 25.0f, 0.5f);
    caption(g, art, "PAN", R(x + 51.0f, 34.0f, 8.0f, 3.0f));
}

void curveSurface(juce::Graphics& g, const ArtContext& art, const PainterTable& painters)
{
    paintAt(g, art, painters, "screen_back_1_1", 7.0f, 48.0f, 119.0f, 38.0f);
    const R area(7.0f, 48.6f, 118.25f, 36.4f);
    g.setColour(art.colour("MSEG", "Grid"));

    // Starting at 1 leaves out the outer edges: 7 vertical and 3 horizontal lines make the 8 by 4
    // cells that the grid text on the face names.
    for (int i = 1; i < 8; ++i)
        g.fillRect(R(area.getX() + area.getWidth() * (float) i / 8.0f, area.getY(), 0.15f, area.getHeight()));
    for (int i = 1; i < 4; ++i)
        g.fillRect(R(area.getX(), area.getY() + area.getHeight() * (float) i / 4.0f, area.getWidth(), 0.15f));

    const juce::Point<float> pts[] = { { 0.0f, 0.1f }, { 0.12f, 0.95f }, { 0.38f, 0.55f }, { 0.5f, 0.8f },
                                       { 0.62f, 0.2f }, { 0.86f, 0.6f }, { 1.0f, 0.1f } };
    // Curve values grow upwards but screen y grows downwards, hence the subtraction. The factor
    // 0.95 keeps headroom: value 0.95 lands at 85 - 0.95 * 36.4 * 0.95, about 52.15, below the
    // area's top at 48.6.
    auto toArea = [&](juce::Point<float> p)
    { return juce::Point<float>(area.getX() + p.x * area.getWidth(), area.getBottom() - p.y * area.getHeight() * 0.95f); };

    juce::Path curve;
    curve.startNewSubPath(toArea(pts[0]));
    for (size_t i = 1; i < std::size(pts); ++i)
    {
        const auto a = toArea(pts[i - 1]), b = toArea(pts[i]);
        // Smaller y is higher on screen. The control point is a lower corner of the segment's box
        // in both cases, so rising segments start flat and end steep, falling ones start steep and
        // end flat, and both sag below the straight line.
        const bool rising = b.y < a.y;
        curve.quadraticTo(rising ? juce::Point<float>(b.x, a.y) : juce::Point<float>(a.x, b.y), b);
    }

    juce::Path fill(curve);
    fill.lineTo(area.getBottomRight());
    fill.lineTo(area.getBottomLeft());
    fill.closeSubPath();
    g.setColour(art.colour("MSEG", "Lines1").withAlpha(0.16f));
    g.fillPath(fill);
    g.setColour(art.colour("MSEG", "Lines1"));
    g.strokePath(curve, juce::PathStrokeType(0.4f));

    for (const auto& p : pts)
    {
        const auto c = toArea(p);
        g.setColour(art.colour("MSEG", "Points1"));
        g.fillEllipse(c.x - 0.8f, c.y - 0.8f, 1.6f, 1.6f);
    }

    // Play position of the left channel.
    g.setColour(art.colour("Knobs", "Mod Indicator"));
    g.fillRect(R(area.getX() + area.getWidth() * 0.44f, area.getY(), 0.25f, area.getHeight()));
}
}

// Paints the whole window in one fixed state, in face units and with no scaling of its own.
// renderSlide calls it for the full picture and again for each inset, so a control moved here may
// also need its highlight or inset rectangle moved in the slide table.
void paintFaceWithControls(juce::Graphics& g, const ArtContext& art, const PainterTable& painters)
{
    paintAt(g, art, painters, "Face_background_1", 0.0f, 0.0f, 144.0f, 96.0f);
    curveSurface(g, art, painters);

    // Top bar.
    paintAt(g, art, painters, "logo_off", 3.0f, 1.0f, 5.0f, 6.0f);
    valueText(g, art, "INIT PATCH", R(11.0f, 2.0f, 50.0f, 4.7f));
    paintAt(g, art, painters, "button_save_off_up", 64.0f, 1.0f, 8.0f, 7.0f);
    valueText(g, art, "SERIAL", R(74.0f, 2.5f, 35.0f, 3.8f));
    chevrons(g, art, R(74.0f, 2.5f, 35.0f, 3.8f));
    draw::text(g, art, "QUORVANE", R(111.0f, 2.75f, 25.5f, 3.5f), 3.0f, art.colour("Labels", "Text"),
                juce::Justification::centred, true);
    paintAt(g, art, painters, "button_menu_off_up", 136.0f, 1.0f, 7.0f, 7.0f);

    filterPanelControls(g, art, painters, 0.0f, 1, "LOW PASS 24", 0.72f, 0.3f, 0.15f);
    filterPanelControls(g, art, painters, 63.0f, 2, "HIGH PASS 24", 0.12f, 0.45f, 0.0f);

    paintAt(g, art, painters, "button_power_on_up_3", 131.0f, 11.0f, 7.0f, 7.0f);
    knobAt(g, art, false, 131.0f, 25.0f, 1.0f);
    caption(g, art, "MIX", R(131.0f, 34.0f, 8.0f, 3.0f));

    // Modulation section: selectors, brushes, side bar and bottom row.
    paintAt(g, art, painters, "button_stereo_off_1", 0.0f, 41.0f, 7.0f, 7.0f);
    for (int n = 1; n <= 4; ++n)
    {
        // Rows start at 47, 59, 71 and 83. Each is 13 high at a pitch of 12, so neighbours overlap
        // by one unit and the last ends at 96, the bottom of the face.
        const float y = 47.0f + 12.0f * (float) (n - 1);
        // The suffix is n + 1, as 1 belongs to the stereo button above; row 1 is painted as the
        // selected one.
        paintAt(g, art, painters, "button_stereo_14_" + std::string(n == 1 ? "on_" : "off_") + std::to_string(n + 1),
                 0.0f, y, 7.0f, 13.0f);
        draw::text(g, art, juce::String(n), R(0.0f, y, 7.0f, 6.5f), 3.9f,
                    n == 1 ? art.colour("MSEG", "Points1") : art.colour("Buttons", "Selector Inactive"),
                    juce::Justification::centred);
        g.setColour(art.colour("Labels", "Text"));
        g.drawEllipse(R(2.0f, y + 7.3f, 3.0f, 3.0f), 0.3f);
    }

    caption(g, art, "STEREO", R(7.0f, 42.23f, 9.0f, 4.0f), 0.625f);
    const std::pair<const char*, float> brushes[] = { { "free", 22.0f }, { "triangle", 39.0f }, { "square", 57.0f },
                                                      { "pulse", 74.0f }, { "saw_tooth", 91.0f }, { "ramp", 109.0f },
                                                      { "triangular", 126.0f } };
    for (const auto& [brush, x] : brushes)
    {
        const bool narrow = std::string(brush) == "square" || std::string(brush) == "ramp";
        paintAt(g, art, painters, "button_" + std::string(brush) + (x == 22.0f ? "_wave_on_1" : "_wave_off_1"),
                 x, 41.0f, narrow ? 17.0f : 18.0f, 7.0f);
    }

    paintAt(g, art, painters, "button_random_off_up", 129.0f, 50.0f, 12.0f, 6.0f);
    knobAt(g, art, true, 129.25f, 58.0f, 1.0f);
    caption(g, art, "SCALE", R(129.25f, 70.0f, 11.0f, 3.0f));
    knobAt(g, art, true, 129.25f, 76.0f, 0.35f);
    valueText(g, art, "1/4", R(128.0f, 90.0f, 14.0f, 4.0f));

    caption(g, art, "RUN MODE", R(8.0f, 85.7f, 23.0f, 3.3f), 0.625f);
    valueText(g, art, "SYNC TO TRACK", R(8.0f, 90.0f, 23.0f, 4.0f));
    chevrons(g, art, R(8.0f, 90.0f, 23.0f, 4.0f));
    caption(g, art, "POLARITY", R(45.0f, 85.7f, 23.0f, 3.3f), 0.625f);
    valueText(g, art, "UNIPOLAR", R(45.0f, 90.0f, 23.0f, 4.0f));
    chevrons(g, art, R(45.0f, 90.0f, 23.0f, 4.0f));
    caption(g, art, "SMOOTH", R(73.0f, 90.0f, 10.0f, 4.0f), 5.0f / 9.0f);
    valueText(g, art, "0%", R(83.0f, 90.0f, 10.0f, 4.0f));
    caption(g, art, "GRID", R(98.0f, 90.0f, 9.0f, 4.0f), 5.0f / 9.0f);
    valueText(g, art, "X 8   Y 4", R(107.0f, 90.0f, 16.0f, 4.0f));
}

namespace
{
// One tour page, with its rectangles in face units. Highlights and insets may both be empty;
// without insets the body text moves up into their row.
struct Slide
{
    juce::String title, body;
    std::vector<R> highlights;   // parts of the face left undimmed and ringed
    std::vector<R> insets;       // parts of the top bar, shown again inside the card
    R card;
};

// index must lie in 0 .. slideCount - 1, as it goes straight into the array. The table is built on
// the first call and lives until the program ends, so the reference stays valid.
const Slide& slide(int index)
{
    static const Slide slides[slideCount] = {
        { "WELCOME TO QUORVANE",
          "Two stereo filters, moved in time by four curves that you draw. This short tour shows what each part "
          "of the window does. Click NEXT to go on, or SKIP TUTORIAL to start right away.",
          {}, {}, R(27.0f, 32.0f, 90.0f, 30.0f) },
        { "THE FILTER SLOTS",
          "Each slot has its power switch, a filter type (ladder low, band and high passes, notches and all-passes, "
          "a vowel formant filter and two combs), cutoff, resonance and drive, and its own gain and pan. "
          "Drag a knob up or down to turn it.",
          { R(0.0f, 9.0f, 126.0f, 32.0f) }, {}, R(17.0f, 52.0f, 100.0f, 30.0f) },
        { "ROUTING, MIX AND POWER",
          "The routing box in the top bar runs the two slots one after the other (SERIAL) or side by side "
          "(PARALLEL): click its arrows to switch. MIX blends the dry signal with the filtered one, and the "
          "power switch bypasses the whole effect.",
          { R(126.0f, 9.0f, 18.0f, 31.0f) }, { R(73.0f, 1.5f, 37.0f, 6.0f) }, R(17.0f, 46.0f, 100.0f, 38.0f) },
        { "DRAW THE CURVES",
          "Pick a curve with the numbers on the left and draw it here. Double-click to add or remove a point, "
          "drag a point to move it and a bend handle to curve a segment. The brushes paint steps, pulses, ramps "
          "and triangles across the grid; right-click for shapes, copy and paste.",
          { R(7.0f, 41.0f, 137.0f, 55.0f) }, {}, R(12.0f, 10.0f, 112.0f, 28.5f) },
        { "CONNECT A CURVE TO A KNOB",
          "Click the round handle under a curve's number: the window dims and every knob that can be modulated "
          "lights up. Press a knob and drag up or down to set how far the curve moves it. "
          "Right-click a knob to edit or clear its connections.",
          { R(0.0f, 41.0f, 7.0f, 55.0f), R(0.0f, 9.0f, 63.0f, 32.0f) }, {}, R(66.0f, 52.0f, 74.0f, 33.0f) },
        { "PRESETS AND MORE",
          "Click the preset name to browse, search and mark presets as favourites; the disk button saves your "
          "own sounds. The menu holds the zoom, the initial patch and this tour, whenever you want to see it "
          "again. Click FINISH TUTORIAL to start.",
          {}, { R(10.0f, 1.0f, 63.0f, 7.0f), R(135.0f, 0.5f, 8.5f, 8.0f) }, R(17.0f, 30.0f, 100.0f, 37.0f) },
    };
    return slides[index];
}
}

juce::Image renderSlide(int index, const ArtContext& art, const PainterTable& painters)
{
    juce::Image image(juce::Image::RGB, slideWidth, slideHeight, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    // One factor from the width serves both axes, so the height must be two thirds of the width
    // for the 96 units to fill the picture exactly.
    g.addTransform(juce::AffineTransform::scale((float) slideWidth / 144.0f));
    const auto& s = slide(index);

    paintFaceWithControls(g, art, painters);

    // Dim everything but the parts this slide talks about, and ring those.
    {
        // The clip holes must vanish after the curtain: the rings below lie inside the excluded
        // areas and would otherwise not show.
        juce::Graphics::ScopedSaveState state(g);
        for (const auto& h : s.highlights)
            g.excludeClipRegion(h.toNearestInt());
        g.setColour(art.colour("Main", "Dim Curtain").withAlpha(0.78f));
        g.fillRect(R(0.0f, 0.0f, 144.0f, 96.0f));
    }

    g.setColour(art.colour("Main", "Highlight"));
    // Shrinking by 0.2, half the line width, keeps the ring inside its highlight.
    for (const auto& h : s.highlights)
        g.drawRoundedRectangle(h.reduced(0.2f), 0.8f, 0.4f);


    // The top strip stays plain: the tour's buttons are drawn on it.
    g.setColour(art.colour("Top", "Background"));
    // Covers the top bar painted with the face, which is why slides about its controls show them
    // as insets.
    g.fillRect(R(0.0f, 0.0f, 144.0f, 9.0f));
    g.setColour(art.colour("Main", "Borders"));
    g.fillRect(R(0.0f, 8.7f, 144.0f, 0.3f));
    draw::text(g, art, "QUORVANE TOUR  " + juce::String(index + 1) + " / " + juce::String(slideCount),
                R(44.0f, 2.5f, 56.0f, 4.0f), 2.6f, art.colour("Labels", "Text"), juce::Justification::centred, true);

    // The text card, with copies of the top-bar controls it talks about.
    const auto card = s.card;
    g.setColour(art.colour("Main", "Shadows").withAlpha(0.6f));
    g.fillRoundedRectangle(card.translated(0.4f, 0.6f), 1.5f);
    draw::panel(g, art, card, 1.5f);
    g.setColour(art.colour("Main", "Highlight"));
    g.fillRoundedRectangle(R(card.getX() + 4.0f, card.getY() + 9.6f, 14.0f, 0.45f), 0.2f);
    draw::text(g, art, s.title, R(card.getX() + 4.0f, card.getY() + 3.0f, card.getWidth() - 8.0f, 6.0f), 4.6f,
                art.colour("Main", "Highlight"), juce::Justification::centredLeft, true);

    float textTop = card.getY() + 12.0f;
    float insetX = card.getX() + 4.0f;

    for (const auto& inset : s.insets)
    {
        {
            juce::Graphics::ScopedSaveState state(g);
            // Moves the inset's corner onto the card: for 73, 1.5 on the card at 17, 46 the shift
            // is 21 - 73 = -52 and 58 - 1.5 = 56.5. The clip follows the transform, so it is given
            // in face coordinates.
            g.addTransform(juce::AffineTransform::translation(insetX - inset.getX(), textTop - inset.getY()));
            g.reduceClipRegion(inset.toNearestInt());
            // The copy is undimmed because the curtain is not part of this call.
            paintFaceWithControls(g, art, painters);
        }
        g.setColour(art.colour("Main", "Highlight"));
        g.drawRoundedRectangle(inset.withPosition(insetX, textTop).expanded(0.3f), 0.8f, 0.35f);
        insetX += inset.getWidth() + 3.0f;
    }

    // Insets in the table are at most 8 units high, so one row of 10 leaves at least 2 before the
    // body.
    if (! s.insets.empty())
        textTop += 10.0f;

    draw::text(g, art, s.body, R(card.getX() + 4.0f, textTop, card.getWidth() - 8.0f, card.getBottom() - 3.0f - textTop),
                2.9f, art.colour("Menu", "Text").brighter(0.5f), juce::Justification::topLeft);
    return image;
}
}
