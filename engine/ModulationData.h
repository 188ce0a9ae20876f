#pragma once

#include "engine/ModMatrix.h"
#include "engine/TreeListener.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <nlohmann/json.hpp>
#include <vector>

namespace kvn
{
// The routing list as the user edits it, kept element for element in step with the matrix rows.
class ModulationData
{
public:
    explicit ModulationData(ModMatrix* matrix);

    // The stored form of one routing, as the list and preset documents hold it.
    static nlohmann::json makeRouting(ModSource src, ModDestination dst, float amount);

    void createModulation(ModSource src, ModDestination dst, float amount);
    void createOrEditModulation(ModSource src, ModDestination dst, float amount);
    void deleteModulation(ModSource src, ModDestination dst);

    bool hasModulation(ModSource src, ModDestination dst) const;
    bool hasModulationWithSource(ModSource src) const;
    float getModulationAmount(ModSource src, ModDestination dst) const;
    std::vector<ModSource> getModulationSourcesForDestination(ModDestination dst) const;
    std::vector<ModDestination> getModulationDestinationsForSource(ModSource src) const;

    void registerChangeListener(ModMatrixChangeEnabled* listener);
    void setMiscValueTree(juce::ValueTree* misc);

    // Stores into every generator whether a routing uses it, and repaints the source triggers.
    void refreshInUseFlags();
    void repaintTriggers();

    // The message thread edits and reads the list while a host thread may replace it with a
    // loaded state: every access holds this lock (never the audio thread, which reads the rows).
    mutable juce::CriticalSection routingsLock;
    nlohmann::json routings = nlohmann::json::array();
    ModMatrix* modMatrix = nullptr;
    TreeListenerNonParam miscListener;
    bool isBipolar[4] { false, false, false, false };
    std::vector<ModMatrixChangeEnabled*> changeListeners;
    // The source triggers of the open editor; they are components, repainted after each change.
    std::vector<juce::Component*> triggers;

private:
    const nlohmann::json* findFirst(ModSource src, ModDestination dst) const;
    ModMatrixRow* findFirstRow(ModSource src, ModDestination dst);
};
} // namespace kvn
