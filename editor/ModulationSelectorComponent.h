#pragma once

#include "editor/CurtainComponent.h"
#include "engine/ModMatrix.h"
#include "toolkit/DragDropTrigger.h"
#include <functional>
#include <string>

namespace kvn
{
class ModulationData;

// One source selector of the modulation section: a background picture, the curve's number in
// the upper half and the source's round handle (a press on it starts modulation learn) in the
// lower half. A press anywhere else selects the curve. The stereo selector is all handle.
class ModulationSelectorComponent : public CurtainComponent
{
public:
    ModulationSelectorComponent(QuorvaneEditor& editor, juce::AudioProcessorValueTreeState& apvts,
                                const std::string& name, ModSource source, std::string offImageName,
                                std::string onImageName);
    ~ModulationSelectorComponent() override;

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    // The owner loads the colours through the overload with the selector's suffix.
    void getColorTheme() override;

    // Gives the handle the routing list and lists it among the components the list repaints.
    // Message thread only, as every use of that list.
    void setModulationData(ModulationData* data);
    // "1" to "4" for a curve selector, "S" for the stereo selector.
    void getColorTheme(const std::string& suffix);

    void setSelected(bool isSelected);
    bool isSelected() const { return selected; }
    bool isHovered() const { return hovered; }
    juce::Rectangle<int> getTextBounds() const { return textBounds; }
    juce::Colour textColour() const { return selected || hovered ? activeTextColour : idleTextColour; }

    std::function<void()> onClick = [] {};
    DragDropTrigger trigger;

private:
    juce::Colour activeTextColour, idleTextColour;
    juce::Image offImage, onImage;
    std::string offImageName, onImageName;

public:
    const ModSource source;
    const std::string name;

private:
    bool selected = false, hovered = false;

public:
    // The handle's area as fractions of the selector's width and height.
    struct
    {
        float x1 = 0, y1 = 0, x2 = 1, y2 = 1;
    } triggerArea;

private:
    juce::Rectangle<int> textBounds;

    JUCE_DECLARE_NON_COPYABLE(ModulationSelectorComponent)
};
} // namespace kvn
