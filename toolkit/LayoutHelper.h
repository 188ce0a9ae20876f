#pragma once

#include "toolkit/ColorThemeComponent.h"
#include "toolkit/TextLabel.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <functional>
#include <memory>

namespace kvn
{
// The layout helper's desktop window, with only a close button.
class LayoutHelperWindow : public juce::DocumentWindow
{
public:
    LayoutHelperWindow();
    ~LayoutHelperWindow() override;

    // Replaces the layout helper window held in slot (if any) by a new one of 1400 x 150 pixels.
    static void open(std::unique_ptr<LayoutHelperWindow>& slot);

    void resized() override;
    void closeButtonPressed() override;

    std::function<void()> onClose;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LayoutHelperWindow)
};

// A developer strip with an "Apply" button that changes no layout, setting or state: it only
// brings the helper's values into being.
class LayoutHelper : public juce::Component, public ColorThemeComponent
{
public:
    LayoutHelper();
    ~LayoutHelper() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void getColorTheme() override;

    static constexpr int labelCount = 14;

    // Never placed: they keep no size and are never seen.
    std::array<TextLabel, labelCount> labels;
    juce::TextButton applyButton { "Apply" };

private:
    juce::Colour backgroundColour;
    juce::Colour textColour;
    juce::Colour borderColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LayoutHelper)
};

// The helper's fourteen values, created by the first "Apply" and kept until the plug-in is
// unloaded. Nothing reads them.
class LayoutHelperManager
{
public:
    struct Value
    {
        float value = 0.5f;
        juce::NormalisableRange<float> range { 0.0f, 1.0f };
        juce::StringArray list;
        juce::String text;
    };

    static LayoutHelperManager& getInstance();

    std::array<Value, LayoutHelper::labelCount> values;

private:
    LayoutHelperManager() = default;

    JUCE_DECLARE_NON_COPYABLE(LayoutHelperManager)
};
} // namespace kvn
