#pragma once

#include "engine/ModMatrix.h"
#include "toolkit/Knob.h"
#include "toolkit/MenuFeels.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>
#include <functional>
#include <limits>
#include <vector>

namespace kvn
{
class ModulationData;
class QuorvaneEditor;

// A knob that modulation routings reach. It draws the modulated value of its destination as
// arcs under the picture; while modulation learn is on, a press takes (or creates) the routing
// from the learn source and a vertical drag sets its amount; a right-click offers to edit or
// clear the routings that reach it. Without a routing list (before the editor registers it)
// the knob is an ordinary knob: no arcs, no menu, and learn presses are ignored.
class ModulatableKnob : public Knob, public juce::Timer
{
public:
    ModulatableKnob(ModDestination destination, QuorvaneEditor& editor, bool big);
    ~ModulatableKnob() override;

    // Re-reads from the routing list whether any routing reaches this knob; the repaint timer
    // runs exactly while one does.
    void checkIsBeingModulated();

    // The right-click menu for the routings of sources (those reaching this knob, in list
    // order), and what choosing one of its ids does. The actions name routings by source and
    // destination, never by position, so a list changed while the menu was open is safe.
    juce::PopupMenu buildModulationMenu(const std::vector<ModSource>& sources) const;
    void handleModulationMenuResult(int result, const std::vector<ModSource>& sources);

    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void getColorTheme() override;
    void timerCallback() override;

    static constexpr int editItemBase = 10000;
    static constexpr int clearItemBase = 20000;
    static constexpr int clearAllItem = 30000;
    // Layout units of vertical travel for a change of 1.0 in a routing's amount.
    static constexpr double unitsPerAmount = 33.333333;

    std::function<void()> onModulationChange = [] {};
    std::function<void()> onMouseExit = [] {};
    ModulationData* modulationData = nullptr;

private:
    MenuFeels menuFeels;

public:
    std::atomic<float>* displayValueLeft = nullptr;
    std::atomic<float>* displayValueRight = nullptr;
    int learnMode = 0;

private:
    int dragStartY = 0;
    float amountAtPress = 0.0f;

public:
    ModSource learnSource = ModSource::None;
    const ModDestination destination;

private:
    bool isModulated = false;
    // The zoom of the owning window, copied at every layout pass; it scales the learn drag.
    int settingsGuiSize = 8;
    juce::Colour modArcColour;
    juce::Colour modArcColour2;
    float repaintRate = 60.0f;
    // The modulated values the last paint drew: the repaint timer repaints only when the audio
    // thread has moved them since, so a knob whose modulation stands still costs no frames.
    float drawnLeft = std::numeric_limits<float>::quiet_NaN();
    float drawnRight = std::numeric_limits<float>::quiet_NaN();

    void startRepaintTimer();
    // The amount a learn drag adds, from the press to e.
    float learnDragAmount(const juce::MouseEvent& e) const;
    bool isBipolar(ModSource source) const;
    void drawLearnArc(juce::Graphics& g, float valueAngle);
    void drawModulationArc(juce::Graphics& g, juce::Colour colour, float value, float valueAngle);
    void showModulationMenu(const std::vector<ModSource>& sources, juce::Point<int> screenPosition);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ModulatableKnob)
};
} // namespace kvn
