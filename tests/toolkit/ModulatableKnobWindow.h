#pragma once

#include "editor/PluginEditor.h"
#include "engine/ModulationData.h"
#include "engine/PluginProcessor.h"
#include "toolkit/ConfigFileManager.h"
#include "toolkit/ModulatableKnob.h"
#include "toolkit/ShownEditor.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <algorithm>
#include <memory>

namespace kvn::test::modknob
{
// Mouse events delivered through the window's peer (JUCE's hit-testing picks the receiver), a
// second apart so that none is taken for a double click.
class PeerMouse
{
public:
    explicit PeerMouse(juce::Component& window) : window(window) {}

    void move(juce::Point<int> at) { send(at, 0); }
    void press(juce::Point<int> at, bool right = false)
    {
        send(at, right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier);
    }
    void dragTo(juce::Point<int> at) { send(at, heldButton); }
    void release(juce::Point<int> at) { send(at, 0); }

    // A press at from, moved to to in four steps with the button held, and released there.
    void drag(juce::Point<int> from, juce::Point<int> to)
    {
        move(from);
        press(from);
        for (int step = 1; step <= 4; ++step)
            dragTo(from + (to - from) * step / 4);
        release(to);
    }

private:
    void send(juce::Point<int> at, int buttons)
    {
        if (buttons != 0)
            heldButton = buttons;
        eventTime += 1000;
        const juce::ModifierKeys mods(buttons);
        juce::ModifierKeys::currentModifiers = mods;
        window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), mods,
                                           juce::MouseInputSource::defaultPressure,
                                           juce::MouseInputSource::defaultOrientation, eventTime);
    }

    juce::Component& window;
    int heldButton = juce::ModifierKeys::leftButtonModifier;
    juce::int64 eventTime = juce::Time::currentTimeMillis();
};

// A big knob of the slot-1 frequency destination on top of a shown window, registered with the
// window as the sections register theirs, and taken out of the registry again when it goes.
class KnobOnWindow
{
public:
    KnobOnWindow(QuorvaneEditor& window, bool registered = true,
                 ModDestination destination = ModDestination::Filter1Freq)
        : editor(window), knob(destination, window, true)
    {
        if (registered)
            editor.registerModKnob(&knob);
        knob.setRange(0.0, 1.0);
        knob.setValue(0.5, juce::dontSendNotification);
        editor.addAndMakeVisible(knob);
        knob.setBounds(400, 120, 13 * editor.guiSize, 14 * editor.guiSize);
        knob.getImages();
    }

    ~KnobOnWindow()
    {
        auto& registry = editor.modKnobRegistrar;
        registry.erase(std::remove(registry.begin(), registry.end(), &knob), registry.end());
        editor.removeChildComponent(&knob);
    }

    juce::Point<int> centre() const { return knob.getBounds().getCentre(); }

    QuorvaneEditor& editor;
    ModulatableKnob knob;
};

// The window brought to the front until its peer holds the keyboard focus: a popup menu of a
// process whose windows have no focus closes at once.
inline void focusForMenus(ShownEditor& shown)
{
    EXPECT_TRUE(shown.focus()) << "the window never got the keyboard focus";
}

// Whether a popup menu shows after a gesture through the window. A menu that closes before it is
// seen (the focus left the process for a moment) is asked for again, up to five times when one is
// expected; when none is expected, a third of a second shows that none comes.
inline bool menuComesAfter(ShownEditor& shown, const std::function<void()>& gesture, bool expected)
{
    for (int attempt = 0; attempt < (expected ? 5 : 1); ++attempt)
    {
        closeMenus();
        focusForMenus(shown);
        gesture();
        if (pumpUntil([] { return findMenuWindow() != nullptr; }, expected ? 2000 : 300))
            return true;
    }
    return false;
}

// The routing list as the host would store it now, read back from the host state.
inline nlohmann::json routingsInHostState(QuorvaneAudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation(state);
    const auto* bytes = static_cast<const std::uint8_t*>(state.getData());
    return nlohmann::json::from_bson(bytes, bytes + state.getSize()).at("modulation");
}

// The settings file's was_modulated entry as written on disk ("" when there is none).
inline juce::String wasModulatedOnDisk()
{
    const auto xml = juce::parseXML(QuorvaneConfigFileManager::getSettingsFile());
    if (xml == nullptr)
        return {};
    const auto* entry = xml->getChildByName("was_modulated");
    return entry != nullptr ? entry->getStringAttribute("data") : juce::String();
}

inline void resetWasModulated()
{
    auto& settings = QuorvaneConfigFileManager::getInstance();
    settings.was_modulated = false;
    settings.saveDataToFile();
}
} // namespace kvn::test::modknob
