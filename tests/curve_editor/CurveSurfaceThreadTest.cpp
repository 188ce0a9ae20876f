/*
 * Runs four threads against one curve to show that no interleaving leaves it malformed. The test
 * thread plays random mouse gestures and menu commands on a curve surface, while one thread
 * processes audio blocks, one loads two alternating host states and one copies the curve and
 * builds geometry from it. They share the processor's first curve, the surface's mode and hover
 * values, a stop flag and three progress counters. After each gesture the test thread checks a
 * copy of the curve, and the threads are joined before the last check.
 */
#include "CurveEditorFixture.h"
#include "curve_editor/CurveGeometry.h"
#include "curve_editor/CurveSnapshot.h"
#include "engine/PresetDocumentFixture.h"
#include <atomic>
#include <thread>
#include <vector>

using namespace kvn;
using namespace kvn::test;
using namespace kvn::test::curve;

namespace
{
// The shape every writer keeps: from x 0 to x 1, x never decreasing, values within 0..1 and a
// bend for every segment. A write through an index that another thread made stale breaks it.
void expectWellFormed(ThreadSafeMSEGData& curve, int step)
{
    // The checks read a private copy, since another thread may replace the curve between two reads
    // of it.
    MSEGData copy;
    copyCurve(curve, copy);
    const auto& points = copy.points;
    // Has to come first: front() and back() below are undefined on an empty vector.
    ASSERT_GE(points.size(), 2u) << "step " << step;
    ASSERT_EQ(points.front().x, 0.0f) << "step " << step;
    ASSERT_EQ(points.back().x, 1.0f) << "step " << step;
    for (size_t i = 0; i < points.size(); ++i)
    {
        // A NaN fails both comparisons, so it is caught here too.
        ASSERT_TRUE(points[i].y >= 0.0f && points[i].y <= 1.0f) << "step " << step << ", point " << i;
        // Equal neighbours are allowed because they make a vertical step, such as the two points
        // at x 0.5 in the second state below.
        if (i > 0)
            ASSERT_LE(points[i - 1].x, points[i].x) << "step " << step << ", point " << i;
    }
    // Five points have four segments and need at least four bends; spare bends are accepted.
    ASSERT_GE(copy.curvatures.size() + 1, points.size()) << "step " << step;
}

struct MouseOnSurface
{
    // The current position and time also stand in for those of the mouse-down, so even a drag
    // event reports no distance from its start.
    juce::MouseEvent event(juce::Point<float> p, juce::ModifierKeys buttons, int clicks = 1) const
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), p, buttons, juce::MouseInputSource::defaultPressure,
                 juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                 juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &surface, &surface, now, p,
                 now, clicks, false };
    }

    void move(juce::Point<float> p) const { surface.mouseMove(event(p, {})); }
    void press(juce::Point<float> p, bool right = false) const
    {
        surface.mouseDown(event(p, right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier));
    }
    // Drag events come a moment apart, as a hand makes them: time for the other threads to act.
    void drag(juce::Point<float> p) const
    {
        std::this_thread::sleep_for(std::chrono::microseconds(400));
        surface.mouseDrag(event(p, juce::ModifierKeys::leftButtonModifier));
    }
    void release(juce::Point<float> p) const { surface.mouseUp(event(p, {})); }

    // A random spot of the curve area, or one near a point, a bend handle or a marker.
    juce::Point<float> somewhere(juce::Random& random, ThreadSafeMSEGData& curve) const
    {
        MSEGData copy;
        copyCurve(curve, copy);
        float x = random.nextFloat();
        float value = random.nextFloat();
        // A pick of 3, or one whose guard fails, keeps the random spot drawn above.
        const int pick = random.nextInt(4);
        if (pick == 0 && ! copy.points.empty())
        {
            const auto& point = copy.points[(size_t) random.nextInt((int) copy.points.size())];
            x = point.x;
            value = point.y;
        }
        else if (pick == 1 && copy.points.size() > 1)
        {
            // The last point starts no segment, hence the size minus one; the guard above keeps
            // that bound positive, as nextInt requires.
            const auto i = (size_t) random.nextInt((int) copy.points.size() - 1);
            x = (copy.points[i].x + copy.points[i + 1].x) / 2.0f;
            // The height halfway along the bent segment: between values 0.1 and 0.9, a bend result
            // of 0.25 gives 0.1 + 0.25 * 0.8 = 0.3.
            value = copy.points[i].y + MSEGData::bend(0.5f, copy.curvatureOf(i)) * (copy.points[i + 1].y - copy.points[i].y);
        }
        else if (pick == 2)
        {
            x = (random.nextBool() ? copy.phaseLeft : copy.phaseRight) + 0.01f;
            value = random.nextBool() ? 0.96f : 0.87f;
        }
        const auto w = (float) surface.getWidth();
        const auto h = (float) surface.getHeight();
        // Maps curve units to pixels inside a margin, with y turned over: value 1 lands at 0.02441
        // of the height and value 0 at 0.97559. A marker at x 1 gives 1.01 above and still lands
        // inside, at 0.9998 of the width.
        return { w * (0.01f + 0.98f * x), h * (0.02441f + 0.95118f * (1.0f - value)) };
    }

    // Not owned, so the surface must outlive this. The const methods can act on it because const
    // does not reach through a reference.
    MSEGGLEditor& surface;
};
} // namespace

TEST(CurveSurfaceThreaded, EditsRandomRedrawsAndStateLoadsNeverCorruptTheCurve)
{
    EditorUnderTest app;
    auto& processor = app.processor;
    auto& surface = app.surface(1);
    auto& curve = processor.msegData[0];
    // Spots are scaled by the surface's size, so without a real width the gestures would all fall
    // on nearly the same x.
    ASSERT_GT(surface.getWidth(), 100);
    setParameter(processor, "mseg1_grid_x", 8.0f);
    setParameter(processor, "mseg1_grid_y", 4.0f);

    // Two host states whose first curves differ.
    setCurve(curve, { { 0, 0.1f }, { 0.2f, 0.9f }, { 0.5f, 0.4f }, { 0.7f, 0.7f }, { 1, 0.2f } }, { 0.3f, -0.6f, 0, 0.5f },
             0.1f, 0.6f);
    // Each state is taken right after its curve is set. This one has five points and the next
    // four, so index 4 is valid in one and past the end in the other.
    const auto stateA = hostState(processor);
    setCurve(curve, { { 0, 1 }, { 0.5f, 1 }, { 0.5f, 0 }, { 1, 0 } }, { 0, 0, 0 }, 0.0f, 0.0f);
    const auto stateB = hostState(processor);

    // The generator redraws the curve at every block: a note restarts it with random on.
    AudioThreadRedraw redraws(processor, 1);
    // Declared before the threads, which capture these by reference and use them until they are
    // joined.
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, loads { 0 }, rebuilds { 0 };
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> block(2, 512);
            juce::MidiBuffer midi;
            midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f), 0);
            while (! stop.load())
            {
                // processBlock writes its output into the same buffer, which would otherwise be
                // the next block's input.
                block.clear();
                processor.processBlock(block, midi);
                blocks.fetch_add(1);
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
        });
    std::thread host(
        [&]
        {
            for (int i = 0; ! stop.load(); ++i)
            {
                setHostState(processor, i % 2 == 0 ? stateA : stateB);
                loads.fetch_add(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            }
        });
    // What the render thread does at a rebuild, without OpenGL: one copy, then the geometry from it
    // and the model's hover state.
    std::thread render(
        [&]
        {
            std::vector<MSEGPoint> points;
            std::vector<MSEGCurvature> bends;
            float left = 0, right = 0;
            CurveGeometry::Output out;
            while (! stop.load())
            {
                // Cleared before the copy, so that a change flagged during the copy stays flagged.
                // The old value is ignored, as every pass rebuilds.
                surface.curveChangedFlag->exchange(false);
                copyCurve(curve, points, bends, left, right);
                CurveGeometry::Input in { points, bends };
                in.mode = surface.mode.load();
                // The hover values are read after the copy and one by one, so they can name a
                // point that this copy does not have.
                in.hoveredPoint = surface.hoveredPoint.load();
                in.hoveredCurvature = surface.hoveredCurvature.load();
                in.hoveredColumn = surface.hoveredColumn.load();
                in.gridX = surface.gridX.load();
                in.colours.lines = surface.lineColour.load();
                in.colours.linesHighlight = surface.lineHighlightColour.load();
                CurveGeometry::build(in, out);
                rebuilds.fetch_add(1);
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });

    const MouseOnSurface mouse { surface };
    // The fixed seed repeats the sequence of random numbers, but not the timing of the threads, so
    // a failing step need not fail again.
    juce::Random random(20261216);
    const int menuActions[] = { MSEGBaseEditor::mirrorXId, MSEGBaseEditor::mirrorYId,   4502, 4503,
                                MSEGBaseEditor::brushRandomId, MSEGBaseEditor::sine8Id, MSEGBaseEditor::squareId,
                                MSEGBaseEditor::triangleId, MSEGBaseEditor::copyId, MSEGBaseEditor::pasteId,
                                MSEGBaseEditor::addPointId };
    for (int step = 0; step < 1000; ++step)
    {
        // The spot comes from a copy, so the curve may have changed by the time the gesture
        // reaches it.
        const auto p = mouse.somewhere(random, curve);
        switch (random.nextInt(6))
        {
            case 0:
                mouse.move(p);
                break;
            case 1:
            {
                // Press what is under the mouse and drag it about.
                surface.mode = 10;
                mouse.move(p);
                mouse.press(p);
                // Offsets count from the pressed spot, not from the previous drag, so they do not
                // add up; they may still leave the surface.
                for (int i = 0; i < 4; ++i)
                    mouse.drag(p + juce::Point<float>((float) random.nextInt({ -60, 60 }), (float) random.nextInt({ -40, 40 })));
                mouse.release(p);
                break;
            }
            case 2:
            {
                // One of the modes 20, 30, 40, 50, 60 or 70.
                surface.mode = 20 + 10 * random.nextInt(6);
                mouse.move(p);
                mouse.press(p);
                for (int i = 0; i < 3; ++i)
                    mouse.drag(p + juce::Point<float>((float) random.nextInt({ -80, 80 }), (float) random.nextInt({ -30, 30 })));
                mouse.release(p);
                // Put back for the cases that set no mode themselves.
                surface.mode = 10;
                break;
            }
            case 3:
            {
                const int id = menuActions[random.nextInt((int) std::size(menuActions))];
                // Repeats multiply the points; the redraws and loads keep bringing them back.
                if (id < 4510 && id > 4500 && curveOf(curve).points.size() > 24)
                    break;
                surface.mode = random.nextBool() ? 10 : 30;
                // Passes the menu's result straight to the handler, so no menu has to open.
                surface.handleCurveMenuResult(id, p);
                surface.mode = 10;
                break;
            }
            case 4:
                mouse.move(p);
                surface.mouseDoubleClick(mouse.event(p, {}, 2));
                break;
            default:
                // A right click that deletes or straightens what the hover picked.
                surface.mode = 10;
                mouse.move(p);
                // Point 0 alone does not count as a pick here, while bend 0 does.
                if (surface.hoveredPoint.load() >= 1 || surface.hoveredCurvature.load() >= 0)
                    mouse.press(p, true);
                break;
        }
        expectWellFormed(curve, step);
        // A failed ASSERT returns only from the helper, so the loop has to ask. It breaks instead
        // of returning because destroying a thread that is not joined ends the program.
        if (::testing::Test::HasFatalFailure())
            break;
        // Messages queue up while this loop holds the thread, so they are delivered at every 25th
        // step.
        if (step % 25 == 0)
            pumpMessages();
    }

    // Each thread has had its turns, however the machine shares its cores out (the wait only
    // guards a hang).
    EXPECT_TRUE(waitFor([&] { return blocks.load() > 10 && loads.load() > 10 && rebuilds.load() > 10; }, 60000));
    // Must precede the joins, as the three loops end only on this flag.
    stop = true;
    audio.join();
    host.join();
    render.join();
    // Delivers what the threads left queued before the final check, whose step of -1 tells it
    // apart in a failure message.
    pumpMessages();
    expectWellFormed(curve, -1);
    EXPECT_GT(blocks.load(), 10);
    EXPECT_GT(loads.load(), 10);
    EXPECT_GT(rebuilds.load(), 10);
}
