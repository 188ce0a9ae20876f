/*
 * Two components that draw a string in a theme colour and differ in what sets the text size.
 * TextLabel derives it from its own height and line count, TextDisplay from the editor's zoom.
 * Both cache their colours in getColorTheme, which the constructors call. The text and layout
 * fields are public and plain, so changing one needs a repaint from the caller before it shows.
 */
#include "toolkit/TextLabel.h"

#include "editor/PluginEditor.h"
#include "toolkit/ColorThemeManager.h"
#include "toolkit/Helpers.h"

namespace kvn
{
TextLabel::TextLabel(const std::string& labelText) : text(labelText)
{
    setInterceptsMouseClicks(false, false);
    getColorTheme();
}

TextLabel::~TextLabel() = default;

void TextLabel::paint(juce::Graphics& g)
{
    const auto colour = inactive ? textColour.withAlpha(static_cast<juce::uint8>(0x66))
                        : warn   ? warnColour
                                 : textColour;
    const auto justification = leftJustified ? juce::Justification::centredLeft : juce::Justification::centred;
    g.setColour(colour);
    // jmax guards against dividing by a line count of 0. With height 60 and two lines each share
    // is 30, and the default factor of 5/6 gives 25 pixel text.
    const auto lineHeight = static_cast<float>(getHeight()) / static_cast<float>(juce::jmax(1, maxLines));
    g.setFont(Helpers::getRobotoFont().withHeight(heightFactor * lineHeight));
    // The minimum horizontal scale of 1.0 stops the fitted text from being squeezed narrower.
    if (maxLines > 1)
        g.drawFittedText(juce::String(text), getLocalBounds(), justification, maxLines, 1.0f);
    else
        g.drawText(juce::String(text), getLocalBounds(), justification, true);
}

void TextLabel::resized() {}

void TextLabel::getColorTheme()
{
    textColour = ColorThemeManager::getColor("Labels", "Text");
    warnColour = ColorThemeManager::getColor("Buttons", "Warn");
    repaint();
}

TextDisplay::TextDisplay(QuorvaneEditor& owner, const std::string& displayText, juce::Justification justificationFlags,
                         int lines, float factor)
    : justification(justificationFlags), maxLines(lines), text(displayText), heightFactor(factor), editor(owner)
{
    getColorTheme();
}

TextDisplay::~TextDisplay() = default;

void TextDisplay::paint(juce::Graphics& g)
{
    g.setColour(textColour);
    // The zoom is read at each paint, so the editor must outlive this component. At guiSize 4 the
    // unit is 24 pixels, and the default factor of 5/13 gives text about 9.2 pixels high.
    g.setFont(Helpers::getRobotoFont().withHeight(heightFactor * static_cast<float>(editor.guiSize * 6)));

    if (maxLines == 1)
        g.drawText(juce::String(text), getLocalBounds(), justification, true);
    else
        g.drawFittedText(juce::String(text), getLocalBounds(), justification, maxLines, 1.0f);
}

void TextDisplay::resized() {}

void TextDisplay::getColorTheme()
{
    textColour = ColorThemeManager::getColor("Main", "Text");
    repaint();
}
} // namespace kvn
