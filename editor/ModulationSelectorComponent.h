#pragma once

#include "editor/CurtainComponent.h"
#include "engine/ModMatrix.h"
#include <string>

namespace kvn
{
class ModulationData;

// One source selector: a curve's number and its source handle. (Its drawing, handle and
// selection come with the modulation section's own work.)
class ModulationSelectorComponent : public CurtainComponent
{
public:
    ModulationSelectorComponent(QuorvaneEditor& editor, juce::AudioProcessorValueTreeState& apvts,
                                const std::string& name, ModSource source, std::string offImageName,
                                std::string onImageName);
    ~ModulationSelectorComponent() override;

    void setModulationData(ModulationData* data);

    const ModSource source;
    const std::string name;
};
} // namespace kvn
