/*
 * Two buttons that paint themselves entirely from theme colours and their own height. Each
 * constructor calls getColorTheme, which caches the colours and asks for a repaint, and
 * paintButton then uses only those cached values. After a theme change getColorTheme has to run
 * again, or the old colours stay on screen.
 */
#include "toolkit/TextButton.h"

#include "toolkit/ColorThemeManager.h"
#include "toolkit/Helpers.h"
#include <algorithm>

namespace kvn
{
namespace
{
// 0x66 is 102 of 255, so dimmed text keeps 40% opacity.
constexpr juce::uint8 dimmedAlpha = 0x66;

} // namespace

TextButton::TextButton(const std::string& buttonText) : juce::Button(juce::String(buttonText)), text(buttonText)
{
    getColorTheme();
}

TextButton::~TextButton() = default;

void TextButton::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    const auto h = static_cast<float>(getHeight());
    g.setColour(highlighted ? highlightColour : textColour);
    // The font follows the height alone: a button 26 pixels high gets 20 pixel text, and a label
    // too wide for it ends in an ellipsis.
    g.setFont(Helpers::getRobotoFontBold().withHeight(h / 1.3f));
    g.drawText(juce::String(text), getLocalBounds(), juce::Justification::centred, true);
}

void TextButton::getColorTheme()
{
    textColour = ColorThemeManager::getColor("Knobs", "Mod Indicator");
    highlightColour = ColorThemeManager::getColor("Main", "Highlight");
    repaint();
}

BigTextButton::BigTextButton(const std::string& buttonText) : juce::Button(juce::String(buttonText)), text(buttonText)
{
    getColorTheme();
}

BigTextButton::~BigTextButton() = default;

void BigTextButton::paintButton(juce::Graphics& g, bool, bool down)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    // The inset is half the border's thickness. The stroke is centred on the body's edge, so at
    // height 40 a 2 pixel border around a body inset by 1 pixel just reaches the button's bounds.
    const auto inset = 0.025f * h;
    // Clamping at 0 keeps the width from going negative when the button is much narrower than it
    // is high.
    const juce::Rectangle<float> body(inset, inset, std::max(w - 0.05f * h, 0.0f), std::max(h - 0.05f * h, 0.0f));
    const auto corner = 0.14f * h;

    g.setColour(down ? pressedColour : unpressedColour);
    g.fillRoundedRectangle(body, corner);
    g.setColour(borderColour);
    g.drawRoundedRectangle(body, corner, 0.05f * h);

    // The text colour shows the toggle state, while the body colour shows only whether the button
    // is held down; inactive changes the text's alpha and nothing else.
    const auto textColourNow = getToggleState() ? onTextColour : offTextColour;
    g.setColour(textColourNow.withAlpha(inactive ? dimmedAlpha : static_cast<juce::uint8>(0xFF)));
    g.setFont(Helpers::getRobotoFont().withHeight(h / 1.3f));
    g.drawText(juce::String(text), getLocalBounds(), juce::Justification::centred, true);
}

void BigTextButton::getColorTheme()
{
    pressedColour = ColorThemeManager::getColor("OnOffButtons", "Pressed1");
    unpressedColour = ColorThemeManager::getColor("OnOffButtons", "Unpressed1");
    onTextColour = ColorThemeManager::getColor("Main", "Text");
    offTextColour = ColorThemeManager::getColor("OnOffButtons", "Off");
    borderColour = ColorThemeManager::getColor("OnOffButtons", "Border");
    repaint();
}
} // namespace kvn
