/*
 * Builds a window around a panel with numbered labels and one button. open() empties the given
 * slot through replaceOwnedWindow() and has a fresh panel shown in the new window. The panel takes
 * its colours from the theme manager, while the button reaches a single shared manager object.
 */
#include "toolkit/LayoutHelper.h"

#include "toolkit/ColorThemeManager.h"
#include "toolkit/OwnedWindow.h"
#include <algorithm>

namespace kvn
{
LayoutHelperWindow::LayoutHelperWindow()
    : juce::DocumentWindow("Quorvane Colour Theme Manager", juce::Colours::black, juce::DocumentWindow::closeButton)
{
}

LayoutHelperWindow::~LayoutHelperWindow() = default;

void LayoutHelperWindow::open(std::unique_ptr<LayoutHelperWindow>& slot)
{
    showCentred(replaceOwnedWindow(slot), new LayoutHelper(), 1400, 150);
}

void LayoutHelperWindow::resized()
{
    juce::DocumentWindow::resized();
}

void LayoutHelperWindow::closeButtonPressed()
{
    // The window does not close itself but leaves that to its owner. The handler may destroy the
    // window, so nothing should follow this call.
    if (onClose)
        onClose();
}

LayoutHelper::LayoutHelper()
{
    for (size_t i = 0; i < labels.size(); ++i)
    {
        labels[i].text = std::to_string(i);
        addAndMakeVisible(labels[i]);
    }

    addAndMakeVisible(applyButton);
    applyButton.onClick = [] { LayoutHelperManager::getInstance(); };
    getColorTheme();
}

LayoutHelper::~LayoutHelper() = default;

void LayoutHelper::paint(juce::Graphics& g)
{
    g.fillAll(backgroundColour);
    g.setColour(borderColour);
    g.drawRect(getLocalBounds(), 1);
}

void LayoutHelper::resized()
{
    const int w = getWidth();
    // The button fills the right-hand tenth at full height: at width 1400 it is 140 wide and
    // starts at 1260.
    const int buttonWidth = std::min(w, static_cast<int>(0.1 * w));
    applyButton.setBounds(w - buttonWidth, 0, buttonWidth, getHeight());
}

void LayoutHelper::getColorTheme()
{
    // The window background, lightened: each channel moves 2/7 of the way towards white.
    const auto background = ColorThemeManager::getColor("Main", "Background");
    // The arithmetic runs in int, so 255 * 5 does not overflow. A channel of 0 becomes 73 and 255
    // stays 255. The colour built from the three channels is opaque, whatever the alpha of the
    // theme colour.
    const auto lighten = [](juce::uint8 c) { return static_cast<juce::uint8>(255 - (255 - c) * 5 / 7); };
    backgroundColour = juce::Colour(lighten(background.getRed()), lighten(background.getGreen()),
                                    lighten(background.getBlue()));
    textColour = ColorThemeManager::getColor("Main", "Text");
    borderColour = ColorThemeManager::getColor("Main", "Borders");

    for (auto& label : labels)
        label.getColorTheme();
    repaint();
}

LayoutHelperManager& LayoutHelperManager::getInstance()
{
    // The object is created by the first call, here the first click, and every later call returns
    // the same one.
    static LayoutHelperManager instance;
    return instance;
}
} // namespace kvn
