/*
 * Draws the buttons, selector tiles, knob strips and vowel overlay as vector shapes and registers
 * each under its picture name. The add functions fill the painter table with small lambdas that
 * fix a state such as Look or Tab. When a lambda is called it gets the Graphics, the art colours
 * and the picture's size in layout units. Round and square buttons start from a shared body, and
 * their icon follows in a colour that depends on the state. Later shapes cover earlier ones, so
 * the order of the drawing calls is part of each picture.
 */
#include "ArtContext.h"

namespace gen
{
namespace
{
using R = juce::Rectangle<float>;
using P = juce::Point<float>;

// The rounded caps reach half the width past each open end, so a line drawn with this is longer
// than its path by one full width.
const juce::PathStrokeType roundStroke(float width)
{
    return juce::PathStrokeType(width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
}

// Angle of a rotary position, clockwise from twelve o'clock, as the knobs' slider range gives it.
P onCircle(P centre, float radius, float angle)
{
    // The cosine is subtracted because y grows downwards. Angle 0 gives the point straight above
    // the centre, and a quarter turn gives the point to its right.
    return { centre.x + radius * std::sin(angle), centre.y - radius * std::cos(angle) };
}

//==============================================================================
// Button bodies shared by every state picture.
enum class Look { normal, pressed, hover, lit };

juce::Colour bodyColour(const ArtContext& art, Look look)
{
    switch (look)
    {
        case Look::pressed: return art.colour("OnOffButtons", "Pressed1");
        case Look::hover:   return art.colour("OnOffButtons", "Unpressed2").brighter(0.18f);
        case Look::lit:     return art.colour("OnOffButtons", "Unpressed2");
        // Normal leaves the switch and takes the return below it, which also gives the function a
        // value on every path.
        case Look::normal:  break;
    }
    return art.colour("OnOffButtons", "Unpressed3");
}

// Stacks three filled ellipses: a shadow, the border and the body, which is 0.25 smaller in radius
// so that the border shows as a ring. The shadow ends 0.3 below the border but only 0.1 beyond its
// sides, which makes the light seem to come from above.
void roundBody(juce::Graphics& g, const ArtContext& art, P c, float r, Look look)
{
    g.setColour(art.colour("Main", "Shadows").withAlpha(0.55f));
    g.fillEllipse(R(c.x - r - 0.1f, c.y - r + 0.1f, 2 * r + 0.2f, 2 * r + 0.2f));
    g.setColour(art.colour("OnOffButtons", "Border"));
    g.fillEllipse(R(c.x - r, c.y - r, 2 * r, 2 * r));
    const float b = r - 0.25f;
    g.setColour(bodyColour(art, look));
    g.fillEllipse(R(c.x - b, c.y - b, 2 * b, 2 * b));

    if (look != Look::pressed)
    {
        juce::Path rim;
        // The arc runs one radian to either side of twelve o'clock, just inside the body, so only
        // the top edge catches light. A pressed button skips it and looks sunken.
        rim.addCentredArc(c.x, c.y, b - 0.18f, b - 0.18f, 0.0f, -1.0f, 1.0f, true);
        g.setColour(bodyColour(art, look).brighter(0.45f).withAlpha(0.6f));
        g.strokePath(rim, roundStroke(0.16f));
    }
}

// The rectangular counterpart of roundBody, with the same layers. The shadow is the border shape
// moved down by 0.12, so it shows only along the lower edge.
void squareBody(juce::Graphics& g, const ArtContext& art, R r, float corner, Look look)
{
    g.setColour(art.colour("Main", "Shadows").withAlpha(0.55f));
    g.fillRoundedRectangle(r.translated(0.0f, 0.12f), corner);
    g.setColour(art.colour("OnOffButtons", "Border"));
    g.fillRoundedRectangle(r, corner);
    const auto inner = r.reduced(0.25f);
    g.setColour(bodyColour(art, look));
    g.fillRoundedRectangle(inner, corner * 0.8f);

    if (look != Look::pressed)
    {
        g.setColour(bodyColour(art, look).brighter(0.45f).withAlpha(0.5f));
        // The light line is pulled in by 0.7 of the corner radius on both sides, so that it ends
        // before the rounded corners begin to fall away. With a corner of 1.2 that is 0.84 units a
        // side.
        g.fillRoundedRectangle(inner.withHeight(0.16f).reduced(corner * 0.7f, 0.0f).translated(0.0f, 0.12f), 0.08f);
    }
}

// Icons drawn pressed sit a little lower, like a key that went down.
float pressOffset(Look look) { return look == Look::pressed ? 0.12f : 0.0f; }

//==============================================================================
void paintPower(juce::Graphics& g, const ArtContext& art, Look look, juce::Colour icon, bool glow)
{
    const P c(3.5f, 3.5f);
    roundBody(g, art, c, 2.95f, look);
    const P ic = c.translated(0.0f, pressOffset(look));
    juce::Path p;
    // The arc leaves out 0.7 radians on either side of twelve o'clock, and the stem drawn next
    // stands in that opening. The stem is a sub-path of its own, so no line joins it to the arc.
    p.addCentredArc(ic.x, ic.y + 0.1f, 1.25f, 1.25f, 0.0f, 0.7f, juce::MathConstants<float>::twoPi - 0.7f, true);
    p.startNewSubPath(ic.x, ic.y - 1.55f);
    p.lineTo(ic.x, ic.y - 0.25f);

    // The glow is the same path in a wider, faint stroke. It has to come before the sharp stroke,
    // which would otherwise be tinted by it.
    if (glow)
    {
        g.setColour(icon.withAlpha(0.22f));
        g.strokePath(p, roundStroke(0.95f));
    }

    g.setColour(icon);
    g.strokePath(p, roundStroke(0.42f));
}

void addPowerButtons(PainterTable& t)
{
    // Each slot gets five pictures: on up, on down and hover, plus a pair for its other state.
    // That pair is called red in slot 3 and off in slots 1 and 2, so the names are not the same
    // for all slots.
    for (const std::string slot : { "_1", "_2", "_3" })
    {
        auto& table = t;
        const auto on  = [](const ArtContext& a) { return a.colour("OnOffButtons", "On"); };
        // The colour helper is captured by value because the table keeps the lambda after this
        // loop pass has ended.
        table["button_power_on_up" + slot]   = [on](auto& g, auto& a, float, float) { paintPower(g, a, Look::lit, on(a), true); };
        table["button_power_on_down" + slot] = [on](auto& g, auto& a, float, float) { paintPower(g, a, Look::pressed, on(a).darker(0.25f), true); };
        table["button_power_hover" + slot]   = [](auto& g, auto& a, float, float) { paintPower(g, a, Look::hover, a.colour("Main", "Highlight"), false); };

        if (slot == "_3")
        {
            const auto red = [](const ArtContext& a) { return a.colour("Buttons", "Warn"); };
            table["button_power_red_up" + slot]   = [red](auto& g, auto& a, float, float) { paintPower(g, a, Look::normal, red(a), true); };
            table["button_power_red_down" + slot] = [red](auto& g, auto& a, float, float) { paintPower(g, a, Look::pressed, red(a).darker(0.3f), true); };
        }
        else
        {
            const auto off = [](const ArtContext& a) { return a.colour("OnOffButtons", "Off"); };
            table["button_power_off_up" + slot]   = [off](auto& g, auto& a, float, float) { paintPower(g, a, Look::normal, off(a), false); };
            table["button_power_off_down" + slot] = [off](auto& g, auto& a, float, float) { paintPower(g, a, Look::pressed, off(a).darker(0.3f), false); };
        }
    }
}

//==============================================================================
// Menu and save buttons of the top bar: normal, pressed and hover pictures.
juce::Colour topIconColour(const ArtContext& art, Look look)
{
    // Lit falls into the last branch together with pressed, though the top bar uses only normal,
    // hover and pressed.
    return look == Look::normal ? art.colour("Labels", "Text")
         : look == Look::hover  ? art.colour("Main", "Highlight")
                                : art.colour("Main", "Highlight").darker(0.3f);
}

void paintMenu(juce::Graphics& g, const ArtContext& art, Look look)
{
    squareBody(g, art, R(0.5f, 0.5f, 6.0f, 6.0f), 1.1f, look);
    g.setColour(topIconColour(art, look));
    const float y0 = 2.3f + pressOffset(look);
    for (int i = 0; i < 3; ++i)
        g.fillRoundedRectangle(R(2.0f, y0 + 1.1f * (float) i - 0.2f, 3.0f, 0.42f), 0.2f);
}

void paintSave(juce::Graphics& g, const ArtContext& art, Look look)
{
    squareBody(g, art, R(0.5f, 0.5f, 7.0f, 6.0f), 1.1f, look);
    const float dy = pressOffset(look);
    const auto c = topIconColour(art, look);
    // A disk: the body with a cut corner, its shutter and its label.
    juce::Path disk;
    disk.startNewSubPath(2.5f, 1.9f + dy);
    disk.lineTo(4.9f, 1.9f + dy);
    disk.lineTo(5.5f, 2.5f + dy);
    disk.lineTo(5.5f, 5.1f + dy);
    disk.lineTo(2.5f, 5.1f + dy);
    disk.closeSubPath();
    g.setColour(c);
    // Mitred joints keep the cut corner of the disk sharp, where roundStroke would soften it.
    g.strokePath(disk, juce::PathStrokeType(0.38f, juce::PathStrokeType::mitered));
    g.fillRect(R(3.1f, 2.0f + dy, 1.5f, 0.8f));
    g.fillRect(R(3.1f, 3.9f + dy, 1.8f, 0.35f));
}

void paintLogo(juce::Graphics& g, juce::Colour c)
{
    // A ring with a drawn modulation curve through it: filters moved by curves.
    const P centre(2.5f, 3.0f);
    g.setColour(c);
    g.drawEllipse(R(0.35f, 0.85f, 4.3f, 4.3f), 0.42f);
    juce::Path wave;
    wave.startNewSubPath(0.9f, 3.6f);
    wave.cubicTo(1.6f, 0.9f, 2.3f, 0.9f, 2.5f, 3.0f);
    wave.cubicTo(2.7f, 5.1f, 3.4f, 5.1f, 4.1f, 2.4f);
    g.strokePath(wave, roundStroke(0.38f));
    // The dot is filled last so that it covers the middle of the curve, which passes through x
    // 2.5, y 3.0, the same point as centre.
    g.fillEllipse(R(centre.x - 0.42f, centre.y - 0.42f, 0.84f, 0.84f));
}

void addTopBarButtons(PainterTable& t)
{
    t["button_menu_off_up"]  = [](auto& g, auto& a, float, float) { paintMenu(g, a, Look::normal); };
    t["button_menu_on_down"] = [](auto& g, auto& a, float, float) { paintMenu(g, a, Look::pressed); };
    // The on_up names carry the hover look and the on_down names the pressed look, for both menu
    // and save. There is no separate picture for a lit state.
    t["button_menu_on_up"]   = [](auto& g, auto& a, float, float) { paintMenu(g, a, Look::hover); };
    t["button_save_off_up"]  = [](auto& g, auto& a, float, float) { paintSave(g, a, Look::normal); };
    t["button_save_on_down"] = [](auto& g, auto& a, float, float) { paintSave(g, a, Look::pressed); };
    t["button_save_on_up"]   = [](auto& g, auto& a, float, float) { paintSave(g, a, Look::hover); };
    t["logo_off"] = [](auto& g, auto& a, float, float) { paintLogo(g, a.colour("Knobs", "Indicator")); };
    t["logo_on"]  = [](auto& g, auto& a, float, float) { paintLogo(g, a.colour("Main", "Text")); };
}

//==============================================================================
// Source selectors: tiles behind the source handles and the curve numbers.
void paintSelectorTile(juce::Graphics& g, const ArtContext& art, float w, float h, bool on, juce::Colour accent)
{
    const R tile(0.35f, 0.35f, w - 0.7f, h - 0.7f);
    g.setColour(art.colour("Main", "Borders"));
    g.fillRoundedRectangle(tile, 0.8f);
    g.setColour(art.colour("Selector", on ? "Active" : "Inactive"));
    g.fillRoundedRectangle(tile.reduced(0.22f), 0.65f);

    if (on)
    {
        g.setColour(accent);
        // The bar hugs the inner left edge and stops one unit short of the tile at top and bottom.
        // The tile is 0.7 lower than the picture, so h must exceed 2.7 for a bar to appear.
        g.fillRoundedRectangle(R(tile.getX() + 0.22f, tile.getY() + 1.0f, 0.45f, tile.getHeight() - 2.0f), 0.22f);
    }
}

void addSelectors(PainterTable& t)
{
    t["button_stereo_off_1"] = [](auto& g, auto& a, float w, float h)
    {
        // The empty braces give a default colour, which is never read because the tile is off.
        paintSelectorTile(g, a, w, h, false, {});
    };

    for (int n = 2; n <= 5; ++n)
    {
        // Picture numbers start at 2 but colour names at 1, so picture 2 uses Points1 and picture
        // 5 uses Points4.
        const auto key = "Points" + juce::String(n - 1);
        const auto base = "button_stereo_14_";
        // base is a plain character pointer, so the explicit std::string is what makes these
        // additions join text.
        t[base + std::string("off_") + std::to_string(n)] = [key](auto& g, auto& a, float w, float h)
        { paintSelectorTile(g, a, w, h, false, a.colour("MSEG", key)); };
        t[base + std::string("on_") + std::to_string(n)] = [key](auto& g, auto& a, float w, float h)
        { paintSelectorTile(g, a, w, h, true, a.colour("MSEG", key)); };
    }
}

//==============================================================================
// Brush buttons of the curve panel: a tab with the brush's shape.
enum class Tab { off, hover, on };

// Unlike the square buttons, the tab takes its size from the picture, and the icon area stays
// centred across it at a fixed 8.4 by 3 units. Only the on state adds a glow and an underline.
void paintBrush(juce::Graphics& g, const ArtContext& art, const std::string& brush, float w, float h, Tab state)
{
    const R tab(0.3f, 0.5f, w - 0.6f, h - 1.0f);
    g.setColour(art.colour("Main", "Borders"));
    g.fillRoundedRectangle(tab, 0.8f);
    const auto fill = state == Tab::on    ? art.colour("Selector", "Active")
                    : state == Tab::hover ? art.colour("Selector", "Inactive").brighter(0.35f)
                                          : art.colour("Selector", "Inactive");
    g.setColour(fill);
    g.fillRoundedRectangle(tab.reduced(0.22f), 0.65f);

    const auto icon = state == Tab::on    ? art.colour("Main", "Highlight")
                    : state == Tab::hover ? art.colour("Labels", "Text").brighter(0.4f)
                                          : art.colour("OnOffButtons", "Off");
    const R area(w * 0.5f - 4.2f, 1.9f, 8.4f, 3.0f);
    const auto path = draw::waveIcon(brush, area);

    if (state == Tab::on)
    {
        g.setColour(icon.withAlpha(0.2f));
        g.strokePath(path, roundStroke(1.0f));
        // The colour goes back to full strength here, so the underline is not as faint as the glow
        // stroke before it.
        g.setColour(icon);
        g.fillRoundedRectangle(R(tab.getX() + 2.0f, tab.getBottom() - 0.6f, tab.getWidth() - 4.0f, 0.3f), 0.15f);
    }

    g.setColour(icon);
    g.strokePath(path, juce::PathStrokeType(0.42f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}

void addBrushButtons(PainterTable& t)
{
    for (const std::string brush : { "free", "triangle", "square", "pulse", "saw_tooth", "ramp", "triangular" })
    {
        // The brush name serves twice: it forms the picture name, as in button_free_wave_off_1,
        // and it is handed to draw::waveIcon to choose the shape. A new brush therefore needs a
        // name that works in both places.
        const auto base = "button_" + brush + "_wave_";
        t[base + "off_1"]   = [brush](auto& g, auto& a, float w, float h) { paintBrush(g, a, brush, w, h, Tab::off); };
        t[base + "hover_1"] = [brush](auto& g, auto& a, float w, float h) { paintBrush(g, a, brush, w, h, Tab::hover); };
        t[base + "on_1"]    = [brush](auto& g, auto& a, float w, float h) { paintBrush(g, a, brush, w, h, Tab::on); };
    }
}

//==============================================================================
void paintRandom(juce::Graphics& g, const ArtContext& art, bool on, bool down)
{
    // Pressed wins over lit, so a button that is both on and down gets the pressed body. Its icon
    // colour and lamp still show that it is on.
    const auto look = down ? Look::pressed : on ? Look::lit : Look::normal;
    squareBody(g, art, R(0.4f, 0.4f, 11.2f, 5.2f), 1.2f, look);
    const float dy = pressOffset(look);
    // An amount of 0 leaves the colour unchanged. An on icon darkens when pressed, while an off
    // icon merely loses the 0.3 of extra brightness it has when up.
    const auto c = on ? art.colour("Main", "Highlight").darker(down ? 0.3f : 0.0f)
                      : art.colour("OnOffButtons", "Off").brighter(down ? 0.0f : 0.3f);
    // A die showing five.
    const R die(4.2f, 1.2f + dy, 3.6f, 3.6f);
    g.setColour(c);
    g.drawRoundedRectangle(die, 0.7f, 0.38f);
    // The pips are listed at their unpressed places around the die's centre at 6.0, 3.0, and dy is
    // added while drawing so that they move with the outline.
    for (auto pip : { P(5.1f, 2.1f), P(6.9f, 2.1f), P(6.0f, 3.0f), P(5.1f, 3.9f), P(6.9f, 3.9f) })
        g.fillEllipse(R(pip.x - 0.3f, pip.y + dy - 0.3f, 0.6f, 0.6f));

    if (on)
    {
        g.setColour(c.withAlpha(0.85f));
        g.fillEllipse(R(9.5f, 2.6f + dy, 0.8f, 0.8f));   // lamp: the redraw is armed
    }
}

void addRandomButtons(PainterTable& t)
{
    t["button_random_off_up"]   = [](auto& g, auto& a, float, float) { paintRandom(g, a, false, false); };
    t["button_random_off_down"] = [](auto& g, auto& a, float, float) { paintRandom(g, a, false, true); };
    t["button_random_on_up"]    = [](auto& g, auto& a, float, float) { paintRandom(g, a, true, false); };
    t["button_random_on_down"]  = [](auto& g, auto& a, float, float) { paintRandom(g, a, true, true); };
}

//==============================================================================
// Preset browser: close and favourite buttons.
void paintClose(juce::Graphics& g, const ArtContext& art, Look look)
{
    squareBody(g, art, R(0.8f, 0.8f, 6.4f, 6.4f), 1.2f, look);
    const float dy = pressOffset(look);
    g.setColour(look == Look::normal ? art.colour("Labels", "Text")
                 : look == Look::hover ? art.colour("Buttons", "Warn").brighter(0.2f)
                                       : art.colour("Buttons", "Warn").darker(0.2f));
    juce::Path x;
    // Two separate sub-paths form the cross, both centred on 4.0, 4.0 like the body. Every y
    // includes dy so that the strokes sink together.
    x.startNewSubPath(2.7f, 2.7f + dy);
    x.lineTo(5.3f, 5.3f + dy);
    x.startNewSubPath(5.3f, 2.7f + dy);
    x.lineTo(2.7f, 5.3f + dy);
    g.strokePath(x, roundStroke(0.5f));
}

juce::Path star(P c, float outer, float inner)
{
    juce::Path p;
    // addStar takes the inner radius before the outer, the reverse of this helper's own order. The
    // start angle of 0 puts one point at the top.
    p.addStar(c, 5, inner, outer, 0.0f);
    return p;
}

// An on star is filled and returns early, so hover changes only the body behind it. An off star is
// an outline, with a faint gold fill beneath it on hover.
void paintFavourite(juce::Graphics& g, const ArtContext& art, bool on, Look look)
{
    squareBody(g, art, R(0.8f, 0.8f, 6.4f, 6.4f), 1.2f, look);
    const auto s = star({ 4.0f, 4.1f + pressOffset(look) }, 2.3f, 1.0f);
    const auto gold = art.colour("Main", "Highlight");

    if (on)
    {
        g.setColour(look == Look::pressed ? gold.darker(0.3f) : gold);
        g.fillPath(s);
        return;
    }

    if (look == Look::hover)
    {
        g.setColour(gold.withAlpha(0.25f));
        g.fillPath(s);
    }

    g.setColour(look == Look::hover ? gold : art.colour("Labels", "Text").darker(look == Look::pressed ? 0.3f : 0.0f));
    g.strokePath(s, juce::PathStrokeType(0.38f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void addBrowserButtons(PainterTable& t)
{
    t["button_close_off_1"] = [](auto& g, auto& a, float, float) { paintClose(g, a, Look::normal); };
    t["button_close_on_1"]  = [](auto& g, auto& a, float, float) { paintClose(g, a, Look::pressed); };
    t["button_close_hover"] = [](auto& g, auto& a, float, float) { paintClose(g, a, Look::hover); };
    t["button_favorite_off_up"]   = [](auto& g, auto& a, float, float) { paintFavourite(g, a, false, Look::normal); };
    t["button_favorite_off_down"] = [](auto& g, auto& a, float, float) { paintFavourite(g, a, false, Look::pressed); };
    t["button_favorite_on_up"]    = [](auto& g, auto& a, float, float) { paintFavourite(g, a, true, Look::normal); };
    t["button_favorite_on_down"]  = [](auto& g, auto& a, float, float) { paintFavourite(g, a, true, Look::pressed); };
    // The single hover picture shows the outlined star of the off state.
    t["button_favorite_hover"]    = [](auto& g, auto& a, float, float) { paintFavourite(g, a, false, Look::hover); };
}

//==============================================================================
// The vowel letters around the formant knob, at the five positions of the vowel table.
void paintFormantOverlay(juce::Graphics& g, const ArtContext& art, float, float)
{
    const P centre(8.5f, 8.35f);   // the formant knob's ring centre inside the overlay
    const char* vowels[] = { "A", "I", "O", "E", "U" };
    const float pi = juce::MathConstants<float>::pi;

    for (int i = 0; i < 5; ++i)
    {
        // The letters use the same 270 degree sweep as the pointer in paintKnobFrame, in four
        // steps of 67.5 degrees. A sits at the lower left, O straight up at x 8.5, y 1.35, and U
        // at the lower right. A change to the sweep has to be made in both places.
        const auto p = onCircle(centre, 7.0f, 1.25f * pi + 1.5f * pi * (float) i / 4.0f);
        draw::text(g, art, vowels[i], R(p.x - 1.5f, p.y - 1.3f, 3.0f, 2.6f), 2.3f,
                    art.colour("Main", "DisplayLabel").brighter(0.5f), juce::Justification::centred, true);
    }
}

// Stacks all frames downwards in one tall picture. At scale 100 a big frame takes 48 pixels and a
// small one 36, so the height listed for the strip must be that many times knobFrames, or code
// that divides the height by knobFrames cuts frames in the wrong place.
void paintKnobStrip(juce::Graphics& g, const ArtContext& art, bool big, float frameHeight)
{
    for (int k = 0; k < knobFrames; ++k)
    {
        // Restores the transform and clip after each frame. Without it the shifts would add up and
        // the clip regions would shrink to nothing.
        juce::Graphics::ScopedSaveState state(g);
        g.addTransform(juce::AffineTransform::translation(0.0f, frameHeight * (float) k));
        // Set after the shift, so the rectangle is in the frame's own coordinates and nothing can
        // spill into the next frame.
        g.reduceClipRegion(juce::Rectangle<int>(0, 0, big ? 11 : 8, (int) frameHeight));
        // Dividing by one less than the count makes the first frame exactly 0 and the last exactly
        // 1.
        paintKnobFrame(g, art, big, (float) k / (float) (knobFrames - 1));
    }
}
}

void paintKnobFrame(juce::Graphics& g, const ArtContext& art, bool big, float proportion)
{
    // Ring centres inside the frame follow the knob's tick ring; the body stays inside the
    // radius where modulation arcs are drawn, so the frame is transparent around it.
    const P c = big ? P(5.5f, 5.35f) : P(3.98f, 3.705f);
    const float r = big ? 3.55f : 2.6f;
    const float cap = r * 0.72f;
    const float pi = juce::MathConstants<float>::pi;
    // Proportion 0 points to the lower left at 225 degrees, 0.5 straight up at 360, and 1 to the
    // lower right at 495, which is 135 after a full turn. Values outside 0 to 1 are not clamped
    // and would turn past the ends.
    const float angle = 1.25f * pi + 1.5f * pi * proportion;

    g.setColour(art.colour("Main", "Shadows").withAlpha(0.6f));
    g.fillEllipse(R(c.x - r - 0.1f, c.y - r + 0.05f, 2 * r + 0.2f, 2 * r + 0.25f));
    g.setColour(art.colour("Knobs", "Outline"));
    g.fillEllipse(R(c.x - r, c.y - r, 2 * r, 2 * r));
    const float body = r - 0.22f;
    g.setColour(art.colour("Knobs", "Body1"));
    g.fillEllipse(R(c.x - body, c.y - body, 2 * body, 2 * body));

    juce::Path rim;
    rim.addCentredArc(c.x, c.y, body - 0.2f, body - 0.2f, 0.0f, -1.1f, 1.1f, true);
    g.setColour(art.colour("Knobs", "Body1").brighter(0.6f).withAlpha(0.55f));
    g.strokePath(rim, roundStroke(0.16f));

    g.setColour(art.colour("Knobs", "Outline").withAlpha(0.8f));
    // A dark ellipse slightly larger than the cap and reaching further below it makes the cap seem
    // raised above the body.
    g.fillEllipse(R(c.x - cap - 0.12f, c.y - cap - 0.02f, 2 * cap + 0.24f, 2 * cap + 0.26f));
    g.setColour(art.colour("Knobs", "Body2"));
    g.fillEllipse(R(c.x - cap, c.y - cap, 2 * cap, 2 * cap));

    juce::Path pointer;
    pointer.startNewSubPath(onCircle(c, r * 0.3f, angle));
    // For the big knob the line runs from radius 1.07 to 2.98, past the cap's edge at 2.56. Its
    // round end adds 0.25 and still stays inside the body at 3.33.
    pointer.lineTo(onCircle(c, body - 0.35f, angle));
    g.setColour(art.colour("Knobs", "Indicator"));
    g.strokePath(pointer, roundStroke(big ? 0.5f : 0.42f));
}

// Entries are assigned by name, so a repeated name would silently replace the earlier painter. The
// program's main function stops when a painter has no manifest entry or an entry has no painter,
// so names must change in both places together.
void addControlPainters(PainterTable& table)
{
    addPowerButtons(table);
    addTopBarButtons(table);
    addSelectors(table);
    addBrushButtons(table);
    addRandomButtons(table);
    addBrowserButtons(table);
    table["formant_overlay"] = paintFormantOverlay;
    // The frame heights of 12 and 9 units come to whole pixels at all five scales, for example 72
    // and 54 at scale 150, so every frame starts on a pixel edge.
    table["knob_stripe_big"] = [](auto& g, auto& a, float, float) { paintKnobStrip(g, a, true, 12.0f); };
    table["knob_stripe_small"] = [](auto& g, auto& a, float, float) { paintKnobStrip(g, a, false, 9.0f); };
}
}
