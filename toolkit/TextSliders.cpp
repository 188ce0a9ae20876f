/*
 * Sliders shown as text instead of a knob, and a pair of them bound to an X and a Y parameter.
 * Hovering sets a flag and repaints, and paint builds the string from the current value and picks
 * the colour by that flag. Each slider owns the glow effect that its component base points to, so
 * the constructor installs it and the destructor removes it. resized refreshes the glow from the
 * editor's zoom, which means the editor must outlive the sliders.
 */
#include "toolkit/TextSliders.h"

#include "editor/PluginEditor.h"
#include "toolkit/ColorThemeManager.h"
#include "toolkit/Helpers.h"
#include <algorithm>

namespace kvn
{
namespace
{
void drawSliderText(juce::Graphics& g, const juce::String& text, juce::Colour colour, float height,
                    juce::Rectangle<int> area, bool useEllipsis)
{
    g.setColour(colour);
    g.setFont(Helpers::getVavAzuroFont().withHeight(height));
    g.drawText(text, area, juce::Justification::centred, useEllipsis);
}
} // namespace

DropdownSlider::DropdownSlider(QuorvaneEditor& owner, const juce::String& valuePrefix, const juce::String& valueSuffix)
    : juce::Slider(juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox),
      editor(owner),
      prefix(valuePrefix),
      suffix(valueSuffix)
{
    setComponentEffect(&glow);
    setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
    getColorTheme();
}

DropdownSlider::~DropdownSlider()
{
    // The component keeps only a plain pointer to the effect. Members are destroyed before the
    // Slider base, so without this the base would be left pointing at a dead glow.
    setComponentEffect(nullptr);
}

void DropdownSlider::mouseEnter(const juce::MouseEvent& e)
{
    // The base handler runs first so that Slider's own mouse handling is kept.
    juce::Slider::mouseEnter(e);
    hovered = true;
    repaint();
}

void DropdownSlider::mouseExit(const juce::MouseEvent& e)
{
    juce::Slider::mouseExit(e);
    hovered = false;
    repaint();
}

juce::String DropdownSlider::getValueText() const
{
    return prefix + juce::String(getValue()) + suffix;
}

void DropdownSlider::paint(juce::Graphics& g)
{
    const int w = getWidth();
    // 12% is kept free on each side, rounded down: a slider 100 pixels wide leaves 76 for the
    // text.
    const int margin = static_cast<int>(w * 0.12);
    drawSliderText(g, getValueText(), hovered ? highlightColour : textColour,
                   heightFactor * static_cast<float>(getHeight()), { margin, 0, w - 2 * margin, getHeight() }, false);
}

void DropdownSlider::resized()
{
    juce::Slider::resized();
    // The glow's radius depends on the zoom, so it is set anew at each resize. The constructor has
    // already loaded textColour by then.
    glow.followText(editor.guiSize, textColour);
}

void DropdownSlider::getColorTheme()
{
    textColour = ColorThemeManager::getColor("Main", "Text");
    highlightColour = ColorThemeManager::getColor("Main", "Highlight");
    repaint();
}

NumberOnlySlider::NumberOnlySlider(QuorvaneEditor& owner, int decimalPlaces, const std::string& numberPrefix)
    : juce::Slider(juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox),
      editor(owner),
      prefix(numberPrefix),
      decimals(decimalPlaces)
{
    setComponentEffect(&glow);
    setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
    // The string form is called on purpose, because the form without arguments does nothing here
    // and would leave the colours unset.
    getColorTheme(std::string());
}

NumberOnlySlider::~NumberOnlySlider()
{
    // Must happen here, while glow still exists; the base outlives it.
    setComponentEffect(nullptr);
}

void NumberOnlySlider::mouseEnter(const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter(e);
    hovered = true;
    repaint();
}

void NumberOnlySlider::mouseExit(const juce::MouseEvent& e)
{
    juce::Slider::mouseExit(e);
    hovered = false;
    repaint();
}

juce::String NumberOnlySlider::getValueText() const
{
    // With prefix "X " and two decimals, a value of 0.5 reads "X 0.50".
    return juce::String(prefix) + juce::String(getValue(), decimals);
}

void NumberOnlySlider::paint(juce::Graphics& g)
{
    drawSliderText(g, getValueText(), hovered ? highlightColour : textColour, static_cast<float>(getHeight()) / 1.5f,
                   getLocalBounds(), true);
}

void NumberOnlySlider::resized()
{
    juce::Slider::resized();
    glow.followText(editor.guiSize, textColour);
}

void NumberOnlySlider::getColorTheme(const std::string&)
{
    textColour = ColorThemeManager::getColor("Main", "Text");
    highlightColour = ColorThemeManager::getColor("Main", "Highlight");
    repaint();
}

void NumberOnlySlider::getColorTheme() {}

// The parameter state must outlive this component, since the attachments work on it. They are
// declared after the sliders and so are destroyed first, while the sliders they listen to still
// exist.
DualNumberSelector::DualNumberSelector(QuorvaneEditor& owner, juce::AudioProcessorValueTreeState& state,
                                       const std::string& parameterPrefix)
    : sliderX(owner, 0, "X "), sliderY(owner, 0, "Y "), apvts(state)
{
    // A prefix naming no parameter leaves that slider unattached rather than crashing.
    const auto attach = [this](NumberOnlySlider& slider, const std::string& id) -> std::unique_ptr<Attachment> {
        if (apvts.getParameter(id) == nullptr)
            return nullptr;
        return std::make_unique<Attachment>(apvts, id, slider);
    };
    // A prefix of "pos" looks up "pos_x" and "pos_y"; each is checked separately, so one slider
    // can be attached without the other.
    attachmentX = attach(sliderX, parameterPrefix + "_x");
    attachmentY = attach(sliderY, parameterPrefix + "_y");

    for (auto* slider : { &sliderX, &sliderY })
    {
        // onValueChange is looked up at each change, so the owner can set, replace or clear it at
        // any time after construction.
        slider->onValueChange = [this] {
            if (onValueChange)
                onValueChange();
        };
        addAndMakeVisible(*slider);
    }
}

DualNumberSelector::~DualNumberSelector() = default;

void DualNumberSelector::paint(juce::Graphics&) {}

void DualNumberSelector::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // The halves round down and Y is placed from the right edge, so an odd width leaves its spare
    // pixel in the middle: at 101 both are 50 wide and Y starts at 51.
    const int half = static_cast<int>(0.5 * w);
    const int widthX = std::min(w, half);
    const int widthY = std::min(w - widthX, half);
    sliderX.setBounds(0, 0, widthX, h);
    sliderY.setBounds(w - widthY, 0, widthY, h);
}

void DualNumberSelector::getColorTheme() {}
} // namespace kvn
