#include "curve_editor/MSEGTopBarComponent.h"

namespace kvn
{
MSEGTopBarComponent::MSEGTopBarComponent(QuorvaneEditor& owner, juce::AudioProcessorValueTreeState& state,
                                         const std::string&)
    : CurtainComponent(owner, state)
{
}

MSEGTopBarComponent::~MSEGTopBarComponent() = default;
} // namespace kvn
