#pragma once

#include "toolkit/ColorThemeComponent.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

namespace kvn
{
// The about window: a desktop window of its own with only a close button.
class AboutSectionWindow : public juce::DocumentWindow
{
public:
    AboutSectionWindow();
    ~AboutSectionWindow() override;

    // Replaces the about window held in slot (if any) by a new one, 60 x 70 layout units at
    // the given zoom, showing the product, its version and the format the host loaded it in.
    static void open(std::unique_ptr<AboutSectionWindow>& slot, juce::AudioProcessor::WrapperType format, int zoom);

    void resized() override;
    void closeButtonPressed() override;

    std::function<void()> onClose;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AboutSectionWindow)
};

// The content of the about window: the product name over the version line.
class AboutSection : public juce::Component, public ColorThemeComponent
{
public:
    explicit AboutSection(juce::AudioProcessor::WrapperType format);
    ~AboutSection() override;

    void paint(juce::Graphics& g) override;
    // Nothing inside to lay out.
    void resized() override;
    void getColorTheme() override;

    // "Version 1.0.2" followed by the plug-in format, as the box shows it.
    juce::String getVersionLine() const;

private:
    juce::AudioProcessor::WrapperType format;
    juce::Colour backgroundColour;
    juce::Colour textColour;
    juce::Colour borderColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AboutSection)
};
} // namespace kvn
