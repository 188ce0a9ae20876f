#include "EditorWindowFixture.h"
#include <atomic>
#include <cmath>
#include <iostream>
#include <functional>
#include <thread>

using namespace kvn;
using namespace kvn::test;
using namespace kvn::test::window;

namespace
{
// The frames the window renders while the message loop runs for a second.
int framesInASecond(QuorvaneEditor& editor)
{
    const int before = framesOf(editor);
    pump(1000);
    return framesOf(editor) - before;
}

// Waits until the window has rendered more than `since` frames and then stopped rendering: a
// loaded machine may take a while for the frame a change asks for.
void settle(QuorvaneEditor& editor, int since = 0)
{
    pumpUntil([&] {
        const int frames = framesOf(editor);
        pump(150);
        return frames > since && framesOf(editor) == frames;
    }, 5000);
}

// A component of the window repainted as often as the message loop lets it.
class RepaintStorm : private juce::Timer
{
public:
    explicit RepaintStorm(juce::Component& c) : component(c) { startTimer(1); }
    ~RepaintStorm() override { stopTimer(); }

private:
    void timerCallback() override { component.repaint(); }
    juce::Component& component;
};

// Play positions moving as the audio thread moves them while a curve runs.
class MovingPlayPosition
{
public:
    explicit MovingPlayPosition(MSEG& generator) : mseg(generator)
    {
        mseg.isRunning = true;
        thread = std::thread([this] {
            for (float phase = 0.0f; !stop.load(); phase = std::fmod(phase + 0.002f, 1.0f))
            {
                mseg.currentPhase[0] = phase;
                mseg.currentPhase[1] = std::fmod(phase + 0.25f, 1.0f);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }

    ~MovingPlayPosition()
    {
        stop = true;
        thread.join();
        mseg.isRunning = false;
    }

private:
    MSEG& mseg;
    std::atomic<bool> stop { false };
    std::thread thread;
};

TEST(FramePacing, RendersOnlyWhenSomethingChangesAndNeverOverSixtyFramesASecond)
{
    ShownEditor shown(8);
    auto& editor = *shown.editor;
    settle(editor);
    EXPECT_LE(framesInASecond(editor), 1) << "a window where nothing changes renders nothing";

    {
        const MovingPlayPosition playing(shown.processor->msegs[0]);
        const int frames = framesInASecond(editor);
        EXPECT_GE(frames, 24) << "moving play positions are shown at 30 frames a second (fewer only on a loaded machine)";
        EXPECT_LE(frames, 61);
    }
    settle(editor);

    {
        const RepaintStorm storm(editor.globalComponent);
        const int frames = framesInASecond(editor);
        EXPECT_GE(frames, 20) << "each repaint is shown";
        EXPECT_LE(frames, 61) << "repaints are gathered into at most 60 frames a second";
    }
    settle(editor);
    EXPECT_LE(framesInASecond(editor), 1);
}

// Animation nobody drives (arcs, play positions) is shown at some 33 frames a second; a drag, with
// a mouse button held, at up to 60.
TEST(FramePacing, UnattendedChangesAreShownAtThirtyThreeFramesASecondADragAtSixty)
{
    ShownEditor shown(8);
    auto& editor = *shown.editor;
    settle(editor);
    const RepaintStorm storm(editor.globalComponent);

    const int unattended = framesInASecond(editor);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    const int dragging = framesInASecond(editor);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    std::cout << "[ figure   ] frames a second: " << unattended << " unattended, " << dragging << " with a button held\n";

    EXPECT_GE(unattended, 24) << "fewer only on a loaded machine";
    EXPECT_LE(unattended, 37);
    EXPECT_GT(dragging, unattended + 5) << "a drag is not held to the unattended rate";
    EXPECT_LE(dragging, 61);
}

// What a change leaves on the screen once the paced window has shown it is what a window that
// repaints continuously shows.
TEST(FramePacing, ScreenShowsWhatContinuousRepaintingWouldShow)
{
    ShownEditor shown(8);
    auto& editor = *shown.editor;
    auto& processor = *shown.processor;
    struct Change
    {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        { "power off, from a host thread", [&] {
             std::thread host([&] { processor.apvts.getParameter("enabled")->setValueNotifyingHost(0.0f); });
             host.join();
         } },
        { "power on again", [&] { processor.apvts.getParameter("enabled")->setValueNotifyingHost(1.0f); } },
        { "two knobs apart turned at once, repainted as one area", [&] {
             processor.apvts.getParameter("fil1_freq")->setValueNotifyingHost(0.8f);
             processor.apvts.getParameter("fil1_vol")->setValueNotifyingHost(0.9f);
         } },
        { "learn mode", [&] { editor.startLearnModulation(ModSource::MSEG1); } },
        { "learn ended", [&] { editor.liftCurtain(); } },
        { "a curve redrawn on the audio thread", [&] {
             std::thread audio([&] {
                 auto& curve = processor.msegData[0];
                 {
                     const juce::SpinLock::ScopedLockType lock(curve.lock);
                     curve.points = { { 0.0f, 0.1f }, { 0.5f, 0.9f }, { 1.0f, 0.1f } };
                     curve.curvatures = { { 0.5f }, { 0.5f } };
                 }
                 processor.msegs[0].curveChanged = true;
             });
             audio.join();
         } },
        { "a play position standing", [&] {
             processor.msegs[0].currentPhase[0] = 0.3f;
             processor.msegs[0].currentPhase[1] = 0.6f;
             processor.msegs[0].isRunning = true;
         } },
        { "the curve stopped", [&] { processor.msegs[0].isRunning = false; } },
        { "a routing reaches the cutoff knob", [&] {
             processor.modulationData.createModulation(ModSource::MSEG1, ModDestination::Filter1Freq, 0.5f);
             editor.processingSection.filter1.freqKnob.checkIsBeingModulated();
         } },
        { "its arcs moved by the audio thread", [&] {
             std::thread audio([&] {
                 processor.ladderFilters[0].displayFreq[0] = 3000.0f;
                 processor.ladderFilters[0].displayFreq[1] = 9000.0f;
             });
             audio.join();
         } },
    };

    settle(editor);
    auto previous = screenOf(editor);
    for (const auto& change : changes)
    {
        SCOPED_TRACE(change.what);
        const int framesBefore = framesOf(editor);
        change.apply();
        settle(editor, framesBefore);
        pump(100);
        const auto paced = screenOf(editor);
        EXPECT_FALSE(samePicture(paced, previous)) << "the change shows";

        editor.openGLContext.setContinuousRepainting(true);
        pump(400);
        const auto continuous = screenOf(editor);
        editor.openGLContext.setContinuousRepainting(false);
        EXPECT_TRUE(samePicture(paced, continuous));

        // Nor did a repaint of part of the window leave anything out.
        editor.repaint();
        pump(400);
        const auto whole = screenOf(editor);
        EXPECT_TRUE(samePicture(paced, whole)) << "as a repaint of the whole window shows it";
        previous = continuous;
    }
}

TEST(FramePacing, FirstFrameFollowsCreateEditorQuickly)
{
    ShownEditor shown(8);
    shown.processor->editorBeingDeleted(shown.editor.get());
    shown.editor.reset();
    pump(200);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    shown.editor.reset(dynamic_cast<QuorvaneEditor*>(shown.processor->createEditorIfNeeded()));
    const auto built = juce::Time::getMillisecondCounterHiRes() - start;
    shown.editor->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    shown.editor->setVisible(true);
    ASSERT_TRUE(pumpUntil([&] { return framesOf(*shown.editor) > 0; }, 5000));
    const auto milliseconds = juce::Time::getMillisecondCounterHiRes() - start;
    std::cout << "[ figure   ] createEditor to the first frame at zoom 8: " << milliseconds << " ms (the editor built after "
              << built << " ms)\n";
    RecordProperty("first_frame_ms", (int) milliseconds);
    EXPECT_LT(milliseconds, 1500.0);
}
} // namespace
