#include "curve_editor/MSEGSideComponent.h"

namespace kvn
{
MSEGSideComponent::MSEGSideComponent(QuorvaneEditor& owner, juce::AudioProcessorValueTreeState& state,
                                     const std::string&, juce::Component*, ModDestination, ModDestination)
    : CurtainComponent(owner, state)
{
}

MSEGSideComponent::~MSEGSideComponent() = default;
} // namespace kvn
