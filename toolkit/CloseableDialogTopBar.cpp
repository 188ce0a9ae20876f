/*
 * Draws a dialog's title strip and the buttons at its right end. The bar owns the buttons and
 * looks up its callback at each click, so callbacks may be set or changed after construction. A
 * theme change enters through the bar's getColorTheme, which passes it on to the buttons.
 */
#include "toolkit/CloseableDialogTopBar.h"

#include "toolkit/ColorThemeManager.h"
#include <BinaryData.h>

namespace kvn
{
CloseButton::CloseButton() : juce::Button("Close") {}

CloseButton::~CloseButton() = default;

void CloseButton::resized() {}

void CloseButton::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    juce::Path arrow;
    // On a 30 by 30 button the shaft runs from x = 3 to 27 at mid height, 3 thick, with a head 9
    // wide and 9 long.
    arrow.addArrow({ 0.1f * w, 0.5f * h, 0.9f * w, 0.5f * h }, 0.1f * h, 0.3f * h, 0.3f * h);
    g.setColour(highlighted ? hoverColour : colour);
    g.fillPath(arrow);
}

// The SVG bytes are kept by pointer and parsed again at each theme change, so they must outlive
// the button.
IconButton::IconButton(const juce::String& name, const void* data, int size)
    : juce::Button(name), svgData(data), svgSize(size)
{
    getColorTheme();
}

IconButton::~IconButton() = default;

void IconButton::resized()
{
    if (icon != nullptr)
    {
        // The icon may be null when its data cannot be read, hence the check. A height of 50
        // leaves 11 free on each side.
        const auto inset = 0.22f * static_cast<float>(getHeight());
        icon->setTransformToFit(getLocalBounds().toFloat().reduced(inset), juce::RectanglePlacement::centred);
    }
}

void IconButton::paintButton(juce::Graphics& g, bool, bool down)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    // The inset is half the outline's thickness, and a stroke is centred on its path, so the
    // outline just fits: at height 40, inset 1 and outline 2.
    const auto body = getLocalBounds().toFloat().reduced(0.025f * h);
    const auto corner = 0.14f * h;

    g.setGradientFill(juce::ColourGradient(down ? pressed1 : unpressed1, 0.0f, h, down ? pressed2 : unpressed2, w,
                                           0.0f, false));
    g.fillRoundedRectangle(body, corner);
    g.setColour(borderColour);
    g.drawRoundedRectangle(body, corner, 0.05f * h);
}

void IconButton::getColorTheme()
{
    pressed1 = ColorThemeManager::getColor("OnOffButtons", "Pressed1");
    pressed2 = ColorThemeManager::getColor("OnOffButtons", "Pressed2");
    unpressed1 = ColorThemeManager::getColor("OnOffButtons", "Unpressed1");
    unpressed2 = ColorThemeManager::getColor("OnOffButtons", "Unpressed2");
    borderColour = ColorThemeManager::getColor("OnOffButtons", "Border");
    iconColour = ColorThemeManager::getColor("Main", "Text").withAlpha(static_cast<juce::uint8>(0xD9));

    // Built afresh each time because recolouring uses up the black: a second replaceColour on the
    // same drawable would find none left to replace.
    icon = juce::Drawable::createFromImageData(svgData, static_cast<size_t>(svgSize));
    if (icon != nullptr)
    {
        icon->replaceColour(juce::Colours::black, iconColour);
        // Lets clicks through to the button, which the icon would otherwise intercept as a child
        // on top.
        icon->setInterceptsMouseClicks(false, false);
        addAndMakeVisible(*icon);
        // The new drawable has no transform yet, and JUCE calls resized by itself only when the
        // button's size changes.
        resized();
    }
    repaint();
}

EditButton::EditButton() : IconButton("Edit", BinaryData::edit_icon_svg, BinaryData::edit_icon_svgSize) {}

EditButton::~EditButton() = default;

SaveButton::SaveButton() : IconButton("Save", BinaryData::save_icon_svg, BinaryData::save_icon_svgSize) {}

SaveButton::~SaveButton() = default;

CloseableDialogTopBar::CloseableDialogTopBar()
{
    const auto call = [](const std::function<void()>& function) {
        if (function)
            function();
    };
    closeButton.onClick = [this, call] { call(onClose); };
    saveButton.onClick = [this, call] { call(onSave); };
    editButton.onClick = [this, call] { call(onEdit); };

    addAndMakeVisible(closeButton);
    addAndMakeVisible(saveButton);
    addAndMakeVisible(editButton);
    getColorTheme();
}

CloseableDialogTopBar::~CloseableDialogTopBar() = default;

void CloseableDialogTopBar::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    g.fillAll(backgroundColour);
    g.setColour(borderColour);
    g.drawRect(getLocalBounds(), 1);

    g.setColour(textColour);
    g.setFont(juce::Font(0.4f * static_cast<float>(h)));
    // In a bar 400 wide the title starts at x = 20 and may take 320.
    g.drawText(title, w - static_cast<int>(0.95 * w), 0, static_cast<int>(0.8 * w), h,
               juce::Justification::centredLeft, true);
}

void CloseableDialogTopBar::resized()
{
    // Squares of the bar's height at the right end: close, then save, then edit.
    const int w = getWidth();
    const int h = getHeight();
    const int m = static_cast<int>(0.2 * h);
    // Each button sits in a square cell with margin m. For a bar of 400 by 30, m is 6 and the
    // buttons are 18 wide, at x = 376, 346 and 316.
    const auto place = [h, m](juce::Component& button, int x) { button.setBounds(x + m, m, h - 2 * m, h - 2 * m); };
    place(closeButton, w - h);
    place(saveButton, w - 2 * h);
    place(editButton, w - 3 * h);
}

void CloseableDialogTopBar::getColorTheme()
{
    backgroundColour = ColorThemeManager::getColor("Main", "Background");
    textColour = ColorThemeManager::getColor("Main", "Text");
    borderColour = ColorThemeManager::getColor("Main", "Borders");
    // The close button is not a themed component, so the bar sets its colours and repaints it.
    closeButton.colour = ColorThemeManager::getColor("Main", "Text");
    closeButton.hoverColour = ColorThemeManager::getColor("Main", "Highlight");
    closeButton.repaint();
    saveButton.getColorTheme();
    editButton.getColorTheme();
    repaint();
}
} // namespace kvn
