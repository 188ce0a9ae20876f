/*
 * Shows an about box: a desktop window whose content paints the product name and a version line.
 * The caller's slot owns the window, so opening again replaces it instead of adding a second. The
 * content reads its theme colours when built and sizes its bands and fonts from its height.
 * Closing is left to whoever sets onClose, as the window does not remove itself.
 */
#include "toolkit/AboutSection.h"

#include "toolkit/ColorThemeManager.h"
#include "toolkit/OwnedWindow.h"
#include <algorithm>

namespace kvn
{
AboutSectionWindow::AboutSectionWindow()
    : juce::DocumentWindow("About Quorvane", juce::Colours::black, juce::DocumentWindow::closeButton)
{
}

AboutSectionWindow::~AboutSectionWindow() = default;

void AboutSectionWindow::open(std::unique_ptr<AboutSectionWindow>& slot, juce::AudioProcessor::WrapperType format,
                              int zoom)
{
    showCentred(replaceOwnedWindow(slot), new AboutSection(format), 60 * zoom, 70 * zoom);
}

void AboutSectionWindow::resized()
{
    juce::DocumentWindow::resized();
}

void AboutSectionWindow::closeButtonPressed()
{
    // Keep this call last: an owner that empties its slot here destroys this window.
    if (onClose)
        onClose();
}

AboutSection::AboutSection(juce::AudioProcessor::WrapperType pluginFormat) : format(pluginFormat)
{
    getColorTheme();
}

AboutSection::~AboutSection() = default;

juce::String AboutSection::getVersionLine() const
{
    // The formats the product ships in are named; any other leaves the bare version.
    const juce::String line("Version 1.0.2");
    if (format == juce::AudioProcessor::wrapperType_VST3)
        return line + " VST3";
    if (format == juce::AudioProcessor::wrapperType_AudioUnit)
        return line + " AU";
    if (format == juce::AudioProcessor::wrapperType_Standalone)
        return line + " Standalone";
    return line;
}

void AboutSection::paint(juce::Graphics& g)
{
    const int h = getHeight();
    const auto height = static_cast<float>(h);

    g.fillAll(backgroundColour);
    g.setColour(borderColour);
    g.drawRect(getLocalBounds(), 1);

    // Each band takes what is left when the window is too low to hold them all.
    auto area = getLocalBounds();
    // At a height of 700 the title takes the top 140, 49 stay free at the bottom, and the version
    // line gets the 70 above them, from y = 581 to 651. The bottom margin must be removed before
    // the version band.
    const auto titleBand = area.removeFromTop(std::min(h, static_cast<int>(0.2 * h)));
    area.removeFromBottom(static_cast<int>(0.07 * h));
    const auto versionBand = area.removeFromBottom(static_cast<int>(0.1 * h));

    g.setColour(textColour);
    g.setFont(juce::Font(0.1f * height));
    g.drawText("Quorvane", titleBand, juce::Justification::centred, true);
    g.setFont(juce::Font(0.06f * height));
    g.drawText(getVersionLine(), versionBand, juce::Justification::centred, true);
}

void AboutSection::resized() {}

void AboutSection::getColorTheme()
{
    backgroundColour = ColorThemeManager::getColor("Main", "Background");
    textColour = ColorThemeManager::getColor("Main", "Text");
    borderColour = ColorThemeManager::getColor("Main", "Borders");
}
} // namespace kvn
