#pragma once

#include "engine/ModMatrix.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace kvn
{
class ModulationData;
class QuorvaneEditor;

// A knob that modulation routings reach. (Its arcs, learn gesture and menus come with the
// modulatable knob's own work; until then it holds the learn fields the editor sets.)
class ModulatableKnob : public juce::Slider
{
public:
    ModulatableKnob(ModDestination destination, QuorvaneEditor& editor, bool big);
    ~ModulatableKnob() override;

    void checkIsBeingModulated();

    ModulationData* modulationData = nullptr;
    int learnMode = 0;
    ModSource learnSource = ModSource::None;
    const ModDestination destination;
};
} // namespace kvn
