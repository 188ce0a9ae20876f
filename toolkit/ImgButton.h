#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <string>

namespace kvn
{
class QuorvaneEditor;

// A button drawn from pre-rendered pictures: one per toggle state (on/off) and press (up/down),
// plus an optional hover picture. Pictures are given by base name and fetched at the owning
// editor's zoom on every resized(), so a zoom change followed by a layout pass swaps them. It
// fires on mouse-down. A picture missing at some scale leaves that state blank.
class ImgButton : public juce::Button
{
public:
    ImgButton(QuorvaneEditor& editor, const std::string& onUp, const std::string& onDown, const std::string& offUp,
              const std::string& offDown);
    ~ImgButton() override;

    void resized() override;
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

protected:
    std::string onUpName, onDownName, offUpName, offDownName;

public:
    // Owners that want a hover picture set both before the first resized().
    std::string hoverName;

protected:
    juce::Image onUpImage, onDownImage, offUpImage, offDownImage, hoverImage;

public:
    bool hasHover = false;

protected:
    QuorvaneEditor& editor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ImgButton)
};

// A brush button of the curve panel: its on picture while selected, pressed or not, its hover
// picture while the mouse is over it, otherwise its off picture.
class BrushImgButton : public ImgButton
{
public:
    using ImgButton::ImgButton;

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

    // The brush id the button selects, set by its owner.
    int brushMode = 0;
};
} // namespace kvn
