#include "editor/ModulationSelectorComponent.h"

namespace kvn
{
ModulationSelectorComponent::ModulationSelectorComponent(QuorvaneEditor& owner,
                                                         juce::AudioProcessorValueTreeState& state,
                                                         const std::string& text, ModSource src, std::string,
                                                         std::string)
    : CurtainComponent(owner, state), source(src), name(text)
{
}

ModulationSelectorComponent::~ModulationSelectorComponent() = default;

void ModulationSelectorComponent::setModulationData(ModulationData*) {}
} // namespace kvn
