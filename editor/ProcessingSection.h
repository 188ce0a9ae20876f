/*
 * Places two filter panels by the editor's layout and passes theme changes on to them, holding
 * only references to the editor and the parameter state, which must both outlive it.
 */
#pragma once

#include "editor/FilterComponent.h"
#include "toolkit/ColorThemeComponent.h"

namespace kvn
{
class QuorvaneEditor;

// The container of the two filter panels.
class ProcessingSection : public juce::Component, public ColorThemeComponent
{
public:
    ProcessingSection(QuorvaneEditor& editor, juce::AudioProcessorValueTreeState& apvts);
    ~ProcessingSection() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    void getColorTheme() override;

    QuorvaneEditor& editor;
    juce::AudioProcessorValueTreeState& apvts;
    FilterComponent filter1;
    FilterComponent filter2;
};
} // namespace kvn
