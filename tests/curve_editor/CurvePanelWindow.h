#pragma once

#include "engine/PresetDocumentFixture.h"
#include "engine/SafeNumbers.h"
#include "toolkit/ModulatableKnob.h"
#include "toolkit/ShownEditor.h"
#include <gtest/gtest.h>

// The curve panels and the modulation section on a shown editor of a real processor: clicks go
// through the window's peer, so JUCE's hit-testing decides what receives them.
namespace kvn::test::panels
{
inline juce::Point<int> centreOf(QuorvaneEditor& editor, juce::Component& c)
{
    return editor.getLocalArea(&c, c.getLocalBounds()).getCentre();
}

// A point of c given as fractions of its width and height, in the window's coordinates.
inline juce::Point<int> pointOf(QuorvaneEditor& editor, juce::Component& c, float fx, float fy)
{
    const auto area = editor.getLocalArea(&c, c.getLocalBounds()).toFloat();
    return { juce::roundToInt(area.getX() + fx * area.getWidth()), juce::roundToInt(area.getY() + fy * area.getHeight()) };
}

// A press and release on c a second after the last one, so clicks never pair into double-clicks.
inline void clickOn(QuorvaneEditor& editor, juce::Component& c, float fx = 0.5f, float fy = 0.5f)
{
    pump(30);
    click(editor, pointOf(editor, c, fx, fy));
    pump(30);
}

// A press on the centre of c, a drag straight up by `pixels` in steps of `step` and the release
// there, all through the window.
inline void dragUp(QuorvaneEditor& editor, juce::Component& c, int pixels, int step = 10)
{
    const auto from = centreOf(editor, c);
    sendMouse(editor, from, false);
    sendMouse(editor, from, true);
    for (int dy = step; dy <= pixels; dy += step)
        sendMouse(editor, from - juce::Point<int>(0, dy), true);
    sendMouse(editor, from - juce::Point<int>(0, pixels), false);
}

// The right or left chevron of a stepping box.
inline void stepBox(QuorvaneEditor& editor, juce::Component& box, bool forward)
{
    const float chevron = 0.5f * (float) box.getHeight() / (float) box.getWidth();
    clickOn(editor, box, forward ? 1.0f - chevron : chevron);
}

inline int miscInt(QuorvaneAudioProcessor& processor, const juce::String& key)
{
    return truncatedInt(processor.miscTree.getProperty(juce::Identifier(key)));
}

// What the main menu's zoom command does: the new size for the window and its settings, then the
// layout pass and the refresh from the state.
inline void zoomTo(QuorvaneEditor& editor, int zoom)
{
    QuorvaneConfigFileManager::getInstance().gui_size = zoom;
    editor.guiSize = zoom;
    editor.setSize(144 * zoom, 96 * zoom);
    editor.refreshFromState();
    pump(30);
}

inline ModulatableKnob* knobFor(QuorvaneEditor& editor, ModDestination destination)
{
    for (auto* knob : editor.modKnobRegistrar)
        if (knob != nullptr && knob->destination == destination)
            return knob;
    return nullptr;
}

// Re-reads every knob's routings, as the editor does after a state load.
inline void recheckKnobs(QuorvaneEditor& editor)
{
    for (auto* knob : editor.modKnobRegistrar)
        knob->checkIsBeingModulated();
}
} // namespace kvn::test::panels

namespace kvn::test::panels
{
// One shown window at zoom 8 per suite; every test starts from a fresh processor's state.
class PanelWindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        shown = new ShownEditor(8);
        freshState = new std::vector<std::uint8_t>(hostState(*shown->processor));
    }

    static void TearDownTestSuite()
    {
        delete shown;
        delete freshState;
        shown = nullptr;
        freshState = nullptr;
    }

    void SetUp() override
    {
        // A menu another suite left open would take this window's clicks, as open menus do.
        juce::PopupMenu::dismissAllActiveMenus();
        pumpUntil([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }, 2000);
        editor().liftCurtain();
        zoomTo(editor(), 8);
        setHostState(processor(), *freshState);
        pump(50);
        shown->focus();
    }

    static QuorvaneEditor& editor() { return *shown->editor; }

public:
    static QuorvaneEditor& shownEditor() { return *shown->editor; }

protected:
    static QuorvaneAudioProcessor& processor() { return *shown->processor; }
    static MSEGComponent& panel(int curve) { return editor().modulationSection.curvePanels[curve - 1]; }

    inline static ShownEditor* shown = nullptr;
    inline static std::vector<std::uint8_t>* freshState = nullptr;
};
} // namespace kvn::test::panels
