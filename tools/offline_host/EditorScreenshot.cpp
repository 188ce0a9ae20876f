#include "EditorScreenshot.h"

#include "HostError.h"
#include "LiveAudio.h"
#include "XDisplay.h"

#include <sys/resource.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

namespace juce
{
// One step of JUCE's Linux message loop (posted calls, timers, X events, the plug-in's run-loop
// handlers), so the host runs the loop in plain sequential code without a modal loop.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace kvn
{
namespace
{
/** Runs the message loop until done() holds or the time is up; says whether done() held. */
bool runLoopUntil (const std::function<bool()>& done, double milliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    while (! done())
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    return true;
}

void runLoopFor (double milliseconds)
{
    runLoopUntil ([] { return false; }, milliseconds);
}

/** Runs the message loop as a DAW's does, asleep until the next event, for a while. */
void idleLoopFor (double milliseconds)
{
    // Wakes the loop now and then, so the time is up on time even in a window where nothing happens.
    struct Alarm : juce::Timer
    {
        void timerCallback() override {}
    } alarm;
    alarm.startTimer (100);
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    while (juce::Time::getMillisecondCounterHiRes() < deadline)
        juce::dispatchNextMessageOnSystemQueue (false);
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return false;

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);

    for (int row = 0; row < a.getHeight(); ++row)
        if (std::memcmp (da.getLinePointer (row), db.getLinePointer (row), (size_t) (a.getWidth() * da.pixelStride)) != 0)
            return false;

    return true;
}

double cpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec * 1.0e-6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

/** The top-level window a DAW puts a plug-in's editor in: the system's own title bar, sized by
    the editor, resizable only when the editor is. */
class HostWindow : public juce::DocumentWindow
{
public:
    HostWindow (const juce::String& title, juce::AudioProcessorEditor& editor)
        : juce::DocumentWindow (title, juce::Colours::black, juce::DocumentWindow::closeButton, false)
    {
        setUsingNativeTitleBar (true);
        setContentNonOwned (&editor, true);
        setResizable (editor.isResizable(), false);
        centreWithSize (getWidth(), getHeight());
        addToDesktop();
        setVisible (true);
        toFront (true);
    }

    ~HostWindow() override { clearContentComponent(); }

    void closeButtonPressed() override {}
};

/** What a sequence of input does in the window, sent as the X server would send a user's. */
class WindowInput
{
public:
    WindowInput (const XDisplay& d, juce::Point<int> windowOrigin) : display (d), origin (windowOrigin) {}

    void perform (const WindowAction& action) const
    {
        using Kind = WindowAction::Kind;

        switch (action.kind)
        {
            case Kind::wait:       runLoopFor (action.milliseconds); return;
            case Kind::move:       moveTo (action.from); break;
            case Kind::click:      press (action.from, 1); release (1); break;
            case Kind::rightClick: press (action.from, 3); release (3); break;
            case Kind::key:
                if (! display.typeKey (action.keyName))
                    throw HostError (("there is no key named '" + action.keyName + "' on this display").toStdString(),
                                     HostError::badUsage);
                break;
            case Kind::drag:
            {
                constexpr int steps = 10;
                press (action.from, 1);

                for (int step = 1; step <= steps; ++step)
                    moveTo ({ action.from.x + (action.to.x - action.from.x) * step / steps,
                              action.from.y + (action.to.y - action.from.y) * step / steps });

                release (1);
                break;
            }
        }

        // The window takes the input in before the next action.
        runLoopFor (150);
    }

private:
    void moveTo (WindowAction::Point p) const
    {
        display.movePointer (origin + juce::Point<int> (p.x, p.y));
        runLoopFor (20);
    }

    void press (WindowAction::Point p, int button) const
    {
        moveTo (p);
        display.setButton (button, true);
        runLoopFor (40);
    }

    void release (int button) const
    {
        display.setButton (button, false);
        runLoopFor (40);
    }

    const XDisplay& display;
    const juce::Point<int> origin;
};

/** The window's picture once its content stands still: two captures 150 ms apart agree. */
juce::Image stillPicture (const XDisplay& display, juce::Rectangle<int> area)
{
    auto previous = display.capture (area);
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 5000.0;

    for (;;)
    {
        runLoopFor (150);
        auto next = display.capture (area);

        if (samePixels (previous, next) || juce::Time::getMillisecondCounterHiRes() > deadline)
            return next;

        previous = std::move (next);
    }
}
} // namespace

EditorScreenshot::Result EditorScreenshot::take (juce::AudioPluginInstance& plugin, const Settings& settings)
{
    const XDisplay display;

    if (! plugin.hasEditor())
        throw HostError ("the plug-in has no editor");

    // Test programs that show windows on this display take turns through this lock, so no other
    // window covers this one or takes its input.
    juce::InterProcessLock displayLock ("quorvane_display_" + juce::SystemStats::getEnvironmentVariable ("DISPLAY", "none"));
    displayLock.enter();

    const LiveAudio audio (plugin, settings.sampleRate, settings.blockSize, settings.bpm, settings.playing);
    Result result;

    const auto opening = juce::Time::getMillisecondCounterHiRes();
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    result.editorOpenMs = juce::Time::getMillisecondCounterHiRes() - opening;

    if (editor == nullptr)
        throw HostError ("the plug-in made no editor");

    result.resizable = editor->isResizable();
    juce::Rectangle<int> area;
    {
        HostWindow window (plugin.getName(), *editor);

        // Shown once the window manager has mapped it at the editor's size.
        const bool shown = runLoopUntil ([&] {
            area = display.windowArea (window.getWindowHandle());
            return window.isShowing() && area.getWidth() == editor->getWidth() && area.getHeight() == editor->getHeight();
        }, 5000.0);

        if (! shown)
            throw HostError ("the editor's window did not show at " + std::to_string (editor->getWidth()) + "x"
                             + std::to_string (editor->getHeight()));

        if (! display.screenArea().contains (area))
            throw HostError ("the editor's window does not fit on the screen");

        runLoopFor (1000.0 * settings.settleSeconds);
        const WindowInput input (display, area.getPosition());

        for (const auto& action : settings.actions)
            input.perform (action);

        area = settings.wholeScreen ? display.screenArea() : display.windowArea (window.getWindowHandle());
        result.picture = stillPicture (display, area);

        if (settings.holdSeconds)
        {
            const auto wallStart = juce::Time::getMillisecondCounterHiRes();
            const auto cpuStart = cpuSeconds();
            idleLoopFor (1000.0 * *settings.holdSeconds);
            const auto wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
            result.cpuPercent = 100.0 * (cpuSeconds() - cpuStart) / wall;
        }
    }

    // The window closes as a DAW closes it: the editor goes, then the plug-in runs on without it.
    editor.reset();
    runLoopFor (100);

    if (! result.picture.isValid())
        throw HostError ("the screen could not be read");

    return result;
}

} // namespace kvn
