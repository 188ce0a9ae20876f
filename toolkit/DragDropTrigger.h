#pragma once

#include "engine/ModMatrix.h"
#include "toolkit/ColorThemeComponent.h"
#include "toolkit/MenuFeels.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <vector>

namespace kvn
{
class ModulationData;
class QuorvaneEditor;

// The round handle of a modulation source: a press starts modulation learn for its source, and
// a right-click offers to clear the routings that leave it. The ring shows how many routings
// the source has, or "+" while hovered. It draws nothing until it is given the routing list.
class DragDropTrigger : public juce::Component, public ColorThemeComponent
{
public:
    explicit DragDropTrigger(QuorvaneEditor& editor);
    ~DragDropTrigger() override;

    // The right-click menu for the routings to destinations (those leaving this source, in list
    // order), and what choosing one of its ids does. The actions name routings by source and
    // destination, never by position, so a list changed while the menu was open is safe.
    juce::PopupMenu buildModulationMenu(const std::vector<ModDestination>& destinations) const;
    void handleModulationMenuResult(int result, const std::vector<ModDestination>& destinations);

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    // The owner writes the colours.
    void getColorTheme() override;

    std::function<void(ModSource)> onClick = [](ModSource) {};

private:
    QuorvaneEditor& editor;

public:
    ModulationData* modulationData = nullptr;
    MenuFeels menuFeels;
    ModSource source = ModSource::None;
    juce::Colour idleColour;
    juce::Colour activeColour;

private:
    bool hovered = false;

    void showModulationMenu(const std::vector<ModDestination>& destinations, juce::Point<int> screenPosition);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DragDropTrigger)
};
} // namespace kvn
