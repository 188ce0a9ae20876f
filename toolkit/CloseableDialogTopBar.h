#pragma once

#include "toolkit/ColorThemeComponent.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

namespace kvn
{
// An arrow pointing right: the button that closes the overlay a dialog opened last.
class CloseButton : public juce::Button
{
public:
    CloseButton();
    ~CloseButton() override;

    // Drawn from its own size; nothing inside to lay out.
    void resized() override;
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

    juce::Colour colour;
    juce::Colour hoverColour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CloseButton)
};

// A rounded button with a gradient body and an icon drawn from an embedded SVG whose black is
// recoloured with the theme's text colour.
class IconButton : public juce::Button, public ColorThemeComponent
{
public:
    IconButton(const juce::String& name, const void* svgData, int svgSize);
    ~IconButton() override;

    void resized() override;
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
    void getColorTheme() override;

private:
    const void* svgData;
    int svgSize;
    juce::Colour pressed1, pressed2, unpressed1, unpressed2, iconColour, borderColour;
    std::unique_ptr<juce::Drawable> icon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(IconButton)
};

// Opens the theme editor's hue, saturation and lightness adjustment.
class EditButton : public IconButton
{
public:
    EditButton();
    ~EditButton() override;
};

// Saves the theme to a file the user picks.
class SaveButton : public IconButton
{
public:
    SaveButton();
    ~SaveButton() override;
};

// The title strip of a dialog with its close, save and edit buttons at the right end; each
// button calls its function, and one whose function is not set does nothing.
class CloseableDialogTopBar : public ColorThemeComponent, public juce::Component
{
public:
    CloseableDialogTopBar();
    ~CloseableDialogTopBar() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void getColorTheme() override;

    std::function<void()> onClose, onSave, onEdit;
    CloseButton closeButton;
    SaveButton saveButton;
    EditButton editButton;
    juce::String title;

private:
    juce::Colour backgroundColour;
    juce::Colour textColour;
    juce::Colour borderColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CloseableDialogTopBar)
};
} // namespace kvn
