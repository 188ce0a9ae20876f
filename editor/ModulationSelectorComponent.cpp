/*
 * Draws one source selector and divides its area between selecting and learning. The handle is a
 * child component that receives its own presses and starts learn mode through the editor; presses
 * elsewhere run onClick. The routing list holds raw pointers to handles, entered by
 * setModulationData() and removed by the destructor, so the list must outlive the selector. Layout
 * depends on triggerArea, which the owner sets beforehand.
 */
#include "editor/ModulationSelectorComponent.h"

#include "editor/PluginEditor.h"
#include "engine/ModulationData.h"
#include "toolkit/ColorThemeManager.h"
#include "toolkit/Helpers.h"
#include <algorithm>

namespace kvn
{
ModulationSelectorComponent::ModulationSelectorComponent(QuorvaneEditor& owner,
                                                         juce::AudioProcessorValueTreeState& state,
                                                         const std::string& text, ModSource src, std::string offName,
                                                         std::string onName)
    : CurtainComponent(owner, state),
      trigger(owner),
      offImageName(std::move(offName)),
      onImageName(std::move(onName)),
      source(src),
      name(text)
{
    trigger.source = source;
    trigger.onClick = [this](ModSource s) { editor.startLearnModulation(s); };
    addAndMakeVisible(trigger);
    // A dimmed selector cannot be pressed, its handle neither.
    curtain.toFront(false);
}

ModulationSelectorComponent::~ModulationSelectorComponent()
{
    // The list must never hold a handle that is gone.
    if (trigger.modulationData != nullptr)
    {
        auto& triggers = trigger.modulationData->triggers;
        // Removes all entries for this handle, even if it was registered twice. When the editor
        // has already emptied the list, there is nothing left to find.
        triggers.erase(std::remove(triggers.begin(), triggers.end(), &trigger), triggers.end());
    }
}

void ModulationSelectorComponent::setModulationData(ModulationData* data)
{
    // The assertion disappears from release builds, so callers have to keep to the message thread
    // themselves.
    jassert(juce::MessageManager::existsAndIsCurrentThread());
    trigger.modulationData = data;
    if (data != nullptr)
        data->triggers.push_back(&trigger);
    trigger.repaint();
}

void ModulationSelectorComponent::setSelected(bool isSelected)
{
    selected = isSelected;
    repaint();
}

void ModulationSelectorComponent::mouseEnter(const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

// Moving onto the handle also counts as leaving, because the handle is a separate child component.
void ModulationSelectorComponent::mouseExit(const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void ModulationSelectorComponent::mouseDown(const juce::MouseEvent&)
{
    onClick();
}

void ModulationSelectorComponent::paint(juce::Graphics& g)
{
    g.drawImageAt(selected ? onImage : offImage, 0, 0);
    if (source == ModSource::Stereo)
        return;

    g.setColour(textColour());
    g.setFont(Helpers::getRobotoFont().withHeight(0.3f * static_cast<float>(getHeight())));
    g.drawText(name, textBounds, juce::Justification::centred, true);
}

void ModulationSelectorComponent::resized()
{
    CurtainComponent::resized();
    // Fetched again at each size change because paint() draws the pictures unscaled.
    offImage = editor.guiProvider.getImage(offImageName);
    onImage = editor.guiProvider.getImage(onImageName);

    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const int x = juce::roundToInt(triggerArea.x1 * w);
    const int full = juce::roundToInt((triggerArea.y2 - triggerArea.y1) * h);
    // The margin is 5% of the area's height, rounded down, and is taken off at top and bottom.
    // With fractions 0.13, 0.05, 0.87, 0.90 in a 100 by 100 selector, full is 85, m is 4, y is 9,
    // width is 74 and height is 77.
    const int m = static_cast<int>(full * 0.05);
    const int y = m + juce::roundToInt(triggerArea.y1 * h);
    const int width = std::max(juce::roundToInt((triggerArea.x2 - triggerArea.x1) * w), 0);
    // Clamped to zero, so that corners given in reverse order yield an empty area instead of a
    // negative size.
    const int height = std::max(full - 2 * m, 0);

    if (source == ModSource::Stereo)
    {
        trigger.setBounds(x, y, width, height);
        textBounds = trigger.getBounds();
        return;
    }

    // The number sits in the upper half, the handle in the lower half.
    const int r = std::min(height, static_cast<int>(height * 0.5));
    // An odd pixel goes to the number: a height of 77 gives the handle 38 and the text 39, so with
    // y at 9 the text ends and the handle begins at 48.
    textBounds = { x, y, width, height - r };
    trigger.setBounds(x, y + height - r, width, r);
}

void ModulationSelectorComponent::getColorTheme() {}

void ModulationSelectorComponent::getColorTheme(const std::string& suffix)
{
    CurtainComponent::getColorTheme();
    const bool stereo = suffix == "S";
    trigger.idleColour = ColorThemeManager::getColor("Labels", "Text");
    trigger.activeColour = stereo ? ColorThemeManager::getColor("Knobs", "Mod Indicator2")
                                  : ColorThemeManager::getColor("MSEG", "Points" + suffix);
    trigger.menuFeels.getColorTheme();
    trigger.repaint();
    idleTextColour = ColorThemeManager::getColor("Buttons", "Selector Inactive");
    // The stereo selector paints no text, so it needs no active text colour.
    if (!stereo)
        activeTextColour = ColorThemeManager::getColor("MSEG", "Points" + suffix);
    repaint();
}
} // namespace kvn
