#pragma once

#include "editor/CurtainComponent.h"
#include "engine/BrushMode.h"
#include "toolkit/ImgButton.h"
#include <functional>
#include <string>

namespace kvn
{
// The seven brush buttons above a curve surface, one radio group: free editing or one of the six
// brush shapes. The bar only reports the user's choice; the curve panel stores it and sets the
// surface. It has nothing to learn, so its curtain covers every button.
class MSEGTopBarComponent : public CurtainComponent
{
public:
    MSEGTopBarComponent(QuorvaneEditor& editor, juce::AudioProcessorValueTreeState& apvts, const std::string& index);
    ~MSEGTopBarComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    // Switches on, without notification, the button of `brush`; a value no button selects
    // switches none and leaves the buttons as they are. Says whether a button was switched on.
    bool selectBrush(int brush);
    // The button that selects `brush`, or none.
    BrushImgButton* buttonFor(int brush);

    std::function<void(BrushMode)> onBrushChange;
    BrushImgButton squareButton, pulseButton, sawToothButton, rampButton, triangularButton, triangleButton,
        freeButton;
    std::string index;

private:
    // Every brush button, in the member order.
    BrushImgButton* const buttons[7];

    JUCE_DECLARE_NON_COPYABLE(MSEGTopBarComponent)
};
} // namespace kvn
