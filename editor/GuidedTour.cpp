#include "editor/GuidedTour.h"

#include "editor/PluginEditor.h"
#include "toolkit/ConfigFileManager.h"
#include <BinaryData.h>
#include <algorithm>
#include <string>

namespace kvn
{
GuidedTour::GuidedTour(QuorvaneEditor& owner) : editor(owner)
{
    updateImage();
    addAndMakeVisible(nextButton);
    addAndMakeVisible(skipButton);
    addChildComponent(finishButton);

    nextButton.onClick = [this] { advance(); };
    skipButton.onClick = [this] { finishTour(); };
    finishButton.onClick = [this] { finishTour(); };
}

GuidedTour::~GuidedTour() = default;

void GuidedTour::updateImage()
{
    if (slideIndex < 0 || slideIndex >= slideCount)
        return;

    // The image cache hands back a recently decoded slide without decoding the PNG again.
    const auto name = "slide" + std::to_string(slideIndex + 1) + "_png";
    int size = 0;
    const char* data = BinaryData::getNamedResource(name.c_str(), size);
    slideImage = data != nullptr ? juce::ImageCache::getFromMemory(data, size) : juce::Image();
}

void GuidedTour::showButtonsOfSlide()
{
    const bool last = slideIndex == slideCount - 1;
    nextButton.setVisible(!last);
    skipButton.setVisible(!last);
    finishButton.setVisible(last);
}

void GuidedTour::advance()
{
    // NEXT is hidden on the last slide, so the index never passes it.
    slideIndex += 1;
    showButtonsOfSlide();
    updateImage();
    repaint();
}

void GuidedTour::finishTour()
{
    slideIndex = 0;
    showButtonsOfSlide();
    updateImage();
    setVisible(false);

    auto& settings = QuorvaneConfigFileManager::getInstance();
    if (!settings.tour_taken)
    {
        settings.tour_taken = true;
        settings.saveDataToFile();
    }
}

void GuidedTour::restartTour()
{
    slideIndex = 0;
    showButtonsOfSlide();
    updateImage();
    setVisible(true);
    // Above whatever was brought forward since, as when the window opened with it.
    toFront(false);
}

void GuidedTour::paint(juce::Graphics& g)
{
    if (!slideImage.isValid())
        return;

    // Scaled uniformly and centred; the slides have the window's proportions, so at every zoom
    // they fill it exactly.
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const auto iw = static_cast<float>(slideImage.getWidth());
    const auto ih = static_cast<float>(slideImage.getHeight());
    const float s = std::min(w / iw, h / ih);
    g.drawImageTransformed(slideImage,
                           juce::AffineTransform::scale(s).translated((w - s * iw) / 2.0f, (h - s * ih) / 2.0f));
}

void GuidedTour::resized()
{
    const auto strip = getLocalArea(&editor, editor.guiProvider.getBounds("TopBar", false));
    const int x = strip.getX(), y = strip.getY(), w = strip.getWidth(), h = strip.getHeight();

    const int c = static_cast<int>(h * 1.5);
    const int d = static_cast<int>(static_cast<float>(h) * 0.2f);
    const int innerWidth = std::max(0, w - 2 * c);
    const int buttonHeight = std::max(0, h - 2 * d);
    const int x0 = x + c, y0 = y + d;

    const int skipWidth = std::min(innerWidth, static_cast<int>(static_cast<float>(innerWidth) * 0.25f));
    skipButton.setBounds(x0, y0, skipWidth, buttonHeight);

    const int rest = innerWidth - skipWidth;
    const int nextWidth = std::min(rest, static_cast<int>(static_cast<float>(rest) * 0.15f));
    nextButton.setBounds(x0 + innerWidth - nextWidth, y0, nextWidth, buttonHeight);

    // The same right edge as NEXT, 2.3 times as wide.
    const auto next = nextButton.getBounds();
    const int finishX = static_cast<int>(static_cast<float>(next.getX()) - 1.3f * static_cast<float>(next.getWidth()));
    finishButton.setBounds(finishX, next.getY(), std::max(0, next.getX() - finishX + next.getWidth()),
                           next.getHeight());
}

void GuidedTour::getColorTheme()
{
    nextButton.getColorTheme();
    skipButton.getColorTheme();
    finishButton.getColorTheme();
}
} // namespace kvn
