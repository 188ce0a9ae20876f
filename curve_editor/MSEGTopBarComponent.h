#pragma once

#include "editor/CurtainComponent.h"
#include <string>

namespace kvn
{
// The brush buttons above a curve surface. (They come with the curve panel bars' own work.)
class MSEGTopBarComponent : public CurtainComponent
{
public:
    MSEGTopBarComponent(QuorvaneEditor& editor, juce::AudioProcessorValueTreeState& apvts, const std::string& index);
    ~MSEGTopBarComponent() override;
};
} // namespace kvn
