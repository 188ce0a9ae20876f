#pragma once

#include "editor/Curtain.h"
#include "toolkit/ColorThemeComponent.h"
#include <juce_audio_processors/juce_audio_processors.h>

namespace kvn
{
class QuorvaneEditor;

// Base of every section that dims during modulation learn: it owns the section's learn curtain
// (hidden until dropCurtain), and a click on the dropped curtain ends learn mode. Each section
// stacks its modulatable knobs above the curtain, so the armed knobs stay usable.
class CurtainComponent : public juce::Component, public ColorThemeComponent
{
public:
    CurtainComponent(QuorvaneEditor& editor, juce::AudioProcessorValueTreeState& apvts);
    ~CurtainComponent() override = default;

    void resized() override;
    void getColorTheme() override;
    virtual void dropCurtain();
    virtual void liftCurtain();

    QuorvaneEditor& editor;
    juce::AudioProcessorValueTreeState& apvts;
    Curtain curtain;

private:
    JUCE_DECLARE_NON_COPYABLE(CurtainComponent)
};
} // namespace kvn
