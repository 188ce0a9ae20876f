#pragma once

#include "curve_editor/MSEGGLEditor.h"
#include "curve_editor/MSEGSideComponent.h"
#include "curve_editor/MSEGTopBarComponent.h"
#include "editor/CurtainComponent.h"
#include "engine/ModMatrix.h"
#include <string>

namespace kvn
{
class QuorvaneAudioProcessor;
class ThreadSafeMSEGData;

// The panel of one modulation curve: its surface with the bars around it. (The bars, boxes and
// the warning come with the curve panel's own work.)
class MSEGComponent : public CurtainComponent
{
public:
    MSEGComponent(QuorvaneAudioProcessor& processor, QuorvaneEditor& editor, juce::AudioProcessorValueTreeState& apvts,
                  const std::string& index, ThreadSafeMSEGData& curve, juce::OpenGLContext& context,
                  ModDestination scaleDestination, ModDestination rateDestination);
    ~MSEGComponent() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    void liftCurtain() override;
    void APVTSToGUI(const juce::AudioProcessorValueTreeState& apvts);

    MSEGTopBarComponent topBar;
    MSEGGLEditor surface;
    MSEGSideComponent sideBar;
};
} // namespace kvn
