/*
 * Checks the vertex and index lists that turn a curve's points and bends into drawable geometry,
 * comparing counts, coordinates and colours with values worked out by hand. All but the step-count
 * test change a Scene's input and call its build, which returns a fresh Output to examine. Curve
 * positions from 0 to 1 become drawing coordinates from -1 to 1, and vertical sizes are scaled by
 * the aspect so that shapes look even. Many index numbers follow from one rule: a segment of n
 * steps gives n + 1 positions, and the curve's last point is added once at the end.
 */
#include "curve_editor/CurveGeometry.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace kvn;
using namespace kvn::CurveGeometry;

namespace
{
// Some entries differ by one step per channel, such as (0, 145, 171) and (1, 146, 172). One step
// is 1/255, about 0.004, far above the tolerance of sameColour, so taking the wrong one of two
// near colours is noticed.
const Colours colours { juce::Colour(10, 49, 49),   juce::Colour(212, 195, 80), juce::Colour(0, 145, 171),
                        juce::Colour(227, 155, 32), juce::Colour(1, 146, 172),  juce::Colour(228, 156, 33),
                        juce::Colour(217, 197, 99), juce::Colour(239, 217, 111), juce::Colour(246, 229, 164) };

// The geometry of a curve with the surface's usual settings, adjustable per test.
struct Scene
{
    std::vector<MSEGPoint> points { { 0.0f, 0.0f }, { 1.0f, 1.0f } };
    std::vector<MSEGCurvature> bends { { 0.0f } };
    // Declared after the two vectors because members are initialised in declaration order. Tests
    // assign new points and bends later and expect build to see them, so the input has to refer to
    // the scene's own vectors.
    Input input { points, bends };

    Scene()
    {
        input.colours = colours;
        input.aspect = 2.0f;
        input.heightPixels = 200.0f;
    }

    Output build(GLLineRenderMode mode = GLLineRenderMode::Lines)
    {
        input.lineMode = mode;
        // A new output for each build, so a list that the chosen mode does not fill is empty. The
        // input, in contrast, keeps its changes from one build to the next.
        Output out;
        CurveGeometry::build(input, out);
        return out;
    }
};

// Alpha is left out, so a faded vertex still matches its colour; tests that care about alpha check
// it separately.
bool sameColour(const Vertex& v, juce::Colour c)
{
    return std::abs(v.r - c.getFloatRed()) < 1e-6f && std::abs(v.g - c.getFloatGreen()) < 1e-6f
           && std::abs(v.b - c.getFloatBlue()) < 1e-6f;
}
} // namespace

TEST(CurveGeometry, SegmentStepsStayWithinZeroTo200)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float x0, x1;
        unsigned steps;
    };
    // NaN and widths like -3.0e9 or infinity must be settled before the conversion to unsigned,
    // because C++ leaves converting a float that does not fit undefined.
    for (const auto& c : { Case { 0.0f, 1.0f, 200 }, Case { 0.0f, 0.5f, 100 }, Case { 0.25f, 0.25f, 0 },
                           Case { 0.6f, 0.4f, 0 }, Case { 0.0f, -3.0e9f, 0 }, Case { 0.0f, nan, 0 },
                           Case { nan, 1.0f, 0 }, Case { 0.0f, 1.0e30f, 200 }, Case { 0.0f, inf, 200 },
                           Case { 0.0f, 0.004f, 0 } })
        EXPECT_EQ(segmentSteps(c.x0, c.x1), c.steps) << c.x0 << " to " << c.x1;
}

TEST(CurveGeometry, DefaultCurveStepsAcrossTheCycleInBothModes)
{
    Scene scene;
    const auto lines = scene.build(GLLineRenderMode::Lines);
    // 201 stepped positions (t = j / 201) and the closing last point.
    ASSERT_EQ(lines.curveLine.vertices.size(), 202u);
    EXPECT_EQ(lines.curveLine.indices.size(), 202u);
    EXPECT_FLOAT_EQ(lines.curveLine.vertices[1].x, -1.0f + 2.0f / 201.0f);
    EXPECT_FLOAT_EQ(lines.curveLine.vertices.back().x, 1.0f);
    EXPECT_FLOAT_EQ(lines.curveLine.vertices.back().y, 1.0f);
    // The width is a fraction of the surface height: 0.006 * 200 = 1.2 pixels.
    EXPECT_FLOAT_EQ(lines.curveLineWidth, 0.006f * 200.0f);
    // 202 fill pairs, each but the last joined to the next.
    EXPECT_EQ(lines.fill.vertices.size(), 404u);
    // Two triangles, six indices, fill the space between neighbouring pairs.
    EXPECT_EQ(lines.fill.indices.size(), 201u * 6u);
    EXPECT_TRUE(lines.curveLineAA.vertices.empty());

    const auto band = scene.build(GLLineRenderMode::FakeAA);
    // 201 pieces with their joints and the closing piece.
    EXPECT_EQ(band.curveLineAA.vertices.size(), 202u * 4u);
    // A piece takes 6 indices for itself and 6 for the joint to the next one; the closing piece
    // has no next, so 201 * 12 + 6 = 2418.
    EXPECT_EQ(band.curveLineAA.indices.size(), 201u * 12u + 6u);
    EXPECT_TRUE(band.curveLine.vertices.empty());
    // A piece is 0.01 wide on each side of the curve, in y units, at right angles to it.
    const auto& p = band.curveLineAA.vertices;
    // Vertices 4 and 5 are the two sides of the second piece. Their x difference is brought into y
    // units first; without that a slanted band would measure too thin.
    const float halfWidth = std::hypot((p[4].x - p[5].x) * scene.input.aspect, p[4].y - p[5].y) / 2.0f;
    EXPECT_NEAR(halfWidth, 0.01f, 1e-5f);
    // The coordinate runs from 1 to -1 across the band, so it passes 0 on the curve itself.
    EXPECT_EQ(p[4].fakeTexCoord, 1.0f);
    EXPECT_EQ(p[5].fakeTexCoord, -1.0f);
}

TEST(CurveGeometry, ShortAndEmptyCurvesGiveOnlyWhatTheyHave)
{
    Scene scene;
    scene.points = { { 0.4f, 0.6f } };
    scene.bends.clear();
    auto single = scene.build();
    EXPECT_TRUE(single.hasCurve);
    // One point makes no segment, so only the closing point is left: one line vertex and one fill
    // pair with no neighbour to join.
    EXPECT_EQ(single.curveLine.vertices.size(), 1u);
    EXPECT_EQ(single.fill.vertices.size(), 2u);
    EXPECT_TRUE(single.fill.indices.empty());
    // Shadow and disc, no handle.
    EXPECT_EQ(single.pointDiscs.size(), 2u);

    scene.points.clear();
    auto empty = scene.build(GLLineRenderMode::FakeAA);
    EXPECT_FALSE(empty.hasCurve);
    EXPECT_TRUE(empty.curveLineAA.vertices.empty());
    EXPECT_EQ(empty.pointDiscs.size(), 0u);
    // Fourteen is also what an 8 by 4 grid gives in the next test: 9 vertical and 5 horizontal
    // lines.
    EXPECT_EQ(empty.grid.size(), 14u) << "the grid does not depend on the curve";

    // A bend list shorter than the segments draws the missing bends straight.
    scene.points = { { 0.0f, 0.0f }, { 0.5f, 1.0f }, { 1.0f, 0.0f } };
    auto shortBends = scene.build();
    // Two segments of width 0.5 give 101 positions each, plus the last point; the bends are still
    // empty from above.
    EXPECT_EQ(shortBends.curveLine.vertices.size(), 203u);
    // Vertex 150 is position 49 of the falling segment: t = 49 / 101, about 0.485, so the height
    // is 0.515 and y about 0.03.
    EXPECT_NEAR(shortBends.curveLine.vertices[150].y, 2.0f * (1.0f - (150.0f - 101.0f) / 101.0f) - 1.0f, 1e-4f);
}

TEST(CurveGeometry, GridLinesFollowTheGridCounts)
{
    struct Case
    {
        int gridX, gridY;
        size_t vertical, horizontal;
    };
    // A count of n draws n + 1 lines because both edges get one, but a count of 1 draws none on
    // its axis.
    for (const auto& c : { Case { 8, 4, 9, 5 }, Case { 1, 4, 0, 5 }, Case { 8, 1, 9, 0 }, Case { 1, 1, 0, 0 },
                           Case { 32, 24, 33, 25 } })
    {
        Scene scene;
        scene.input.gridX = c.gridX;
        scene.input.gridY = c.gridY;
        scene.input.snapX = c.gridX > 1;
        scene.input.snapY = c.gridY > 1;
        const auto out = scene.build();
        ASSERT_EQ(out.grid.size(), c.vertical + c.horizontal) << c.gridX << " x " << c.gridY;
        for (size_t j = 0; j < c.vertical; ++j)
        {
            // Vertical lines come first in the batch, so the horizontal ones begin at item
            // c.vertical.
            const auto line = out.grid.item(j).vertices;
            EXPECT_NEAR((line[0].x + line[1].x) / 2.0f, 2.0f * (float) j / (float) c.gridX - 1.0f, 1e-6f);
            EXPECT_NEAR(line[0].x - line[1].x, 0.006f, 1e-6f);
        }
        if (c.horizontal > 0)
        {
            // Horizontal lines are as many pixels thick as vertical ones.
            const auto line = out.grid.item(c.vertical).vertices;
            EXPECT_NEAR(line[0].y - line[2].y, 0.006f * scene.input.aspect, 1e-6f);
            // Vertex 0 is half a thickness above the centre, 0.003 * 2 = 0.006, which puts the
            // first line's centre on the bottom edge.
            EXPECT_FLOAT_EQ(line[0].y - 0.003f * scene.input.aspect, -1.0f);
        }
    }
}

TEST(CurveGeometry, FillReachesThePolaritysBaseline)
{
    for (const bool bipolar : { true, false })
    {
        Scene scene;
        scene.input.bipolar = bipolar;
        const auto out = scene.build();
        // Fill vertices alternate between curve and baseline, so 100 and 101 are the pair at
        // position 50.
        const auto& top = out.fill.vertices[100];
        const auto& bottom = out.fill.vertices[101];
        // A bipolar curve fills towards the middle line, a unipolar one to slightly below the
        // bottom edge at -1.
        EXPECT_FLOAT_EQ(bottom.y, bipolar ? 0.0f : -1.02f);
        EXPECT_FLOAT_EQ(bottom.x, top.x);
        EXPECT_FLOAT_EQ(top.a, 0.2f);
        EXPECT_FLOAT_EQ(bottom.a, 0.1f);
    }
}

TEST(CurveGeometry, HoveredSegmentAndHandleLightUp)
{
    Scene scene;
    scene.points = { { 0.0f, 0.0f }, { 0.25f, 1.0f }, { 0.5f, 0.0f }, { 1.0f, 1.0f } };
    scene.bends = { { 0.0f }, { 0.5f }, { 0.0f } };
    scene.input.hoveredCurvature = 2;
    const auto out = scene.build();
    const auto& strip = out.curveLine.vertices;
    // Segments 0 and 1 take 51 steps each; segment 2 (x 0.5..1) the next 101.
    const size_t start = 102;
    EXPECT_TRUE(sameColour(strip[start - 1], colours.lines));
    EXPECT_TRUE(sameColour(strip[start], colours.lines)) << "fades in from the plain colour";
    EXPECT_TRUE(sameColour(strip[start + 50], colours.linesHighlight));
    // The fade goes by the share of the segment and is complete at 0.05: step 2 gives (2 / 102) /
    // 0.05, a blend of about 0.39, while step 50 is long past it. The expected colour has 8-bit
    // channels, so the geometry has to round its blend the same way.
    const auto halfway = colours.lines.interpolatedWith(colours.linesHighlight, (2.0f / 102.0f) / 0.05f);
    EXPECT_TRUE(sameColour(strip[start + 2], halfway));

    // Discs: shadow, point, handle per point; the hovered handle is the eighth list.
    ASSERT_EQ(out.pointDiscs.size(), 11u);
    // The handle of segment i is item 3 * i + 2, so 8 is the hovered one and 5 its plain
    // neighbour.
    EXPECT_TRUE(sameColour(out.pointDiscs.item(8).vertices[0], colours.linesHighlight));
    EXPECT_TRUE(sameColour(out.pointDiscs.item(5).vertices[0], colours.lines));
    // Handle outlines have a batch of their own, so here the segment number is the index.
    EXPECT_TRUE(sameColour(out.handleOutlines.item(2).vertices[0], colours.linesHighlight));
}

TEST(CurveGeometry, PointsHandlesAndOutlinesInEachMode)
{
    Scene scene;
    scene.points = { { 0.0f, 0.2f }, { 0.5f, 1.0f }, { 1.0f, 0.0f } };
    // The second bend is nearly zero on purpose: an exponential ratio like the one below tends to
    // 0 / 0 as its exponent vanishes, so tiny bends must be taken as straight.
    scene.bends = { { 1.0f }, { 0.0005f } };
    scene.input.hoveredPoint = 1;

    const auto lines = scene.build(GLLineRenderMode::Lines);
    ASSERT_EQ(lines.pointDiscs.size(), 8u);
    // The shadow fades from opaque black at the centre to transparent at the rim.
    const auto shadow = lines.pointDiscs.item(0).vertices;
    // A centre and 16 rim vertices, drawn as 16 triangles of three indices.
    ASSERT_EQ(shadow.size(), 17u);
    EXPECT_EQ(shadow[0].a, 1.0f);
    EXPECT_EQ(shadow[1].a, 0.0f);
    EXPECT_NEAR(shadow[1].y - shadow[0].y, 0.0198f * scene.input.aspect, 1e-6f) << "the rim starts at the top";
    // Rim vertex 5 is four of sixteen steps past the top, a quarter turn to the right.
    EXPECT_NEAR(shadow[5].x - shadow[0].x, 0.0198f, 1e-6f) << "and runs clockwise";
    ASSERT_EQ(lines.pointDiscs.item(0).indices.size(), 48u);
    // The last triangle goes from rim vertex 16 back to 1; without that wrap a wedge of the disc
    // would be missing.
    EXPECT_EQ(lines.pointDiscs.item(0).indices[45], 0u);
    EXPECT_EQ(lines.pointDiscs.item(0).indices[46], 16u);
    EXPECT_EQ(lines.pointDiscs.item(0).indices[47], 1u);
    EXPECT_TRUE(sameColour(lines.pointDiscs.item(4).vertices[0], colours.linesHighlight)) << "the hovered point";
    EXPECT_TRUE(sameColour(lines.pointDiscs.item(1).vertices[0], colours.points));

    // Handles sit at the segment's middle in x and at its bent height at t = 0.5.
    const float bentHalf = (std::exp(-5.5f) - std::exp(-11.0f)) / (1.0f - std::exp(-11.0f));
    EXPECT_FLOAT_EQ(lines.pointDiscs.item(2).vertices[0].x, -0.5f);
    EXPECT_NEAR(lines.pointDiscs.item(2).vertices[0].y, 2.0f * (0.2f + 0.8f * bentHalf) - 1.0f, 1e-5f);
    EXPECT_NEAR(lines.pointDiscs.item(5).vertices[0].y, 0.0f, 1e-6f) << "a bend of 0.0005 is straight";

    // Rims as closed strips: three of points, two of handles, each batch of one width.
    ASSERT_EQ(lines.pointOutlines.size(), 3u);
    ASSERT_EQ(lines.handleOutlines.size(), 2u);
    const auto rim = lines.pointOutlines.item(1);
    EXPECT_EQ(rim.vertices.size(), 16u);
    EXPECT_EQ(rim.indices.size(), 17u);
    // An item's indices count from its own first vertex, hence 0 even for the second rim.
    EXPECT_EQ(rim.indices.back(), 0u) << "closed";
    // The first rim uses indices 0 to 16, so the marker follows at 17; without it a line would run
    // from one rim to the next.
    EXPECT_EQ(lines.pointOutlines.indices[17], stripRestart) << "each strip drawn on its own";
    EXPECT_FLOAT_EQ(lines.pointOutlineWidth, 0.007f * 200.0f);
    EXPECT_FLOAT_EQ(lines.handleOutlineWidth, 0.005f * 200.0f);
    EXPECT_TRUE(lines.outlinesAA.vertices.empty());

    // One draw call draws a batch's items in order: the second disc's indices follow the first's.
    EXPECT_EQ(lines.pointDiscs.indices[48], 17u);

    const auto band = scene.build(GLLineRenderMode::FakeAA);
    // Here points and handles share one batch, three rings and two, with a point's handle right
    // after it.
    ASSERT_EQ(band.outlinesAA.size(), 5u);
    const auto ring = band.outlinesAA.item(0).vertices;
    ASSERT_EQ(ring.size(), 32u);
    EXPECT_EQ(ring[0].fakeTexCoord, -1.0f);
    EXPECT_EQ(ring[1].fakeTexCoord, 1.0f);
    EXPECT_NEAR(ring[0].y - ring[1].y, (0.012f - 0.006f) * scene.input.aspect, 1e-6f);
    // Outer and inner vertices alternate, so the last of the 16 quads joins the pair 30, 31 back
    // to 0, 1.
    const std::vector<unsigned> ringEnd { 30, 31, 1, 30, 1, 0 };
    const auto indices = band.outlinesAA.item(0).indices;
    ASSERT_EQ(indices.size(), 96u);
    EXPECT_EQ(std::vector<unsigned>(indices.end() - 6, indices.end()), ringEnd);
    // A handle's ring is filled to its centre.
    EXPECT_FLOAT_EQ(band.outlinesAA.item(1).vertices[1].x, -0.5f);
    EXPECT_TRUE(band.pointOutlines.vertices.empty());

    // In a brush mode nothing of the points is drawn.
    scene.input.mode = 30;
    const auto brush = scene.build(GLLineRenderMode::FakeAA);
    EXPECT_EQ(brush.pointDiscs.size(), 0u);
    EXPECT_EQ(brush.outlinesAA.size(), 0u);
    EXPECT_FALSE(brush.curveLineAA.vertices.empty());
}

TEST(CurveGeometry, ColumnPhaseBarsTrailsAndDots)
{
    Scene scene;
    scene.input.columnGrid = 8;
    scene.input.hoveredColumn = 2;
    scene.input.phaseLeft = -0.5f;
    scene.input.phaseRight = 0.5f;
    scene.input.hoveredMarker = 1;
    const auto out = scene.build();

    const auto& column = out.columnHighlight.vertices;
    ASSERT_EQ(column.size(), 4u);
    // Column 2 of 8 runs from 2 * 2 / 8 - 1 = -0.5 to 2 * 3 / 8 - 1 = -0.25.
    EXPECT_FLOAT_EQ(column[0].x, -0.5f);
    EXPECT_FLOAT_EQ(column[2].x, -0.25f);
    EXPECT_FLOAT_EQ(column[0].a, 0.5f);

    // Phases are already drawing coordinates and are not scaled again; vertex 0 lies 0.0015 to the
    // right of the phase.
    EXPECT_FLOAT_EQ(out.phaseLineLeft.vertices[0].x, -0.5f + 0.0015f);
    EXPECT_TRUE(sameColour(out.phaseLineLeft.vertices[0], colours.offsetLeft));
    EXPECT_TRUE(sameColour(out.phaseLineRight.vertices[0], colours.highlight)) << "hovered marker";

    // Item 0 is the bar and item 1 the tail, which fades from 0.13 to nothing at its far edge.
    // Both are built around x = 0 instead of at a play position.
    ASSERT_EQ(out.trailLeft.size(), 2u);
    EXPECT_FLOAT_EQ(out.trailLeft.item(0).vertices[0].x, 0.001f);
    EXPECT_FLOAT_EQ(out.trailLeft.item(1).vertices[0].a, 0.13f);
    EXPECT_FLOAT_EQ(out.trailLeft.item(1).vertices[3].a, 0.0f);
    EXPECT_FLOAT_EQ(out.trailLeft.item(1).vertices[3].x, -1.0f) << "the edge the trail shader moves";
    EXPECT_TRUE(sameColour(out.trailRight.item(0).vertices[0], colours.playRight));
    ASSERT_EQ(out.dotLeft.vertices.size(), 17u);
    EXPECT_NEAR(out.dotLeft.vertices[1].y, 0.01f * scene.input.aspect, 1e-6f);

    scene.input.hoveredColumn = -1;
    const auto none = scene.build();
    // With no column hovered the quad is still there, but its sides share one x and it covers
    // nothing.
    EXPECT_FLOAT_EQ(none.columnHighlight.vertices[0].x, none.columnHighlight.vertices[2].x) << "zero width";
}
