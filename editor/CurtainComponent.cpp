/*
 * Sizes, themes, shows and hides the curtain of one section, and sends clicks on it to the editor.
 */
#include "editor/CurtainComponent.h"

#include "editor/PluginEditor.h"

namespace kvn
{
CurtainComponent::CurtainComponent(QuorvaneEditor& owner, juce::AudioProcessorValueTreeState& state)
    : editor(owner), apvts(state)
{
    addChildComponent(curtain);
    curtain.onClick = [this] { editor.liftCurtain(); };
}

void CurtainComponent::resized()
{
    // An override of resized has to call this one, or the curtain keeps its old bounds.
    curtain.setBounds(getLocalBounds());
}

void CurtainComponent::getColorTheme()
{
    curtain.getColorTheme();
}

void CurtainComponent::dropCurtain()
{
    curtain.setVisible(true);
}

void CurtainComponent::liftCurtain()
{
    curtain.setVisible(false);
}
} // namespace kvn
