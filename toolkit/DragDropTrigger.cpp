/*
 * Draws a ring that shows how many destinations a modulation source drives, and handles the clicks
 * on it. A right click asks the modulation data for the current destinations, builds a menu from
 * them and passes the choice, with that same list, to the handler that deletes routings. Nothing
 * about the routings is stored here: paint() and mouseDown() ask for them anew, so a change shows
 * at the next repaint. Without modulation data the ring is not drawn and the menu does not open,
 * but other clicks still report the source.
 */
#include "toolkit/DragDropTrigger.h"

#include "editor/PluginEditor.h"
#include "engine/ModulationData.h"
#include "toolkit/Helpers.h"
#include "toolkit/ModulatableKnob.h"

namespace kvn
{
DragDropTrigger::DragDropTrigger(QuorvaneEditor& owner) : editor(owner)
{
    menuFeels.setZoomSource(&editor.guiSize);
}

DragDropTrigger::~DragDropTrigger() = default;

// An item's id is clearItemBase plus its index, so the result has meaning only together with the
// same list in the same order. The item that clears everything appears from two destinations on,
// as with one it would repeat the single entry.
juce::PopupMenu DragDropTrigger::buildModulationMenu(const std::vector<ModDestination>& destinations) const
{
    juce::PopupMenu menu;
    const int count = static_cast<int>(destinations.size());
    for (int i = 0; i < count; ++i)
        menu.addItem(ModulatableKnob::clearItemBase + i,
                     "Clear modulation " + getModDestinationName(destinations[(size_t) i]));
    if (count >= 2)
    {
        menu.addSeparator();
        menu.addItem(ModulatableKnob::clearAllItem, "Clear all modulations");
    }
    return menu;
}

// The range is tested first, so clearAllItem must lie outside the ids in use: with three
// destinations those are clearItemBase to clearItemBase + 2. Any other result, such as the 0 JUCE
// gives for a dismissed menu, changes nothing.
void DragDropTrigger::handleModulationMenuResult(int result, const std::vector<ModDestination>& destinations)
{
    if (modulationData == nullptr)
        return;

    const int count = static_cast<int>(destinations.size());
    if (result >= ModulatableKnob::clearItemBase && result < ModulatableKnob::clearItemBase + count)
        modulationData->deleteModulation(source, destinations[(size_t) (result - ModulatableKnob::clearItemBase)]);
    else if (result == ModulatableKnob::clearAllItem)
        for (const auto destination : destinations)
            modulationData->deleteModulation(source, destination);
    else
        return;

    // All registered knobs check their own state again, since the deleted destinations are not
    // mapped to knobs here. Empty places in the registrar are skipped.
    for (auto* knob : editor.modKnobRegistrar)
        if (knob != nullptr)
            knob->checkIsBeingModulated();
    // The pointer may have left while the menu was open, so the ring goes back to showing the
    // count.
    hovered = false;
    repaint();
}

// The menu answers after this call has returned. The callback therefore keeps its own copy of the
// destinations, and a safe pointer that is null if the trigger was deleted in the meantime.
void DragDropTrigger::showModulationMenu(const std::vector<ModDestination>& destinations, juce::Point<int> screen)
{
    auto menu = buildModulationMenu(destinations);
    menu.setLookAndFeel(&menuFeels);
    juce::Component::SafePointer<DragDropTrigger> safe(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this).withTargetScreenArea(
                           { screen.x, screen.y, 1, 1 }),
                       [safe, destinations](int result)
                       {
                           if (auto* trigger = safe.getComponent())
                               trigger->handleModulationMenuResult(result, destinations);
                       });
}

void DragDropTrigger::mouseEnter(const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void DragDropTrigger::mouseExit(const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void DragDropTrigger::mouseDown(const juce::MouseEvent& e)
{
    if (!e.mods.isRightButtonDown())
    {
        onClick(source);
        return;
    }

    if (modulationData == nullptr)
        return;
    const auto destinations = modulationData->getModulationDestinationsForSource(source);
    if (!destinations.empty())
        showModulationMenu(destinations, e.getScreenPosition());
}

void DragDropTrigger::paint(juce::Graphics& g)
{
    if (modulationData == nullptr)
        return;

    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const auto routings = modulationData->getModulationDestinationsForSource(source).size();
    // Radians on either side of the top, which leaves the ring open by about 86 degrees at the
    // bottom.
    constexpr float halfOpening = 2.3876104f;

    g.setColour(hovered || routings > 0 ? activeColour : idleColour);
    juce::Path ring;
    ring.addCentredArc(w / 2.0f, h / 2.0f, 0.3f * h, 0.3f * h, 0.0f, -halfOpening, halfOpening, true);
    g.strokePath(ring, juce::PathStrokeType(0.1f * h, juce::PathStrokeType::beveled, juce::PathStrokeType::rounded));

    // Hovering wins over the count, and an idle source without routings shows an empty ring.
    const juce::String text = hovered ? juce::String("+") : routings > 0 ? juce::String((int) routings) : juce::String();
    if (text.isNotEmpty())
    {
        g.setFont(Helpers::getRobotoFont().withHeight(0.4f * h));
        g.drawText(text, getLocalBounds(), juce::Justification::centred, false);
    }
}

void DragDropTrigger::getColorTheme() {}
} // namespace kvn
