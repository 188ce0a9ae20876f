#include "EditorWindowFixture.h"
#include "editor/FramePacer.h"
#include <functional>
#include <optional>
#include <thread>
#include <vector>

using namespace kvn;
using namespace kvn::test;
using namespace kvn::test::window;

namespace
{
// Keeps the areas a component was asked to repaint, where its cached image would paint them.
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    explicit RepaintRecorder(std::vector<juce::Rectangle<int>>& areas) : repainted(areas) {}
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override { return false; }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        repainted.push_back(area);
        return false;
    }
    void releaseResources() override {}

private:
    std::vector<juce::Rectangle<int>>& repainted;
};

// A mouse button held, as during a drag, while it lives.
struct ButtonHeld
{
    ButtonHeld() { juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier); }
    ~ButtonHeld() { juce::ModifierKeys::currentModifiers = juce::ModifierKeys(); }
};

// A window of 1000 x 600 with two watched children in opposite corners, paced by a clock the
// test moves. Its context is never attached, so a frame it is asked for renders nothing; what
// the window is asked to repaint is recorded.
class PacedWindow
{
public:
    PacedWindow()
    {
        window.setBounds(0, 0, 1000, 600);
        window.setVisible(true);
        window.setCachedComponentImage(new RepaintRecorder(windowRepaints));
        for (auto* child : { &topLeft, &nearTopLeft, &bottomRight })
            window.addAndMakeVisible(*child);
        topLeft.setBounds(0, 0, 100, 100);
        nearTopLeft.setBounds(120, 0, 100, 100);
        bottomRight.setBounds(900, 500, 100, 100);
        for (auto* child : { &topLeft, &nearTopLeft, &bottomRight })
            pacer.watch(*child);
        // Watching repaints the children: that first frame is shown, and a second passes.
        pacer.tick();
        windowRepaints.clear();
        nowMs += 1000.0;
    }

    ~PacedWindow() { window.setCachedComponentImage(nullptr); }

    // Runs the pacer for `milliseconds` of the clock with a tick every `tickMs`, calling
    // beforeTick() before each; returns the times at which it showed a frame.
    std::vector<double> run(double milliseconds, double tickMs, const std::function<void()>& beforeTick = [] {})
    {
        std::vector<double> frames;
        for (const double end = nowMs + milliseconds; nowMs < end; nowMs += tickMs)
        {
            beforeTick();
            const auto decision = pacer.tick();
            if (decision == FramePacer::Decision::repaintChanged || decision == FramePacer::Decision::renderFrame)
                frames.push_back(nowMs);
        }
        return frames;
    }

    juce::Component window, topLeft, nearTopLeft, bottomRight;
    juce::OpenGLContext context;
    std::vector<juce::Rectangle<int>> windowRepaints;
    double nowMs = 10000.0;
    bool renderThreadWantsFrame = false;
    FramePacer pacer { window, context, [this] { return renderThreadWantsFrame; }, [this] { return nowMs; } };
};

TEST(FramePacing, AWindowWhereNothingChangesAsksForNoFrameAndSoonLooksOnlyNowAndThen)
{
    PacedWindow paced;
    EXPECT_TRUE(paced.run(2000.0, FramePacer::activeTickMs).empty());
    EXPECT_TRUE(paced.windowRepaints.empty());
    EXPECT_TRUE(paced.pacer.isIdle());

    // A repaint wakes it at once, and the next look shows it.
    paced.topLeft.repaint();
    EXPECT_FALSE(paced.pacer.isIdle());
    EXPECT_EQ(paced.pacer.tick(), FramePacer::Decision::repaintChanged);
    EXPECT_EQ(paced.run(FramePacer::idleAfterMs - 10.0, FramePacer::activeTickMs).size(), 0u);
    EXPECT_FALSE(paced.pacer.isIdle()) << "looks often for half a second after a change";
    paced.run(30.0, FramePacer::activeTickMs);
    EXPECT_TRUE(paced.pacer.isIdle());
}

// What runs by itself (play positions, arcs) is shown some 33 times a second; with a mouse
// button held a frame may follow every ~16 ms, so a drag keeps up with the pointer; never more
// than 60 frames in a second of the clock, however often the pacer looks or the window changes.
TEST(FramePacing, FramesFollowChangesAtTheRateTheyAllow)
{
    struct Case
    {
        const char* what;
        bool renderThreadDraws; // else a child repaints before every look
        bool buttonHeld;
        double tickMs;
        double minimumGapMs;
    };
    const Case cases[] = {
        { "moving play positions", true, false, FramePacer::activeTickMs, FramePacer::unattendedFrameIntervalMs },
        { "a repainting control nobody touches", false, false, FramePacer::activeTickMs,
          FramePacer::unattendedFrameIntervalMs },
        { "a drag", false, true, FramePacer::activeTickMs, FramePacer::minimumFrameIntervalMs },
        { "a drag over moving play positions", true, true, FramePacer::activeTickMs, FramePacer::minimumFrameIntervalMs },
        { "a drag, looked at every millisecond", false, true, 1.0, FramePacer::minimumFrameIntervalMs },
        { "play positions, looked at every millisecond", true, false, 1.0, FramePacer::unattendedFrameIntervalMs },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PacedWindow paced;
        paced.renderThreadWantsFrame = c.renderThreadDraws;
        std::optional<ButtonHeld> held;
        if (c.buttonHeld)
            held.emplace();
        const auto frames = paced.run(1000.0, c.tickMs, [&] {
            if (! c.renderThreadDraws)
                paced.topLeft.repaint();
        });

        ASSERT_FALSE(frames.empty());
        EXPECT_LE(frames.size(), 60u);
        for (size_t i = 1; i < frames.size(); ++i)
        {
            const double gap = frames[i] - frames[i - 1];
            EXPECT_GE(gap, c.minimumGapMs - 1e-9) << "frame " << i;
            EXPECT_LT(gap, c.minimumGapMs + c.tickMs) << "a frame asked for follows at the first look allowed";
        }
    }

    // With the pacer's own ticks the two rates are some 33 and 50 frames a second.
    PacedWindow unattended;
    unattended.renderThreadWantsFrame = true;
    EXPECT_EQ(unattended.run(990.0, FramePacer::activeTickMs).size(), 33u);
    PacedWindow dragged;
    const ButtonHeld held;
    EXPECT_EQ(dragged.run(1000.0, FramePacer::activeTickMs, [&] { dragged.topLeft.repaint(); }).size(), 50u);
}

TEST(FramePacing, RepaintsBetweenTwoLooksAreShownInOneFrame)
{
    // The clock moves on past the interval a frame must wait for.
    constexpr double later = FramePacer::unattendedFrameIntervalMs + 1.0;
    PacedWindow paced;
    for (int i = 0; i < 5; ++i)
    {
        paced.topLeft.repaint(10 * i, 0, 10, 10);
        paced.nearTopLeft.repaint();
    }
    paced.renderThreadWantsFrame = true;
    EXPECT_EQ(paced.pacer.tick(), FramePacer::Decision::repaintChanged) << "the render thread's wish comes with them";
    ASSERT_EQ(paced.windowRepaints.size(), 1u) << "areas close together are repainted as one";
    EXPECT_EQ(paced.windowRepaints[0], juce::Rectangle<int>(0, 0, 220, 100));

    paced.renderThreadWantsFrame = false;
    paced.nowMs += later;
    EXPECT_EQ(paced.pacer.tick(), FramePacer::Decision::nothingChanged) << "nothing is left over for a second frame";

    // Areas far apart are repainted each, so the frame paints only them.
    paced.windowRepaints.clear();
    paced.topLeft.repaint();
    paced.bottomRight.repaint(0, 0, 50, 50);
    paced.nowMs += later;
    EXPECT_EQ(paced.pacer.tick(), FramePacer::Decision::repaintChanged);
    EXPECT_EQ(paced.windowRepaints,
              (std::vector<juce::Rectangle<int>> { { 0, 0, 100, 100 }, { 900, 500, 50, 50 } }));

    // A repaint just after a frame waits for the next look allowed, and is not lost.
    paced.windowRepaints.clear();
    paced.bottomRight.repaint();
    paced.nowMs += 1.0;
    EXPECT_EQ(paced.pacer.tick(), FramePacer::Decision::tooSoon);
    EXPECT_TRUE(paced.windowRepaints.empty());
    paced.nowMs += later;
    EXPECT_EQ(paced.pacer.tick(), FramePacer::Decision::repaintChanged);
    EXPECT_EQ(paced.windowRepaints, (std::vector<juce::Rectangle<int>> { { 900, 500, 100, 100 } }));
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
} // namespace
