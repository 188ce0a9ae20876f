/*
 * Implements a slider with custom drawing and a panel that stacks three of them over their
 * captions. A fader works out its handle measures in resized(), and paint() scales the rest of the
 * drawing from them, so a layout pass has to come first. Colours are copied from the theme manager
 * by getColorTheme(), which both constructors call; after a theme change it must be called again,
 * and the panel passes that call on to its children.
 */
#include "toolkit/HSLComponent.h"

#include "toolkit/ColorThemeManager.h"
#include <algorithm>

namespace kvn
{
Fader::Fader() : juce::Slider(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox)
{
    getColorTheme();
}

Fader::~Fader() = default;

void Fader::resized()
{
    juce::Slider::resized();
    // The longer side is the unit for handle, line and corner: a 200 x 30 fader has size 200,
    // handle radius 7 and line width 2.
    size = static_cast<float>(std::max(getWidth(), getHeight()));
    handleRadius = 0.035f * size;
}

void Fader::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    // The inset is cut from top and bottom alike: at height 30 it is 10, which leaves a track 10
    // pixels high.
    const int trackInset = static_cast<int>(0.35 * h);
    const juce::Rectangle<float> track(0.0f, static_cast<float>(trackInset), static_cast<float>(w),
                                       static_cast<float>(h - 2 * trackInset));
    const auto corner = static_cast<float>(static_cast<int>(0.5f * handleRadius));
    const float line = 0.01f * size;

    g.setColour(trackColour);
    g.fillRoundedRectangle(track, corner);
    g.setColour(borderColour);
    g.drawRoundedRectangle(track, corner, line);

    const auto p = static_cast<float>((getValue() - getMinimum()) / (getMaximum() - getMinimum()));
    // The centre stays 0.04 of size away from both ends, which is the radius (0.035) plus half the
    // line (0.005), so the ring is never clipped. At width 200 it travels from 8 to 192.
    const float cx = p * (static_cast<float>(w) - 0.08f * size) + 0.04f * size;
    const float cy = static_cast<float>(h) / 2.0f;
    g.setColour(handleColour);
    g.drawEllipse(cx - handleRadius, cy - handleRadius, 2.0f * handleRadius, 2.0f * handleRadius, line);
}

void Fader::getColorTheme()
{
    trackColour = ColorThemeManager::getColor("MSEG", "Background");
    borderColour = ColorThemeManager::getColor("Main", "Borders");
    handleColour = ColorThemeManager::getColor("Fader", "Handle");
    repaint();
}

HSLComponent::HSLComponent()
{
    for (auto* fader : { &hueFader, &saturationFader, &lightnessFader })
    {
        // onChange is looked up when a fader moves, so the owner may set or replace it after
        // construction, or leave it empty.
        fader->onValueChange = [this] {
            if (onChange)
                onChange();
        };
        addAndMakeVisible(*fader);
    }
    for (auto* label : { &hueLabel, &saturationLabel, &lightnessLabel })
        addAndMakeVisible(*label);
    getColorTheme();
}

HSLComponent::~HSLComponent() = default;

void HSLComponent::paint(juce::Graphics& g)
{
    g.fillAll(backgroundColour);
    g.setColour(borderColour);
    g.drawRect(getLocalBounds(), 1);
}

void HSLComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int faderBand = static_cast<int>(0.12 * h);
    const int labelBand = static_cast<int>(0.1 * h);
    const int faderInset = static_cast<int>(0.03 * w);
    const int labelSide = static_cast<int>(0.3 * w);
    const int labelEnd = static_cast<int>(0.03 * h);

    auto area = getLocalBounds();
    for (auto [fader, label] : { std::pair<Fader*, TextLabel*> { &hueFader, &hueLabel },
                                 std::pair<Fader*, TextLabel*> { &saturationFader, &saturationLabel },
                                 std::pair<Fader*, TextLabel*> { &lightnessFader, &lightnessLabel } })
    {
        // The inset comes from the width but is taken off all four sides. In a 310 x 310 panel the
        // band is 37 high and the inset 9, so the fader ends up 19 high.
        fader->setBounds(area.removeFromTop(faderBand).reduced(faderInset));
        label->setBounds(area.removeFromTop(labelBand).reduced(labelSide, labelEnd));
    }
}

void HSLComponent::getColorTheme()
{
    for (auto* fader : { &hueFader, &saturationFader, &lightnessFader })
        fader->getColorTheme();
    for (auto* label : { &hueLabel, &saturationLabel, &lightnessLabel })
        label->getColorTheme();
    backgroundColour = ColorThemeManager::getColor("Main", "Background Light");
    textColour = ColorThemeManager::getColor("Main", "Text");
    borderColour = ColorThemeManager::getColor("Main", "Borders");
    repaint();
}
} // namespace kvn
