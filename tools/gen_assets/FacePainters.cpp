#include "ArtContext.h"

namespace gen
{
namespace
{
using R = juce::Rectangle<float>;

// The curve surface shows through this rectangle of the face ("MsegEditorBackground").
const juce::Rectangle<int> curveHole { 7, 48, 119, 38 };

void paintTopBar(juce::Graphics& g, const ArtContext& art, float width)
{
    g.setColour(art.colour("Top", "Background"));
    g.fillRect(R(0.0f, 0.0f, width, 9.0f));
    g.setColour(art.colour("Main", "Borders"));
    g.fillRect(R(0.0f, 8.7f, width, 0.3f));
    g.setColour(art.colour("Top", "Background").brighter(0.35f));
    g.fillRect(R(0.0f, 8.5f, width, 0.2f));

    draw::well(g, art, R(10.5f, 1.6f, 51.0f, 5.5f));   // patch selector
    draw::well(g, art, R(73.5f, 2.1f, 36.0f, 4.6f));   // routing box
    // Thin dividers between the logo, the preset controls and the menu.
    g.setColour(art.colour("Main", "Borders"));
    for (float x : { 9.5f, 72.9f, 134.9f })
        g.fillRect(R(x, 1.5f, 0.25f, 6.0f));
}

void paintFilterPanel(juce::Graphics& g, const ArtContext& art, float x)
{
    draw::panel(g, art, R(x + 0.5f, 9.5f, 62.0f, 30.5f));
    draw::well(g, art, R(x + 10.6f, 11.8f, 36.1f, 4.9f));   // filter type box
    g.setColour(art.colour("Main", "Borders"));
    g.fillRect(R(x + 48.6f, 11.0f, 0.25f, 27.5f));           // volume and pan column
    g.fillRect(R(x + 2.0f, 19.6f, 45.5f, 0.2f));             // header rule
    g.setColour(art.colour("Main", "Background").brighter(0.2f));
    g.fillRect(R(x + 48.85f, 11.0f, 0.15f, 27.5f));
    g.fillRect(R(x + 2.0f, 19.8f, 45.5f, 0.15f));
}

void paintFace(juce::Graphics& g, const ArtContext& art, float, float)
{
    g.excludeClipRegion(curveHole);
    g.fillAll(art.colour("Top", "Background").darker(0.3f));
    paintTopBar(g, art, 144.0f);

    paintFilterPanel(g, art, 0.0f);
    paintFilterPanel(g, art, 63.0f);
    draw::panel(g, art, R(126.5f, 9.5f, 17.0f, 30.5f));        // global section

    draw::panel(g, art, R(0.5f, 40.5f, 143.0f, 55.0f));        // modulation section
    g.setColour(art.colour("Main", "Borders"));
    g.fillRoundedRectangle(curveHole.toFloat().expanded(0.4f), 0.5f);
    g.fillRect(R(7.0f, 47.6f, 137.0f, 0.3f));                  // under the brush bar
    draw::panel(g, art, R(126.4f, 48.5f, 17.1f, 47.0f));       // side bar

    for (auto r : { R(8.0f, 89.8f, 23.0f, 4.4f), R(45.0f, 89.8f, 23.0f, 4.4f),
                    R(83.0f, 89.8f, 10.0f, 4.4f), R(107.0f, 89.8f, 16.0f, 4.4f),
                    R(128.0f, 89.8f, 14.0f, 4.4f) })
        draw::well(g, art, r, 0.5f);
}

void paintCurveBack(juce::Graphics& g, const ArtContext& art, float w, float h)
{
    g.fillAll(art.colour("MSEG", "Background"));
    // A soft inner shadow along the top and left edges sinks the surface into the face.
    g.setColour(art.colour("Main", "Shadows").withAlpha(0.45f));
    g.fillRect(R(0.0f, 0.0f, w, 0.5f));
    g.fillRect(R(0.0f, 0.0f, 0.4f, h));
    g.setColour(art.colour("Main", "Shadows").withAlpha(0.2f));
    g.fillRect(R(0.0f, 0.5f, w, 0.5f));
}

void paintCurveAreaTexture(juce::Graphics& g, const ArtContext&, float w, float h)
{
    // Grey levels only: the surface multiplies its fill's alpha by 0.3 + 0.7 x red, so the
    // curve's fill fades from full strength at the top to about half at the bottom.
    g.setGradientFill(juce::ColourGradient(juce::Colours::white, 0.0f, 0.0f,
                                             juce::Colour(0xff505050), 0.0f, h, false));
    g.fillRect(R(0.0f, 0.0f, w, h));
}

void paintPresetBrowser(juce::Graphics& g, const ArtContext& art, float w, float h)
{
    g.fillAll(art.colour("Top", "Background").darker(0.3f));
    draw::panel(g, art, R(0.5f, 0.5f, w - 1.0f, h - 1.0f));
    for (auto r : { R(10.6f, 13.6f, 24.3f, 6.8f), R(37.6f, 13.6f, 24.3f, 6.8f),
                    R(65.6f, 14.6f, 67.3f, 13.3f), R(9.6f, 22.6f, 45.8f, 6.1f) })
        draw::well(g, art, r);

    const R list(1.6f, 31.6f, 140.3f, 54.8f);
    draw::well(g, art, list, 0.8f);
    g.setColour(art.colour("Menu", "Background"));
    g.fillRect(R(list.getX() + 0.2f, list.getY() + 0.2f, list.getWidth() - 0.4f, 3.8f));
    g.setColour(art.colour("Main", "Borders"));
    g.fillRect(R(list.getX() + 0.2f, list.getY() + 4.0f, list.getWidth() - 0.4f, 0.2f));
    // The search field draws its own magnifier, at its right end, over the well.
}

void paintTopBarStrip(juce::Graphics& g, const ArtContext& art, float w, float)
{
    paintTopBar(g, art, w);
}
}

void addFacePainters(PainterTable& table)
{
    table["Face_background_1"] = paintFace;
    table["screen_back_1_1"] = paintCurveBack;
    table["MsegBackground"] = paintCurveBack;
    table["GlTexture"] = paintCurveAreaTexture;
    table["presets_list_background_1"] = paintPresetBrowser;
    table["TopBarTest"] = paintTopBarStrip;
}
}
