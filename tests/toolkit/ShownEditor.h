#pragma once

#include "editor/PluginEditor.h"
#include "engine/PluginProcessor.h"
#include "toolkit/ConfigFileManager.h"
#include "toolkit/QuietX11Errors.h"
#include "toolkit/TemporaryHome.h"
#include "toolkit/XScreen.h"
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <thread>

namespace juce
{
// JUCE's own dispatch step of the Linux message loop (posted calls, timers, X events): lets a
// test run the loop without a modal loop.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace kvn::test
{
// Runs the message loop until done() holds or timeoutMs have passed; says whether done() held.
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (!done())
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return false;
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline void pump(int milliseconds)
{
    pumpUntil([] { return false; }, milliseconds);
}

// A mouse event delivered to a window the way the windowing system delivers it: through the
// peer, so JUCE's hit-testing decides which component receives it.
inline void sendMouse(juce::Component& window, juce::Point<int> position, bool buttonDown)
{
    const juce::ModifierKeys mods(buttonDown ? juce::ModifierKeys::leftButtonModifier : 0);
    juce::ModifierKeys::currentModifiers = mods;
    if (auto* peer = window.getPeer())
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), mods,
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               juce::Time::currentTimeMillis());
}

inline void moveMouse(juce::Component& window, juce::Point<int> position)
{
    sendMouse(window, position, false);
}

inline void click(juce::Component& window, juce::Point<int> position)
{
    sendMouse(window, position, false);
    sendMouse(window, position, true);
    sendMouse(window, position, false);
}

// The popup menu window on the desktop, if one is open.
inline juce::Component* findMenuWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent(i); c != nullptr && c->getName() == "menu" && c->isShowing())
            return c;
    return nullptr;
}

// The alert window on the desktop, if one shows.
inline juce::AlertWindow* findAlertWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i)); alert != nullptr && alert->isShowing())
            return alert;
    return nullptr;
}

// Presses a button of an alert through the alert window's own peer.
inline void pressAlertButton(juce::AlertWindow& alert, const juce::String& buttonText)
{
    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::Button*>(child); button != nullptr && button->getButtonText() == buttonText)
        {
            click(alert, button->getBounds().getCentre());
            return;
        }
    ADD_FAILURE() << "no button " << buttonText;
}

// Held by every shown window of a test: test processes that share the display take turns, so
// no other window covers what a test reads of the screen, takes the focus a popup menu needs
// or takes a real click meant for this window.
class DisplayLock
{
public:
    DisplayLock() : lock("quorvane_display_" + juce::SystemStats::getEnvironmentVariable("DISPLAY", "none"))
    {
        lock.enter();
    }
    ~DisplayLock() { lock.exit(); }

private:
    juce::InterProcessLock lock;
};

// A real processor with its editor shown on the desktop as a host shows it, at a given zoom,
// without the guided tour (settings in a temporary home). It holds the display while it lives.
class ShownEditor
{
public:
    explicit ShownEditor(int zoom)
    {
        quietX11Errors();
        auto& settings = QuorvaneConfigFileManager::getInstance();
        settings.loadFromFile();
        settings.gui_size = zoom;
        settings.tour_taken = true;

        processor = std::make_unique<QuorvaneAudioProcessor>();
        editor.reset(dynamic_cast<QuorvaneEditor*>(processor->createEditorIfNeeded()));
        editor->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
        editor->setVisible(true);
        editor->toFront(true);
        pumpUntil([this] { return editor->isShowing() && editor->getPeer() != nullptr; }, 2000);
        focus();
    }

    // Brings the window to the front with the keyboard focus, as a window the user clicks into:
    // popup menus close at once while the process is not the active application.
    void focus()
    {
        editor->toFront(true);
        editor->getPeer()->grabFocus();
        pumpUntil([] { return juce::Process::isForegroundProcess(); }, 2000);
    }

    ~ShownEditor()
    {
        processor->editorBeingDeleted(editor.get());
        editor.reset();
        processor.reset();
    }

    const DisplayLock display;
    TemporaryHome home;
    std::unique_ptr<QuorvaneAudioProcessor> processor;
    std::unique_ptr<QuorvaneEditor> editor;
};

// A suite on one window at zoom 12 (built once per suite) whose settings then say 8, so that a
// control reading the settings instead of its own window's zoom shows it. Each test leaves the
// window at zoom 12.
class ZoomTwelveWindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        shown = new ShownEditor(12);
        QuorvaneConfigFileManager::getInstance().gui_size = 8;
    }

    static void TearDownTestSuite()
    {
        delete shown;
        shown = nullptr;
    }

    void TearDown() override { editor().guiSize = 12; }

    static QuorvaneEditor& editor() { return *shown->editor; }
    static juce::AudioProcessorValueTreeState& apvts() { return shown->processor->apvts; }

    inline static ShownEditor* shown = nullptr;
};
} // namespace kvn::test
