#include "editor/ModulationSection.h"

#include "editor/PluginEditor.h"
#include "engine/PluginProcessor.h"

namespace kvn
{
ModulationSection::ModulationSection(QuorvaneAudioProcessor& processor, QuorvaneEditor& owner,
                                     juce::AudioProcessorValueTreeState& state, juce::OpenGLContext& context)
    : editor(owner),
      apvts(state),
      curvePanels { { processor, owner, state, "1", processor.msegData[0], context, ModDestination::MSEG1Scale,
                      ModDestination::MSEG1Rate },
                    { processor, owner, state, "2", processor.msegData[1], context, ModDestination::MSEG2Scale,
                      ModDestination::MSEG2Rate },
                    { processor, owner, state, "3", processor.msegData[2], context, ModDestination::MSEG3Scale,
                      ModDestination::MSEG3Rate },
                    { processor, owner, state, "4", processor.msegData[3], context, ModDestination::MSEG4Scale,
                      ModDestination::MSEG4Rate } },
      stereoSelector(owner, state, "", ModSource::Stereo, "button_stereo_off_1", "button_stereo_off_1"),
      curveSelectors { { owner, state, "1", ModSource::MSEG1, "button_stereo_14_off_2", "button_stereo_14_on_2" },
                       { owner, state, "2", ModSource::MSEG2, "button_stereo_14_off_3", "button_stereo_14_on_3" },
                       { owner, state, "3", ModSource::MSEG3, "button_stereo_14_off_4", "button_stereo_14_on_4" },
                       { owner, state, "4", ModSource::MSEG4, "button_stereo_14_off_5", "button_stereo_14_on_5" } }
{
    for (int k = 0; k < 4; ++k)
        addChildComponent(curvePanels[k]);
    curvePanels[0].setVisible(true);
    for (auto& selector : curveSelectors)
        addAndMakeVisible(selector);
    addAndMakeVisible(stereoSelector);
}

ModulationSection::~ModulationSection() = default;

void ModulationSection::paint(juce::Graphics&) {}

void ModulationSection::resized()
{
    for (auto& panel : curvePanels)
        panel.setBounds(getLocalArea(&editor, editor.guiProvider.getBounds("MsegSection", false)));
}

void ModulationSection::getColorTheme()
{
    for (auto& panel : curvePanels)
        panel.getColorTheme();
}

void ModulationSection::APVTSToGUI(const juce::AudioProcessorValueTreeState&) {}

void ModulationSection::setMSEGActive(int curve)
{
    activeCurve.store(curve, std::memory_order_release);
}
} // namespace kvn
