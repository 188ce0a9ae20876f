/*
 * Drives a curve surface with mouse gestures and menu results, then compares the curve it shares
 * with the processor against expected points, bends and phases. The tests on the Editing fixture
 * put a known curve in place with setCurve, aim the mouse through at(), which turns curve
 * coordinates into pixels, and read the outcome from the locked copy that curveOf returns. A press
 * acts on what the latest hover found, so gestures hover before they press. Two tests outside the
 * fixture build their own editors because they destroy a window or surface halfway. The test
 * window gets no OpenGL context here, so no check relies on a drawn frame.
 */
#include "CurveEditorFixture.h"
#include "curve_editor/CopyPasteManager.h"
#include <vector>

using namespace kvn;
using namespace kvn::test;
using namespace kvn::test::curve;

namespace
{
using Points = std::vector<MSEGPoint>;

// Takes no lock itself, so pass a copy from curveOf when the curve is shared. The tolerance is
// absolute and applies to x and value alike; 0.0f demands exact equality.
void expectPoints(const MSEGData& curve, const Points& expected, float tolerance = 1e-4f)
{
    // Guards the indexing below. A fatal assertion leaves only this helper, so the calling test
    // goes on and must check sizes itself before it indexes points or bends.
    ASSERT_EQ(curve.points.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR(curve.points[i].x, expected[i].x, tolerance) << "point " << i;
        EXPECT_NEAR(curve.points[i].y, expected[i].y, tolerance) << "point " << i;
    }
}

// A 400 x 200 surface of curve 1 on the desktop, its grid set through the curve's parameters.
struct Editing : ::testing::Test
{
    // With 8 columns and 1 row, x snaps near multiples of 0.125, and values have grid rows only at
    // 0 and 1. Mid-range values therefore stay where the mouse puts them unless a test sets more
    // rows.
    void SetUp() override { grid(8, 1); }

    void grid(int columns, int rows)
    {
        setParameter(app.processor, "mseg1_grid_x", (float) columns);
        setParameter(app.processor, "mseg1_grid_y", (float) rows);
    }

    // Returns the live curve without locking. That suits setCurve and curveOf, which lock it
    // themselves, and direct evaluation while no audio thread runs.
    ThreadSafeMSEGData& curve() { return app.processor.msegData[0]; }
    MSEGGLEditor& surface() { return s.surface; }
    juce::Point<float> at(float x, float value) const { return s.at(x, value); }

    // Must be declared before the surface, which is built from this processor and editor. Members
    // are destroyed in reverse order, so the surface goes while both still exist.
    EditorUnderTest app;
    SurfaceUnderTest s { app, 1 };
};
} // namespace

TEST_F(Editing, DoubleClickInsertsAtTheSnappedMousePosition)
{
    EXPECT_EQ(at(0.5f, 0.5f), juce::Point<float>(200.0f, 100.0f)) << "the inlay of a 400 x 200 surface";
    struct Case
    {
        int gridX, gridY;
        float x, value, expectedX, expectedValue;
    };
    for (const auto& c : { Case { 8, 1, 0.5f, 0.5f, 0.5f, 0.5f }, Case { 8, 1, 0.135f, 0.5f, 0.125f, 0.5f },
                           Case { 8, 1, 0.15f, 0.5f, 0.15f, 0.5f }, Case { 1, 1, 0.135f, 0.5f, 0.135f, 0.5f },
                           // A value snaps within 0.017 * 400 / 200 = 0.034 of a grid row.
                           Case { 8, 4, 0.3f, 0.28f, 0.3f, 0.25f }, Case { 8, 4, 0.3f, 0.29f, 0.3f, 0.29f } })
    {
        SCOPED_TRACE(::testing::Message() << "grid " << c.gridX << " x " << c.gridY << " at " << c.x << ", " << c.value);
        grid(c.gridX, c.gridY);
        // The bend 0.4 is given to the only segment, so the checks below can tell which half
        // inherits it after the split.
        setCurve(curve(), { { 0.0f, 0.0f }, { 1.0f, 1.0f } }, { 0.4f });
        s.window.doubleClick(at(c.x, c.value));

        const auto edited = curveOf(curve());
        expectPoints(edited, { { 0.0f, 0.0f }, { c.expectedX, c.expectedValue }, { 1.0f, 1.0f } });
        ASSERT_EQ(edited.curvatures.size(), 2u);
        EXPECT_FLOAT_EQ(edited.curvatures[0].curve, 0.4f) << "the segment before keeps its bend";
        EXPECT_FLOAT_EQ(edited.curvatures[1].curve, 0.0f) << "the one after is straight";
        // Index 1 is the new point's place between the two end points.
        EXPECT_EQ(surface().hoveredPoint.load(), 1) << "the new point drags at once";
    }
}

// Points must stay sorted by x, and equal x is allowed. The click at 0.131 comes after the point
// at 0.13, so the snapped x is held at 0.13 and the new point takes index 2 rather than slipping
// in front of its neighbour.
TEST_F(Editing, AnInsertedPointStaysBetweenItsNeighbours)
{
    // Snapping 0.131 to the grid line 0.125 would carry it past the neighbour at 0.13.
    setCurve(curve(), { { 0.0f, 0.0f }, { 0.13f, 0.5f }, { 1.0f, 1.0f } }, { 0.0f, 0.0f });
    s.window.doubleClick(at(0.131f, 0.7f));
    const auto edited = curveOf(curve());
    expectPoints(edited, { { 0.0f, 0.0f }, { 0.13f, 0.5f }, { 0.13f, 0.7f }, { 1.0f, 1.0f } });

    // Dragging it then has a room of its own between the neighbours.
    s.window.move(at(0.13f, 0.7f));
    // Two points now share x 0.13 and differ only in value, 0.5 and 0.7. Pressing at value 0.7
    // takes index 2, which may move right as far as the last point.
    s.window.press(at(0.13f, 0.7f));
    s.window.dragTo(at(0.5f, 0.7f));
    s.window.release(at(0.5f, 0.7f));
    EXPECT_NEAR(curveOf(curve()).points[2].x, 0.5f, 1e-4f);
}

// At most one of the three hovered indices is set at a time, and -1 means none. The order of
// precedence shows where targets overlap: at (0.515, 0.96) the mouse is inside the left marker's
// box but about 0.011 from a point, and the point wins.
TEST_F(Editing, HoverPicksPointsBendsAndMarkersByPriority)
{
    struct Case
    {
        const char* what;
        Points points;
        std::vector<float> bends;
        float x, value;
        int point, bend, marker;
    };
    // On this diagonal the handle of a straight segment lies in the middle, at (0.5, 0.5). In the
    // case without bends, the second segment runs from (0.4, 1) to (1, 0), so its handle is at
    // (0.7, 0.5) although no bend is stored for it.
    const Points line { { 0.0f, 0.0f }, { 1.0f, 1.0f } };
    // Phase offsets 0.5 and 0.7 throughout: the left box is x 0.5..0.528 and the top 8 % of the
    // inlay, the right box x 0.7..0.728 from 9.6 % to 17.6 %.
    for (const auto& c : { Case { "a point", line, { 0.0f }, 0.01f, 0.02f, 0, -1, -1 },
                           Case { "a bend handle", line, { 0.0f }, 0.5f, 0.52f, -1, 0, -1 },
                           Case { "a handle of a missing bend", { { 0, 0 }, { 0.4f, 1 }, { 1, 0 } }, {}, 0.7f, 0.5f, -1, 1, -1 },
                           Case { "the left marker", line, { 0.0f }, 0.51f, 0.96f, -1, -1, 0 },
                           Case { "the right marker", line, { 0.0f }, 0.71f, 0.87f, -1, -1, 1 },
                           Case { "a point within 0.05 of a marker", { { 0, 0 }, { 0.51f, 0.95f }, { 1, 1 } }, { 0, 0 }, 0.515f, 0.96f, 1, -1, -1 },
                           Case { "nothing within 0.2", line, { 0.0f }, 0.2f, 0.9f, -1, -1, -1 },
                           Case { "an empty curve", {}, {}, 0.3f, 0.3f, -1, -1, -1 } })
    {
        SCOPED_TRACE(c.what);
        setCurve(curve(), c.points, c.bends, 0.5f, 0.7f);
        // One surface serves all cases and keeps its hovered indices, so the mouse goes elsewhere
        // first and the next move is a real change of position on this case's curve.
        s.window.move(at(0.9f, 0.05f));
        s.window.move(at(c.x, c.value));
        EXPECT_EQ(surface().hoveredPoint.load(), c.point);
        EXPECT_EQ(surface().hoveredCurvature.load(), c.bend);
        EXPECT_EQ(surface().hoveredMarker.load(), c.marker);
        // The cursor must follow the hover in both directions: a dragging hand over a target, and
        // something else over empty space.
        const bool something = c.point != -1 || c.bend != -1 || c.marker != -1;
        EXPECT_EQ(surface().getMouseCursor() == juce::MouseCursor(juce::MouseCursor::DraggingHandCursor), something);
    }
}

TEST_F(Editing, DragsMovePointsWithinTheirNeighboursAndBendSegments)
{
    setCurve(curve(), { { 0.0f, 0.0f }, { 0.4f, 0.5f }, { 0.6f, 0.5f }, { 1.0f, 1.0f } }, { 0.0f, 0.0f, 0.0f });
    // Hovers before pressing so that the press has a target, and passes through the midpoint so
    // that a drag is made of two steps. The curve is read after the release.
    auto drag = [this](juce::Point<float> from, juce::Point<float> to)
    {
        s.window.move(from);
        s.window.press(from);
        s.window.dragTo((from + to) / 2.0f);
        s.window.dragTo(to);
        s.window.release(to);
    };

    drag(at(0.0f, 0.0f), at(0.3f, 0.3f));
    EXPECT_EQ(curveOf(curve()).points[0].x, 0.0f) << "the first point stays at x 0";
    EXPECT_NEAR(curveOf(curve()).points[0].y, 0.3f, 1e-4f);

    drag(at(0.4f, 0.5f), at(0.9f, 0.7f));
    // Exact equality holds because the x is limited to the neighbour's own value; a mouse at 0.9
    // gives 0.6, not something close to it.
    EXPECT_EQ(curveOf(curve()).points[1].x, 0.6f) << "an inner point stops at its right neighbour";

    // Pinning affects x alone. The value does follow to 0.2, and the bend check below counts on
    // that for its falling segment.
    drag(at(1.0f, 1.0f), at(0.8f, 0.2f));
    EXPECT_EQ(curveOf(curve()).points[3].x, 1.0f) << "the last point stays at x 1";

    // The last segment (0.6, 0.5)..(1, 0.2) falls: dragging its handle up by a quarter of the
    // inlay height bends it by 0.25, which lifts its middle towards the mouse.
    const auto handle = at(0.8f, 0.35f);
    // Pixel y grows downwards, so moving up is a subtraction: 0.25 * 0.95118 * 200 is about 47.6
    // pixels.
    drag(handle, handle - juce::Point<float>(0.0f, 0.25f * 0.95118f * 200.0f));
    EXPECT_NEAR(curveOf(curve()).curvatures[2].curve, 0.25f, 1e-3f);
    EXPECT_GT(curve().evaluateSample(0.8f), 0.35f);
}

// A drag holds the index of a point, which means nothing once another thread has put a different
// curve in place. The next drag step must notice this and stop without writing.
TEST_F(Editing, ADragEndsWhenAnotherThreadReplacedTheCurve)
{
    setCurve(curve(), { { 0.0f, 0.0f }, { 0.4f, 0.5f }, { 1.0f, 1.0f } }, { 0.0f, 0.0f });
    AudioThreadRedraw audio(app.processor, 1);
    s.window.move(at(0.4f, 0.5f));
    s.window.press(at(0.4f, 0.5f));
    // One step is made before the redraw, so the drag is under way and not merely armed when the
    // curve changes.
    s.window.dragTo(at(0.45f, 0.6f));
    ASSERT_EQ(surface().dragMode, 1);

    audio.redraw();
    // redraw() joins its thread before returning, so this copy is the finished random curve and
    // nothing else writes to it during the remaining steps.
    const auto redrawn = curveOf(curve());
    ASSERT_TRUE(app.processor.msegs[0].curveChanged.load());
    s.window.dragTo(at(0.5f, 0.2f));
    EXPECT_EQ(surface().dragMode, 0);
    // Zero tolerance shows that the late drag step left no trace, not even a rounding difference.
    expectPoints(curveOf(curve()), redrawn.points, 0.0f);
    s.window.release(at(0.5f, 0.2f));
}

// Comparing indices alone is not enough to tell whether the hovered point is still the same: here
// index 1 stays while its coordinates change. The press must match the point as the last hover saw
// it, and a later hover must refresh that memory even when the index is unchanged.
TEST_F(Editing, APointAnotherThreadMovedUnderTheMouseIsTakenAsTheLatestHoverSawIt)
{
    // The hovered point moves a little while it stays the nearest one, at the same index.
    setCurve(curve(), { { 0.0f, 0.0f }, { 0.4f, 0.5f }, { 1.0f, 1.0f } }, { 0.0f, 0.0f });
    // Hovers the point at its first position; the curve is then changed without any mouse event,
    // as another thread would do it.
    s.window.move(at(0.4f, 0.5f));
    setCurve(curve(), { { 0.0f, 0.0f }, { 0.42f, 0.52f }, { 1.0f, 1.0f } }, { 0.0f, 0.0f });

    // No hover has seen the change yet: the press takes nothing.
    s.window.press(at(0.4f, 0.5f));
    EXPECT_EQ(surface().dragMode, 0);
    s.window.release(at(0.4f, 0.5f));

    // The next hover sees it, though the index stays: the press drags the point.
    s.window.move(at(0.42f, 0.52f));
    ASSERT_EQ(surface().hoveredPoint.load(), 1);
    s.window.press(at(0.42f, 0.52f));
    EXPECT_EQ(surface().dragMode, 1);
    s.window.dragTo(at(0.45f, 0.6f));
    s.window.release(at(0.45f, 0.6f));
    expectPoints(curveOf(curve()), { { 0.0f, 0.0f }, { 0.45f, 0.6f }, { 1.0f, 1.0f } });

    // And a right click deletes it.
    setCurve(curve(), { { 0.0f, 0.0f }, { 0.6f, 0.3f }, { 1.0f, 1.0f } }, { 0.0f, 0.0f });
    s.window.move(at(0.6f, 0.3f));
    setCurve(curve(), { { 0.0f, 0.0f }, { 0.62f, 0.3f }, { 1.0f, 1.0f } }, { 0.0f, 0.0f });
    s.window.move(at(0.62f, 0.3f));
    ASSERT_EQ(surface().hoveredPoint.load(), 1);
    s.window.click(at(0.62f, 0.3f), true);
    expectPoints(curveOf(curve()), { { 0.0f, 0.0f }, { 1.0f, 1.0f } });
    // dismissAllActiveMenus returns whether a menu was open, so false means that the right click
    // deleted the point and did not open the menu too.
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus());
}

TEST_F(Editing, ABendIsStraightenedOrDraggedOnlyAsTheLatestHoverSawIt)
{
    const Points points { { 0.0f, 0.0f }, { 0.5f, 0.8f }, { 1.0f, 1.0f } };
    // The first segment rises from 0 to 0.8 over x 0 to 0.5, so its handle sits at x 0.25, at 0.8
    // times the bent middle value. The mouse position has to be worked out anew for each bend.
    auto handleOfFirstSegment = [this](float bend) { return at(0.25f, 0.8f * MSEGData::bend(0.5f, bend)); };
    auto bendsOf = [this]
    {
        std::vector<float> bends;
        // The loop binds to a member of the returned copy, which keeps the whole copy alive until
        // the loop ends. The curve's lock is held only while the copy is made.
        for (const auto& c : curveOf(curve()).curvatures)
            bends.push_back(c.curve);
        return bends;
    };

    // Another thread changes the hovered segment's bend; the next hover sees the new one, though
    // the index stays, and the right click straightens it.
    setCurve(curve(), points, { 0.5f, 0.3f });
    s.window.move(handleOfFirstSegment(0.5f));
    ASSERT_EQ(surface().hoveredCurvature.load(), 0);
    setCurve(curve(), points, { 0.45f, 0.3f });
    s.window.move(handleOfFirstSegment(0.45f));
    ASSERT_EQ(surface().hoveredCurvature.load(), 0);
    s.window.click(handleOfFirstSegment(0.45f), true);
    // Only the hovered segment becomes straight; the second keeps 0.3.
    EXPECT_EQ(bendsOf(), std::vector<float>({ 0.0f, 0.3f }));
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus());

    // Replaced between the hover and the click: index 0 now names another segment, whose bend
    // stays; the click ends quietly, without the menu.
    setCurve(curve(), points, { 0.5f, 0.3f });
    const auto handle = handleOfFirstSegment(0.5f);
    s.window.move(handle);
    ASSERT_EQ(surface().hoveredCurvature.load(), 0);
    // Straightening by index alone would turn 0.7 into 0 here, on a segment the user never pointed
    // at.
    setCurve(curve(), { { 0.0f, 0.0f }, { 0.1f, 0.9f }, { 0.5f, 0.8f }, { 1.0f, 1.0f } }, { 0.7f, 0.5f, 0.3f });
    s.window.click(handle, true);
    EXPECT_EQ(bendsOf(), std::vector<float>({ 0.7f, 0.5f, 0.3f }));
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus());

    // Nor does a press there bend it.
    s.window.press(handle);
    EXPECT_EQ(surface().dragMode, 0);
    // 40 pixels are about 0.21 of the 190-pixel inlay height, far enough to change a bend visibly
    // if a drag had begun.
    s.window.dragTo(handle + juce::Point<float>(0.0f, 40.0f));
    s.window.release(handle + juce::Point<float>(0.0f, 40.0f));
    EXPECT_EQ(bendsOf(), std::vector<float>({ 0.7f, 0.5f, 0.3f }));
}

TEST_F(Editing, RightClickDeletesStraightensOrOpensTheMenu)
{
    setCurve(curve(), { { 0.0f, 0.0f }, { 0.5f, 0.8f }, { 1.0f, 1.0f } }, { 0.5f, 0.3f });
    // No separate move is needed: click() sends an event without buttons at the new position
    // before the button goes down, and that serves as the hover.
    s.window.click(at(0.5f, 0.8f), true);
    auto edited = curveOf(curve());
    expectPoints(edited, { { 0.0f, 0.0f }, { 1.0f, 1.0f } });
    ASSERT_EQ(edited.curvatures.size(), 1u);
    EXPECT_FLOAT_EQ(edited.curvatures[0].curve, 0.5f) << "the segment before runs on with its own bend";
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus());

    // After the deletion a single segment from (0, 0) to (1, 1) remains. Its rise is 1, so the
    // handle's value is the bent middle itself, without scaling.
    const float handleY = MSEGData::bend(0.5f, 0.5f);
    s.window.click(at(0.5f, handleY), true);
    EXPECT_EQ(curveOf(curve()).curvatures[0].curve, 0.0f);
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus());

    // The first and the last point are never deleted: a right click on them opens the menu.
    for (const auto end : { at(0.0f, 0.0f), at(1.0f, 1.0f), at(0.3f, 0.9f) })
    {
        // The third position, (0.3, 0.9), is away from both points and from the handle at (0.5,
        // 0.5), so it stands for a click on empty space.
        s.window.click(end, true);
        EXPECT_EQ(curveOf(curve()).points.size(), 2u);
        // This check also closes the menu, so the next round starts without one and cannot pass on
        // a leftover.
        EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus()) << "the curve menu is open";
        pumpMessages();
    }
}

// A stroke replaces the curve inside one grid column and keeps the outside intact by restoring the
// curve's values at both edges. With 4 columns, x 0.6 falls in column 2, since 0.6 * 4 = 2.4, and
// that column spans 0.5 to 0.75.
TEST_F(Editing, BrushStrokesPaintWholeColumns)
{
    grid(4, 4);
    surface().mode = BrushMode::Square;
    // 0.8 lies 0.05 from the row 0.75: the value does not snap.
    s.window.click(at(0.6f, 0.8f));
    // On the curve y = x, 0.750001 is the value a millionth right of the edge. The tolerance of
    // 1e-4 does not tell it from 0.75.
    const Points square { { 0.0f, 0.0f }, { 0.5f, 0.5f }, { 0.5f, 0.8f }, { 0.75f, 0.8f }, { 0.75f, 0.750001f }, { 1.0f, 1.0f } };
    expectPoints(curveOf(curve()), square);

    // Painting the column again replaces the stroke; the edges keep the first stroke's values.
    s.window.click(at(0.7f, 0.3f));
    expectPoints(curveOf(curve()),
                 { { 0.0f, 0.0f }, { 0.5f, 0.5f }, { 0.5f, 0.3f }, { 0.75f, 0.3f }, { 0.75f, 0.750001f }, { 1.0f, 1.0f } });

    // A value equal to the curve's at the left edge leaves one point there, not two.
    setCurve(curve(), { { 0.0f, 0.0f }, { 1.0f, 1.0f } }, { 0.0f });
    // The curve is 0.5 at x 0.5, so the restored edge and the stroke's first point coincide. Five
    // points remain where the earlier stroke left six.
    s.window.click(at(0.6f, 0.5f));
    expectPoints(curveOf(curve()), { { 0.0f, 0.0f }, { 0.5f, 0.5f }, { 0.75f, 0.5f }, { 0.75f, 0.750001f }, { 1.0f, 1.0f } });

    // The first column restores nothing on its left, the last nothing on its right.
    setCurve(curve(), { { 0.0f, 0.0f }, { 1.0f, 1.0f } }, { 0.0f });
    // The outer end points take the stroke's value 0.6 while their x stays 0 and 1, so the curve
    // still covers the whole range. The inner edges keep 0.25 and 0.75 from the diagonal.
    s.window.click(at(0.1f, 0.6f));
    s.window.click(at(0.9f, 0.6f));
    expectPoints(curveOf(curve()), { { 0.0f, 0.6f }, { 0.25f, 0.6f }, { 0.25f, 0.250001f }, { 0.75f, 0.75f }, { 0.75f, 0.6f }, { 1.0f, 0.6f } });
}

// A click at x 0.3 hits column 1 of 4. Its value 0.6 is 0.1 from the row 0.5, so it does not snap
// and appears unchanged as each shape's height. Pulse and Triangular place their middle at 0.25 +
// 0.125 = 0.375.
TEST_F(Editing, EachBrushPaintsItsShape)
{
    grid(4, 4);
    struct Case
    {
        int mode;
        Points points;
    };
    // Column 0.25..0.5 of a flat curve at value 0.6; the clean-up drops the earlier of two
    // points that coincide with the restored edges.
    for (const auto& c : { Case { BrushMode::Square, { { 0, 0 }, { 0.25f, 0 }, { 0.25f, 0.6f }, { 0.5f, 0.6f }, { 0.5f, 0 }, { 1, 0 } } },
                           Case { BrushMode::Pulse, { { 0, 0 }, { 0.25f, 0 }, { 0.25f, 0.6f }, { 0.375f, 0.6f }, { 0.375f, 0 }, { 0.5f, 0 }, { 1, 0 } } },
                           Case { BrushMode::SawTooth, { { 0, 0 }, { 0.25f, 0 }, { 0.25f, 0.6f }, { 0.5f, 0 }, { 1, 0 } } },
                           Case { BrushMode::Ramp, { { 0, 0 }, { 0.25f, 0 }, { 0.5f, 0.6f }, { 0.5f, 0 }, { 1, 0 } } },
                           Case { BrushMode::Triangular, { { 0, 0 }, { 0.25f, 0 }, { 0.375f, 0.6f }, { 0.5f, 0 }, { 1, 0 } } } })
    {
        SCOPED_TRACE(c.mode);
        // Painting leaves points behind, so each brush starts again from the flat curve.
        setCurve(curve(), { { 0.0f, 0.0f }, { 1.0f, 0.0f } }, { 0.0f });
        surface().mode = c.mode;
        s.window.click(at(0.3f, 0.6f));
        expectPoints(curveOf(curve()), c.points);
    }
}

// The press sets the start value 0.2, and the last value within a column becomes that column's
// end: column 0 runs from 0.2 to 0.8 and column 1 goes on from 0.8 to 0.4. The initial curve does
// not matter, as only painted columns are sampled.
TEST_F(Editing, ATriangleStrokeDrawsConnectedRamps)
{
    grid(4, 1);
    surface().mode = BrushMode::Triangle;
    s.window.move(at(0.1f, 0.2f));
    s.window.press(at(0.1f, 0.2f));
    s.window.dragTo(at(0.2f, 0.8f));
    s.window.dragTo(at(0.4f, 0.4f));
    s.window.release(at(0.4f, 0.4f));

    auto& data = curve();
    EXPECT_NEAR(data.evaluateSample(0.0f), 0.2f, 1e-3f);
    // Samples just inside the column edge: 0.2 + 0.6 * 0.2499 / 0.25 is about 0.7998, well within
    // the tolerance.
    EXPECT_NEAR(data.evaluateSample(0.2499f), 0.8f, 1e-2f) << "the first column rises to the stroke's value";
    EXPECT_NEAR(data.evaluateSample(0.2501f), 0.8f, 1e-2f) << "the second starts where the first ended";
    EXPECT_NEAR(data.evaluateSample(0.4999f), 0.4f, 1e-2f);
    EXPECT_EQ(surface().hoveredColumn.load(), 1);
}

TEST_F(Editing, MarkersDragSnapAndStickTogether)
{
    setCurve(curve(), { { 0.0f, 0.0f }, { 1.0f, 1.0f } }, { 0.0f }, 0.5f, 0.5f);
    // setCurve writes the phases without telling the surface, so the markers are placed by hand
    // here.
    surface().positionPhaseMarkers();
    // At 400 x 200 and phase 0.5: x = trunc(4 + 196 + 1), y = trunc(4.882), 11 x 16 pixels.
    EXPECT_EQ(surface().markerLeft.getBounds(), juce::Rectangle<int>(201, 4, 11, 16));
    EXPECT_EQ(surface().markerRight.getBounds(), juce::Rectangle<int>(201, 22, 11, 16));
    const auto indicator = juce::Colour(surface().offsetLeftColour.load());
    const auto highlight = juce::Colour(surface().highlightColour.load());
    EXPECT_EQ(surface().markerRight.colour, indicator);

    // The right marker, dragged away, stands out for as long as the offsets differ.
    app.processor.msegs[0].markersMoved = false;
    s.window.move(at(0.51f, 0.87f));
    ASSERT_EQ(surface().hoveredMarker.load(), 1);
    s.window.press(at(0.51f, 0.87f));
    // The distance between mouse and marker at the press is kept: grabbed at 0.51 for phase 0.5
    // and released at 0.81, it gives 0.8. The nearest grid line, 0.75, is too far away to snap to.
    s.window.dragTo(at(0.81f, 0.87f));
    s.window.release(at(0.81f, 0.87f));
    // Takes the mouse off the marker, so that the colour checked is not that of a hover.
    s.window.move(at(0.3f, 0.3f));
    EXPECT_NEAR(curveOf(curve()).phaseRight, 0.8f, 1e-4f);
    EXPECT_TRUE(app.processor.msegs[0].markersMoved.load());
    EXPECT_EQ(surface().markerRight.colour, highlight);
    EXPECT_EQ(surface().markerRight.getX(), (int) (4.0f + 0.8f * 392.0f + 1.0f));

    // Within 0.017 of the other marker the dragged one joins it, in a brush mode as well.
    surface().mode = BrushMode::Square;
    s.window.move(at(0.51f, 0.96f));
    ASSERT_EQ(surface().hoveredMarker.load(), 0);
    s.window.press(at(0.51f, 0.96f));
    // Keeping the grab distance of 0.01 gives 0.79, which is 0.01 from the right marker's 0.8, so
    // the left one takes over that value exactly.
    s.window.dragTo(at(0.80f, 0.96f));
    s.window.release(at(0.80f, 0.96f));
    const auto moved = curveOf(curve());
    EXPECT_EQ(moved.phaseLeft, moved.phaseRight);
    // The drag happened in a brush mode, so unchanged points show that the marker took the gesture
    // and no column was painted.
    expectPoints(moved, { { 0.0f, 0.0f }, { 1.0f, 1.0f } }, 0.0f);
    s.window.move(at(0.3f, 0.3f));
    EXPECT_EQ(surface().markerRight.colour, indicator);
}

TEST_F(Editing, TheMenuOffersWhatTheModeAndTheClipboardAllow)
{
    // Flattens a menu to one string per entry, so that order, ids, separators and disabled state
    // are compared in a single check. Submenus show only their title here; their entries are read
    // separately below.
    auto describe = [](const juce::PopupMenu& menu)
    {
        std::vector<std::string> items;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
                items.push_back("--");
            else if (item.subMenu != nullptr)
                items.push_back(item.text.toStdString() + " >");
            else
                items.push_back(std::to_string(item.itemID) + " " + item.text.toStdString()
                                + (item.isEnabled ? "" : " (off)"));
        }
        return items;
    };
    auto submenu = [](const juce::PopupMenu& menu, const juce::String& name)
    {
        std::vector<std::string> items;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (it.getItem().text == name && it.getItem().subMenu != nullptr)
                for (juce::PopupMenu::MenuItemIterator sub(*it.getItem().subMenu); sub.next();)
                    items.push_back(std::to_string(sub.getItem().itemID) + " " + sub.getItem().text.toStdString());
        return items;
    };

    // The clipboard is one instance for the whole process, so a curve copied by an earlier test
    // would otherwise enable Paste.
    CopyPasteManager::getInstance().isEmpty = 1;
    const std::vector<std::string> rest { "Basic Curves >", "--", "3000 Copy Curve", "3100 Paste Curve (off)", "--",
                                          "4000 Mirror X", "4100 Mirror Y", "Repeat >", "--", "5000 Brush Random" };
    auto freeEditing = rest;
    freeEditing.insert(freeEditing.begin(), { "50 Add Point (Double Click)", "--" });
    EXPECT_EQ(describe(surface().createCurveMenu()), freeEditing);
    const std::vector<std::string> basic { "100 Triangle", "210 Sine 8", "220 Sine 16", "300 Square", "400 Saw Up",
                                           "500 Saw Down" };
    EXPECT_EQ(submenu(surface().createCurveMenu(), "Basic Curves"), basic);
    const std::vector<std::string> repeat { "4502 x2", "4503 x3", "4504 x4", "4505 x5", "4506 x6", "4507 x7", "4508 x8" };
    EXPECT_EQ(submenu(surface().createCurveMenu(), "Repeat"), repeat);

    // The menu is sized by the zoom of the surface's own window.
    app.editor->guiSize = 12;
    EXPECT_EQ(surface().menuFeels.getZoom(), 12);

    surface().mode = BrushMode::Pulse;
    // Copying fills the clipboard, which enables entry 3, the Paste item. The brush mode drops
    // "Add Point" and its separator, so the list begins at rest.
    surface().handleCurveMenuResult(MSEGBaseEditor::copyId, {});
    auto brush = rest;
    brush[3] = "3100 Paste Curve";
    EXPECT_EQ(describe(surface().createCurveMenu()), brush);
}

// Repeating n times squeezes the copies side by side and joins them with straight vertical
// segments: p points become n * p, with n * p - 1 bends, so the triangle times 3 has 9 points and
// 8 bends. Mirror X reverses the order and negates each bend, turning 0.3, -0.2 into 0.2, -0.3;
// Mirror Y keeps the bends. Empty curves must come through unchanged.
TEST_F(Editing, MenuActionsReshapeTheCurve)
{
    struct Case
    {
        const char* what;
        Points points;
        std::vector<float> bends;
        int id;
        Points expectedPoints;
        std::vector<float> expectedBends;
    };
    // The triangle is symmetric in x, so after Mirror X only the bends show that anything
    // happened.
    const Points triangle { { 0, 0 }, { 0.5f, 1 }, { 1, 0 } };
    for (const auto& c : {
             Case { "x2", { { 0, 0 }, { 1, 1 } }, { 0 }, 4502, { { 0, 0 }, { 0.5f, 1 }, { 0.5f, 0 }, { 1, 1 } }, { 0, 0, 0 } },
             Case { "x3", triangle, { 0.3f, -0.2f }, 4503,
                    { { 0, 0 }, { 1 / 6.0f, 1 }, { 1 / 3.0f, 0 }, { 1 / 3.0f, 0 }, { 0.5f, 1 }, { 2 / 3.0f, 0 }, { 2 / 3.0f, 0 }, { 5 / 6.0f, 1 }, { 1, 0 } },
                    { 0.3f, -0.2f, 0, 0.3f, -0.2f, 0, 0.3f, -0.2f } },
             Case { "Mirror X drops a surplus bend", triangle, { 0.3f, -0.2f, 0.9f }, 4000, triangle, { 0.2f, -0.3f } },
             Case { "Mirror Y", triangle, { 0.3f, -0.2f }, 4100, { { 0, 1 }, { 0.5f, 0 }, { 1, 1 } }, { 0.3f, -0.2f } },
             Case { "Mirror X of an empty curve", {}, {}, 4000, {}, {} },
             Case { "Repeat of an empty curve", {}, {}, 4504, {}, {} },
             Case { "Mirror Y of an empty curve", {}, {}, 4100, {}, {} },
             Case { "a short bend list counts as straight", { { 0, 0 }, { 0.5f, 1 }, { 1, 0 } }, { 0.4f }, 4000, triangle, { 0, -0.4f } } })
    {
        SCOPED_TRACE(c.what);
        setCurve(curve(), c.points, c.bends);
        surface().handleCurveMenuResult(c.id, {});
        const auto edited = curveOf(curve());
        expectPoints(edited, c.expectedPoints, 1e-6f);
        ASSERT_EQ(edited.curvatures.size(), c.expectedBends.size());
        for (size_t i = 0; i < c.expectedBends.size(); ++i)
            EXPECT_FLOAT_EQ(edited.curvatures[i].curve, c.expectedBends[i]) << "bend " << i;
    }

    // Mirror X twice gives the curve back.
    setCurve(curve(), { { 0, 0.1f }, { 0.3f, 0.9f }, { 0.7f, 0.2f }, { 1, 0.6f } }, { 0.25f, -0.5f, 0.75f });
    const auto before = curveOf(curve());
    surface().handleCurveMenuResult(MSEGBaseEditor::mirrorXId, {});
    surface().handleCurveMenuResult(MSEGBaseEditor::mirrorXId, {});
    const auto twice = curveOf(curve());
    expectPoints(twice, before.points, 1e-6f);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(twice.curvatures[i].curve, before.curvatures[i].curve);
}

TEST_F(Editing, ShapesSinesAndRandomRedrawsReplaceTheCurve)
{
    {
        // The braces end this lock before setCurve takes the same one. juce::SpinLock is not
        // re-entrant, so holding it across that call would hang the test.
        const juce::SpinLock::ScopedLockType lock(curve().lock);
        curve().brushMode = BrushMode::Pulse;
    }
    // Phases other than 0 make the reset by the new shape visible.
    setCurve(curve(), { { 0, 0 }, { 1, 1 } }, { 0 }, 0.4f, 0.6f);
    surface().handleCurveMenuResult(MSEGBaseEditor::squareId, {});
    auto square = curveOf(curve());
    expectPoints(square, { { 0, 1 }, { 0.5f, 1 }, { 0.5f, 0 }, { 1, 0 } }, 0.0f);
    EXPECT_EQ(square.phaseLeft, 0.0f);
    EXPECT_EQ(square.phaseRight, 0.0f);
    EXPECT_EQ(square.brushMode, BrushMode::Pulse) << "the brush stays";
    EXPECT_EQ(surface().markerLeft.getX(), 5) << "the markers follow the phases";

    struct Shape
    {
        int id;
        size_t points;
        float valueAtQuarter;
    };
    // A sine of 8 or 16 segments has one more point than segments and peaks at a quarter. The
    // triangle climbs to 1 by the middle, so it is at 0.5 there.
    for (const auto& shape : { Shape { MSEGBaseEditor::triangleId, 3, 0.5f }, Shape { MSEGBaseEditor::sawUpId, 2, 0.25f },
                               Shape { MSEGBaseEditor::sawDownId, 2, 0.75f }, Shape { MSEGBaseEditor::sine8Id, 9, 1.0f },
                               Shape { MSEGBaseEditor::sine16Id, 17, 1.0f } })
    {
        surface().handleCurveMenuResult(shape.id, {});
        EXPECT_EQ(curveOf(curve()).points.size(), shape.points) << shape.id;
        EXPECT_NEAR(curve().evaluateSample(0.25f), shape.valueAtQuarter, 1e-4f) << shape.id;
    }

    // Without any frame drawn, the random redraw takes its columns from the grid parameters.
    grid(4, 4);
    surface().mode = 10;
    surface().handleCurveMenuResult(MSEGBaseEditor::brushRandomId, {});
    const auto free = curveOf(curve());
    // Four columns give five points when neighbouring columns share their edges; the Square brush
    // below needs two per column, hence eight.
    EXPECT_EQ(free.points.size(), 5u);
    for (const auto& bend : free.curvatures)
        EXPECT_EQ(bend.curve, 0.0f);
    surface().mode = BrushMode::Square;
    surface().handleCurveMenuResult(MSEGBaseEditor::brushRandomId, {});
    EXPECT_EQ(curveOf(curve()).points.size(), 8u);

    // "Add Point" inserts where the menu was opened.
    setCurve(curve(), { { 0, 0 }, { 1, 1 } }, { 0 });
    grid(8, 1);
    surface().mode = 10;
    surface().handleCurveMenuResult(MSEGBaseEditor::addPointId, at(0.3f, 0.7f));
    expectPoints(curveOf(curve()), { { 0, 0 }, { 0.3f, 0.7f }, { 1, 1 } });
}

// The clipboard must own its curve and not refer to the source, because the first processor and
// editor are destroyed at the end of the inner scope, before the second paste.
TEST(CurveClipboard, ACurveCopiedInOnePanelPastesIntoAnotherAndOutlivesTheWindow)
{
    CopyPasteManager::getInstance().isEmpty = 1;
    {
        EditorUnderTest app;
        setCurve(app.processor.msegData[0], { { 0, 0.2f }, { 0.4f, 0.9f }, { 1, 0.1f } }, { 0.5f, -0.25f }, 0.25f, 0.75f);
        app.surface(1).handleCurveMenuResult(MSEGBaseEditor::copyId, {});
        app.surface(3).handleCurveMenuResult(MSEGBaseEditor::pasteId, {});
        const auto pasted = curveOf(app.processor.msegData[2]);
        expectPoints(pasted, curveOf(app.processor.msegData[0]).points, 0.0f);
        EXPECT_EQ(pasted.curvatures.size(), 2u);
        EXPECT_EQ(pasted.phaseLeft, 0.25f);
        EXPECT_EQ(pasted.phaseRight, 0.75f);
        // This surface has the size the real editor gives it, so the expected pixel is computed
        // from its width. The cast truncates just as the marker placement does.
        const auto w = (float) app.surface(3).getWidth();
        EXPECT_EQ(app.surface(3).markerLeft.getX(), (int) (0.01f * w + 0.25f * 0.98f * w + 1.0f)) << "markers follow";
    }
    EditorUnderTest reopened;
    reopened.surface(2).handleCurveMenuResult(MSEGBaseEditor::pasteId, {});
    EXPECT_EQ(curveOf(reopened.processor.msegData[1]).points.size(), 3u);
}

TEST_F(Editing, SaveWritesACompactCurveDocumentThatLoadsBack)
{
    // Three bends for two segments: the surplus one is written and read back too, as the size
    // check on the loaded curve shows.
    setCurve(curve(), { { 0, 0.2f }, { 0.4f, 0.9f }, { 1, 0.1f } }, { 0.5f, -0.25f, 0.125f }, 0.25f, 0.75f);
    const auto folder = app.home.folder;
    ASSERT_TRUE(surface().saveMSEGToFile(folder.getChildFile("shape").getFullPathName()));
    const auto file = folder.getChildFile("shape.lfo");
    ASSERT_TRUE(file.existsAsFile());
    const auto text = file.loadFileAsString();
    EXPECT_FALSE(text.containsAnyOf(" \n\t")) << "compact";
    EXPECT_TRUE(text.startsWith("{\"curves\":[{\"curve\":0.5}"));

    // Only this test knows the loaded curve, so it is read without a lock.
    ThreadSafeMSEGData loaded;
    loaded.fromJson(nlohmann::json::parse(text.toStdString()));
    const auto saved = curveOf(curve());
    expectPoints(loaded, saved.points, 0.0f);
    ASSERT_EQ(loaded.curvatures.size(), 3u);
    EXPECT_EQ(loaded.curvatures[2].curve, 0.125f);
    EXPECT_EQ(loaded.phaseLeft, 0.25f);
    EXPECT_EQ(loaded.phaseRight, 0.75f);

    // A path with the extension keeps it, and a new save replaces the whole earlier file.
    setCurve(curve(), { { 0, 0 }, { 1, 1 } }, { 0 });
    ASSERT_TRUE(surface().saveMSEGToFile(file.getFullPathName()));
    EXPECT_FALSE(folder.getChildFile("shape.lfo.lfo").exists());
    // The new document is shorter than the old one. Any remainder of the old text behind it would
    // make the parser throw.
    EXPECT_EQ(nlohmann::json::parse(file.loadFileAsString().toStdString())["points"].size(), 2u);

    // Three paths must be refused: an empty one, a relative one, and one whose folder does not
    // exist. Saving may not create that folder either.
    for (const auto& bad : { juce::String(), juce::String("relative/shape"),
                             folder.getChildFile("missing/shape").getFullPathName() })
        EXPECT_FALSE(surface().saveMSEGToFile(bad)) << bad;
    EXPECT_FALSE(folder.getChildFile("missing").exists());
}

TEST(CurveSaveDialog, ADialogStillOpenWhenTheSurfaceGoesIsDiscarded)
{
    EditorUnderTest app;
    auto s = std::make_unique<SurfaceUnderTest>(app, 1);
    s->surface.handleCurveMenuResult(MSEGBaseEditor::saveToDiskId, {});
    ASSERT_NE(s->surface.fileChooser, nullptr);
    pumpMessages();
    // Without a desktop file dialog JUCE shows its own, a modal component.
    if (! juce::FileChooser::isPlatformDialogAvailable())
        EXPECT_GT(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    s.reset();
    pumpMessages();
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_EQ(app.home.folder.findChildFiles(juce::File::findFiles, true, "*.lfo").size(), 0);
}
