#include "EditorScreenshot.h"

#include "HostError.h"
#include "LiveAudio.h"
#include "XDisplay.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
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
    HostWindow (const juce::String& title, juce::AudioProcessorEditor& editor, juce::Point<int> centre)
        : juce::DocumentWindow (title, juce::Colours::black, juce::DocumentWindow::closeButton, false)
    {
        setUsingNativeTitleBar (true);
        setContentNonOwned (&editor, true);
        setResizable (editor.isResizable(), false);
        setCentrePosition (centre);
        addToDesktop();
        setVisible (true);
        toFront (true);
    }

    ~HostWindow() override { clearContentComponent(); }

    void closeButtonPressed() override {}
};

/** One instance as a DAW holds it: audio blocks running, and its editor in a window while open. */
class HostedInstance
{
public:
    /** Its window, whenever open, is centred on a point of the screen. */
    HostedInstance (std::unique_ptr<juce::AudioPluginInstance>& owned, const EditorScreenshot::Settings& settings,
                    juce::Point<int> windowCentre)
        : instance (owned), centre (windowCentre)
    {
        audio.emplace (*instance, settings.sampleRate, settings.blockSize, settings.bpm, settings.playing);
    }

    ~HostedInstance() { closeEditor(); }

    /** Builds the editor and shows it in its window; says how long building the editor took, in
        milliseconds. */
    double openEditor()
    {
        const auto opening = juce::Time::getMillisecondCounterHiRes();
        editor.reset (instance->createEditorIfNeeded());
        const auto openMs = juce::Time::getMillisecondCounterHiRes() - opening;

        if (editor == nullptr)
            throw HostError ("the plug-in made no editor");

        window = std::make_unique<HostWindow> (instance->getName(), *editor, centre);
        return openMs;
    }

    /** The window goes, then the editor; the plug-in runs on without them. */
    void closeEditor()
    {
        window.reset();
        editor.reset();
    }

    /** What a DAW does when the user deletes the instance: its window goes, then the instance stops
        and is deleted. */
    void remove()
    {
        closeEditor();
        audio.reset();
        instance.reset();
    }

    /** Whether the window shows, mapped by the window manager at the editor's size. */
    bool isShown (const XDisplay& display) const
    {
        if (window == nullptr || ! window->isShowing())
            return false;

        const auto area = display.windowArea (window->getWindowHandle());
        return area.getWidth() == editor->getWidth() && area.getHeight() == editor->getHeight();
    }

    bool exists() const { return instance != nullptr; }
    juce::AudioPluginInstance& plugin() const { return *instance; }
    HostWindow* getWindow() const { return window.get(); }
    juce::AudioProcessorEditor* getEditor() const { return editor.get(); }

private:
    std::unique_ptr<juce::AudioPluginInstance>& instance;
    juce::Point<int> centre;
    std::optional<LiveAudio> audio;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<HostWindow> window;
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

/** The open instances and what a sequence of actions does to them: input sent as the X server
    would send a user's, to the current window. */
class WindowSession
{
public:
    WindowSession (const XDisplay& d, std::vector<std::unique_ptr<HostedInstance>>& hosted)
        : display (d), instances (hosted)
    {
    }

    void perform (const WindowAction& action, std::vector<EditorScreenshot::Shot>& shots)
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
            case Kind::type:
                if (! display.typeText (action.text))
                    throw HostError (("this display's keyboard cannot type '" + action.text + "'").toStdString(),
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
            case Kind::window:
                current = (size_t) action.instance - 1;
                windowOf (current, "window");
                return;
            case Kind::shot:
                shots.push_back ({ action.picture, stillPicture (display, currentArea()) });
                return;
            case Kind::closeEditor:
                windowOf ((size_t) action.instance - 1, "close-editor");
                instances[(size_t) action.instance - 1]->closeEditor();
                break;
            case Kind::reopenEditor:
                if (! instances[(size_t) action.instance - 1]->exists())
                    throw HostError ("reopen-editor: instance " + std::to_string (action.instance) + " was deleted before",
                                     HostError::badUsage);

                reopen (*instances[(size_t) action.instance - 1], action.times);
                break;
            case Kind::deleteInstance:
                if (! instances[(size_t) action.instance - 1]->exists())
                    throw HostError ("delete-instance: instance " + std::to_string (action.instance) + " was deleted before",
                                     HostError::badUsage);

                instances[(size_t) action.instance - 1]->remove();
                break;
            case Kind::stop:
                // Every thread stops with the message thread, so what the host holds stands still
                // while another program (a test asking the X server) looks at it.
                std::raise (SIGSTOP);
                return;
        }

        // The windows take the input in before the next action.
        runLoopFor (150);
    }

    /** Where the current window's inside lies on the screen. */
    juce::Rectangle<int> currentArea() const
    {
        return display.windowArea (windowOf (current, "the picture")->getWindowHandle());
    }

private:
    /** What a user does who opens and closes a plug-in's window quickly, again and again, while
        the other windows draw on. The time each window stays open runs through 0 to 99 ms, so
        that some close before their first frame and some after. */
    void reopen (HostedInstance& hosted, int times) const
    {
        for (int reopening = 0; reopening < times; ++reopening)
        {
            hosted.closeEditor();
            hosted.openEditor();
            runLoopFor ((reopening * 37) % 100);
        }

        if (! runLoopUntil ([&] { return hosted.isShown (display); }, 5000.0))
            throw HostError ("reopen-editor: the last window did not show");
    }

    HostWindow* windowOf (size_t index, const char* what) const
    {
        auto* window = instances[index]->getWindow();

        if (window == nullptr)
            throw HostError (std::string (what) + ": the window of instance " + std::to_string (index + 1)
                                 + " is not open (choose another one with window:N)",
                             HostError::badUsage);

        return window;
    }

    void moveTo (WindowAction::Point p) const
    {
        display.movePointer (currentArea().getPosition() + juce::Point<int> (p.x, p.y));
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
    std::vector<std::unique_ptr<HostedInstance>>& instances;
    size_t current = 0;
};

/** The values of every parameter of the instances that exist, instance by instance. */
std::vector<std::vector<float>> parameterValues (const std::vector<std::unique_ptr<HostedInstance>>& instances)
{
    std::vector<std::vector<float>> values;

    for (const auto& hosted : instances)
    {
        values.emplace_back();

        if (hosted->exists())
            for (auto* parameter : hosted->plugin().getParameters())
                values.back().push_back (parameter->getValue());
    }

    return values;
}
} // namespace

EditorScreenshot::Result EditorScreenshot::take (std::vector<std::unique_ptr<juce::AudioPluginInstance>>& plugins,
                                                 const Settings& settings)
{
    const XDisplay display;

    for (const auto& plugin : plugins)
        if (! plugin->hasEditor())
            throw HostError ("the plug-in has no editor");

    // Test programs that show windows on this display take turns through this lock, so no other
    // window covers these or takes their input.
    juce::InterProcessLock displayLock ("quorvane_display_" + juce::SystemStats::getEnvironmentVariable ("DISPLAY", "none"));
    displayLock.enter();

    Result result;
    std::vector<std::unique_ptr<HostedInstance>> instances;

    // The windows stand side by side, each centred in its share of the screen's width.
    const auto screen = display.screenArea();
    const auto share = screen.getWidth() / (int) plugins.size();

    for (auto& plugin : plugins)
        instances.push_back (std::make_unique<HostedInstance> (
            plugin, settings, juce::Point<int> (share * (int) instances.size() + share / 2, screen.getCentreY())));

    {
        for (size_t i = 0; i < instances.size(); ++i)
        {
            const auto openMs = instances[i]->openEditor();

            if (i == 0)
                result.editorOpenMs = openMs;
        }

        result.resizable = instances.front()->getEditor()->isResizable();

        // Shown once the window manager has mapped them at their editors' sizes.
        const bool shown = runLoopUntil ([&] {
            return std::all_of (instances.begin(), instances.end(), [&] (const auto& hosted) { return hosted->isShown (display); });
        }, 5000.0);

        const auto* firstEditor = instances.front()->getEditor();

        if (! shown)
            throw HostError ("the editor's window did not show at " + std::to_string (firstEditor->getWidth()) + "x"
                             + std::to_string (firstEditor->getHeight()));

        std::vector<juce::Rectangle<int>> areas;

        for (const auto& hosted : instances)
        {
            const auto area = display.windowArea (hosted->getWindow()->getWindowHandle());

            if (! screen.contains (area) || std::any_of (areas.begin(), areas.end(), [&] (auto other) { return other.intersects (area); }))
                throw HostError (instances.size() == 1 ? "the editor's window does not fit on the screen"
                                                       : "the editors' windows do not fit side by side on the screen");

            areas.push_back (area);
        }

        runLoopFor (1000.0 * settings.settleSeconds);
        const auto valuesBefore = parameterValues (instances);
        WindowSession session (display, instances);

        for (const auto& action : settings.actions)
            session.perform (action, result.shots);

        const auto valuesAfter = parameterValues (instances);

        for (size_t i = 0; i < instances.size(); ++i)
            for (size_t p = 0; p < valuesAfter[i].size(); ++p)
                if (valuesAfter[i][p] != valuesBefore[i][p])
                    result.changes.push_back ({ (int) i + 1, instances[i]->plugin().getParameters()[(int) p],
                                                valuesBefore[i][p], valuesAfter[i][p] });

        const auto area = settings.wholeScreen ? screen : session.currentArea();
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

    // The windows close as a DAW closes them: the editors go, then the plug-ins run on without them
    // for a moment before they stop.
    for (auto& hosted : instances)
        hosted->closeEditor();

    runLoopFor (100);
    instances.clear();

    if (! result.picture.isValid())
        throw HostError ("the screen could not be read");

    return result;
}

} // namespace kvn
