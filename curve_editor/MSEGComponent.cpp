#include "curve_editor/MSEGComponent.h"

#include "editor/PluginEditor.h"
#include "engine/PluginProcessor.h"

namespace kvn
{
MSEGComponent::MSEGComponent(QuorvaneAudioProcessor& processor, QuorvaneEditor& owner,
                             juce::AudioProcessorValueTreeState& state, const std::string& index,
                             ThreadSafeMSEGData& curve, juce::OpenGLContext& context, ModDestination scaleDestination,
                             ModDestination rateDestination)
    : CurtainComponent(owner, state),
      topBar(owner, state, index),
      surface(processor, owner, state, curve, context, index),
      sideBar(owner, state, index, this, scaleDestination, rateDestination)
{
    const int number = std::stoi(index);
    surface.msegState = &processor.msegs[number - 1];
    surface.curveChangedFlag = &processor.msegs[number - 1].curveChanged;

    addAndMakeVisible(topBar);
    addAndMakeVisible(surface);
    addAndMakeVisible(sideBar);
    curtain.toFront(false);
    sideBar.toFront(false);
}

MSEGComponent::~MSEGComponent() = default;

void MSEGComponent::paint(juce::Graphics&) {}

void MSEGComponent::resized()
{
    CurtainComponent::resized();
    surface.setBounds(getLocalArea(&editor, editor.guiProvider.getFloatBounds("MsegEditor").toNearestIntEdges()));
    topBar.setBounds(getLocalArea(&editor, editor.guiProvider.getBounds("MsegTopBar", false)));
    sideBar.setBounds(getLocalArea(&editor, editor.guiProvider.getBounds("MsegSideBar", false)));
}

void MSEGComponent::liftCurtain()
{
    CurtainComponent::liftCurtain();
    topBar.liftCurtain();
    sideBar.liftCurtain();
}

void MSEGComponent::APVTSToGUI(const juce::AudioProcessorValueTreeState&) {}
} // namespace kvn
