#pragma once

#include "editor/CurtainComponent.h"
#include "engine/ModMatrix.h"
#include <string>

namespace kvn
{
// The rate, beat and scale knobs beside a curve surface. (They come with the curve panel bars'
// own work.)
class MSEGSideComponent : public CurtainComponent
{
public:
    MSEGSideComponent(QuorvaneEditor& editor, juce::AudioProcessorValueTreeState& apvts, const std::string& index,
                      juce::Component* popupParent, ModDestination scaleDestination, ModDestination rateDestination);
    ~MSEGSideComponent() override;
};
} // namespace kvn
