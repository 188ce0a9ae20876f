#pragma once

#include "editor/PluginEditor.h"
#include "engine/PluginProcessor.h"
#include "toolkit/ConfigFileManager.h"
#include "toolkit/DisplayLock.h"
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

// Brings a top-level window to the front with the keyboard focus, as a window the user clicks
// into, until active() holds. A window manager ignores a request for a window it has not taken
// over yet, and another program on the display may take the focus meanwhile, so the request is
// repeated; says whether active() came to hold within about ten seconds.
inline bool bringToFront(juce::Component& window, const std::function<bool()>& active)
{
    for (int attempt = 0; attempt < 50 && !active(); ++attempt)
    {
        window.toFront(true);
        if (auto* peer = window.getPeer())
            peer->grabFocus();
        pumpUntil(active, 200);
    }
    return active();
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

inline void closeMenus()
{
    juce::PopupMenu::dismissAllActiveMenus();
    pumpUntil([] { return findMenuWindow() == nullptr; }, 1000);
}

// Opens a menu with open() and picks its row at index with the real pointer and button, as a
// user does: popup menus follow the pointer and buttons the X server reports. A menu closes by
// itself when the focus leaves its process for a moment (another window of the shared display,
// the window manager handing the focus on under load); it is then opened again. Says whether
// the row was picked.
inline bool pickMenuRow(const std::function<juce::Component*()>& open, int index)
{
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        const juce::Component::SafePointer<juce::Component> menu(open());
        // The menu ignores a release in its first quarter second (that of the press that opened it).
        pump(300);
        if (menu == nullptr || menu->getChildComponent(index) == nullptr)
        {
            closeMenus();
            continue;
        }
        movePointerTo(menu->getChildComponent(index)->getScreenBounds().getCentre());
        pump(100);
        if (menu == nullptr)
            continue;
        setRealButton(true);
        pump(100);
        setRealButton(false);
        return true;
    }
    return false;
}

// The editor of a real processor at a given zoom, without the guided tour (settings in the
// temporary home of the caller), not shown yet.
inline std::unique_ptr<QuorvaneEditor> createEditor(QuorvaneAudioProcessor& processor, int zoom)
{
    quietX11Errors();
    auto& settings = QuorvaneConfigFileManager::getInstance();
    settings.loadFromFile();
    settings.gui_size = zoom;
    settings.tour_taken = true;
    return std::unique_ptr<QuorvaneEditor>(dynamic_cast<QuorvaneEditor*>(processor.createEditorIfNeeded()));
}

// A real processor with its editor shown on the desktop as a host shows it, at a given zoom,
// without the guided tour (settings in a temporary home). It holds the display while it lives.
class ShownEditor
{
public:
    // The editor shows in a window of its own, which is see-through (the X server keeps a picture
    // of it and restores that by itself where a window over it went), or inside an opaque window
    // of a host's, as a DAW shows it, which keeps no picture.
    enum class Frame
    {
        own,
        host
    };

    explicit ShownEditor(int zoom, Frame frame = Frame::own)
    {
        processor = std::make_unique<QuorvaneAudioProcessor>();
        editor = createEditor(*processor, zoom);
        juce::Component* window = editor.get();
        if (frame == Frame::host)
        {
            hostWindow = std::make_unique<juce::DocumentWindow>("host", juce::Colours::black, 0, false);
            hostWindow->setUsingNativeTitleBar(true);
            hostWindow->setContentNonOwned(editor.get(), true);
            hostWindow->centreWithSize(hostWindow->getWidth(), hostWindow->getHeight());
            window = hostWindow.get();
        }
        window->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
        window->setVisible(true);
        window->toFront(true);
        pumpUntil([this] { return editor->isShowing() && editor->getPeer() != nullptr; }, 2000);
        focus();
    }

    // Brings the window to the front with the keyboard focus, as a window the user clicks into:
    // popup menus close at once while the process is not the active application.
    bool focus()
    {
        return bringToFront(*editor, [this] {
            return juce::Process::isForegroundProcess() && editor->getPeer() != nullptr && editor->getPeer()->isFocused();
        });
    }

    ~ShownEditor()
    {
        if (hostWindow != nullptr)
            hostWindow->clearContentComponent();
        hostWindow.reset();
        processor->editorBeingDeleted(editor.get());
        editor.reset();
        processor.reset();
    }

    const DisplayLock display;
    TemporaryHome home;
    std::unique_ptr<QuorvaneAudioProcessor> processor;
    std::unique_ptr<QuorvaneEditor> editor;
    std::unique_ptr<juce::DocumentWindow> hostWindow;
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
