#pragma once

#include "curve_editor/MSEGGLEditor.h"
#include "curve_editor/MSEGSideComponent.h"
#include "curve_editor/MSEGTopBarComponent.h"
#include "editor/CurtainComponent.h"
#include "editor/WarningComponent.h"
#include "editor/WarningTooltip.h"
#include "engine/ModMatrix.h"
#include "toolkit/LeftRightDropdown.h"
#include "toolkit/TextLabel.h"
#include "toolkit/TextSliders.h"
#include <memory>
#include <string>

namespace kvn
{
class QuorvaneAudioProcessor;
struct ThreadSafeMSEGData;

// The panel of one modulation curve: its surface, the brush bar above it, the knob bar beside
// it, and the run-mode, polarity, smoothing and grid controls below. It keeps the curve's
// settings that are not parameters (run mode, polarity, time mode, brush) in the "misc" tree
// and restores its controls from there after every state load. It warns when the curve follows
// the host's transport while its speed is modulated, which makes the curve jump.
class MSEGComponent : public CurtainComponent
{
public:
    MSEGComponent(QuorvaneAudioProcessor& processor, QuorvaneEditor& editor, juce::AudioProcessorValueTreeState& apvts,
                  const std::string& index, ThreadSafeMSEGData& curve, juce::OpenGLContext& context,
                  ModDestination scaleDestination, ModDestination rateDestination);
    ~MSEGComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void getColorTheme() override;
    void liftCurtain() override;

    // Sets the controls from the "misc" tree without letting them write it back.
    void APVTSToGUI(const juce::AudioProcessorValueTreeState& apvts);
    // Re-evaluates the sync-speed warning; with showTooltipNow a warning also pops the tooltip.
    void checkShowWarningIcon(bool showTooltipNow);
    bool isWarning() const { return runModeBox.warn; }

    // Run-mode box ids ("mseg<N>_run") and polarity box ids ("mseg<N>_bi").
    static constexpr int syncToTrack = 10;
    static constexpr int bipolarId = 1, unipolarId = 2;

    const juce::Identifier brushPropertyId;
    ModMatrix* const modMatrix;
    MSEGTopBarComponent topBar;
    MSEGGLEditor surface;
    MSEGSideComponent sideBar;
    // Built as the face has it but never sized: the tooltip is reached through the run-mode box.
    WarningComponent warningIcon;
    WarningTooltip warningTooltip;
    DropdownSlider smoothSlider;
    LeftRightDropdown runModeBox;
    LeftRightDropdown polarityBox;
    DualNumberSelector gridSelector;
    TextLabel runModeLabel, polarityLabel, smoothLabel, gridLabel, stereoLabel;

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> smoothAttachment;

public:
    const ModDestination rateDestination;
    const juce::String index;

private:
    juce::ValueTree misc() const;
    juce::Identifier property(const char* suffix) const;
    void brushChanged(int brush);
    void runModeChanged();
    void polarityChanged();
    void showPolarity(int id);

    JUCE_DECLARE_NON_COPYABLE(MSEGComponent)
};
} // namespace kvn
