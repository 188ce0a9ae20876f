#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace kvn
{
// The delete cross of a user preset's row; red while the pointer is over it.
class DeleteIcon : public juce::Component
{
public:
    explicit DeleteIcon(const juce::Colour& colour);

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics& g) override;

    std::function<void()> onClick;
    bool hovered = false;
    juce::Colour colour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DeleteIcon)
};

// The star of a row: solid when the preset is a favourite, faint otherwise. A press flips it.
class FavouriteIcon : public juce::Component
{
public:
    explicit FavouriteIcon(const juce::Colour& colour);

    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics& g) override;

    std::function<void()> onClick;
    bool favourite = false;
    juce::Colour colour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FavouriteIcon)
};
} // namespace kvn
