#pragma once

#include "curve_editor/MSEGComponent.h"
#include "editor/ModulationSelectorComponent.h"
#include "toolkit/ColorThemeComponent.h"
#include <atomic>

namespace kvn
{
class QuorvaneAudioProcessor;
class QuorvaneEditor;

// The lower part of the window: the four curve panels, of which only the selected curve's
// shows, and the column of source selectors (curves 1 to 4 and the stereo source) beside them.
class ModulationSection : public juce::Component, public ColorThemeComponent
{
public:
    ModulationSection(QuorvaneAudioProcessor& processor, QuorvaneEditor& editor,
                      juce::AudioProcessorValueTreeState& apvts, juce::OpenGLContext& context);
    ~ModulationSection() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    void getColorTheme() override;
    void APVTSToGUI(const juce::AudioProcessorValueTreeState& apvts);
    // Shows curve `curve` (1 to 4) and stores the choice; any other value shows no curve.
    void setMSEGActive(int curve);

    QuorvaneEditor& editor;
    juce::AudioProcessorValueTreeState& apvts;
    // The selected curve, 1 to 4; the render thread draws only its surface.
    std::atomic<int> activeCurve { 1 };
    MSEGComponent curvePanels[4];
    ModulationSelectorComponent stereoSelector;
    ModulationSelectorComponent curveSelectors[4];
};
} // namespace kvn
