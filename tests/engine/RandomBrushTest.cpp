/*
 * Checks the curves that MSEGData::randomBrush draws for a mode, a number of columns, a number of
 * value steps and a flag telling the generator's redraw from the editor's. As the heights are
 * random, the tests check what holds for any draw: point counts, x positions, fixed zeros and the
 * set of allowed levels. Where chance matters, they repeat the draw often enough to make a false
 * failure very unlikely.
 */
#include "engine/ThreadSafeMSEGData.h"
#include <gtest/gtest.h>
#include <cmath>
#include <set>

using namespace kvn;

namespace
{
// The expected count is pointsPerColumn * columns + extraPoints. Triangular with 3 columns gives 2
// * 3 + 1 = 7, the extra point closing the last column.
struct ShapeSize
{
    BrushMode mode;
    int pointsPerColumn;
    int extraPoints;
};

void expectWellFormed(const MSEGData& curve, const std::string& what)
{
    // Stops here on a curve that is too short, before front() and back() could read an empty
    // vector.
    ASSERT_GE(curve.points.size(), 2u) << what;
    EXPECT_EQ(curve.points.front().x, 0.0f) << what;
    EXPECT_EQ(curve.points.back().x, 1.0f) << what;
    // Each curvature belongs to the segment between two neighbouring points.
    EXPECT_EQ(curve.curvatures.size(), curve.points.size() - 1) << what;
    for (size_t i = 0; i < curve.points.size(); ++i)
    {
        // Equal x values are allowed, because a vertical edge is two points at the same x.
        if (i > 0)
            EXPECT_LE(curve.points[i - 1].x, curve.points[i].x) << what << " point " << i;
        EXPECT_GE(curve.points[i].y, 0.0f) << what;
        EXPECT_LE(curve.points[i].y, 1.0f) << what;
    }
    for (const auto& curvature : curve.curvatures)
        EXPECT_EQ(curvature.curve, 0.0f) << what;
}
} // namespace

TEST(RandomBrush, PointCountsFollowTheModeAndColumns)
{
    const ShapeSize sizes[] = {
        { BrushMode::Free, 1, 1 },     { BrushMode::Triangle, 1, 1 }, { BrushMode::Square, 2, 0 },
        { BrushMode::Pulse, 4, 0 },    { BrushMode::SawTooth, 2, 0 }, { BrushMode::Ramp, 2, 0 },
        { BrushMode::Triangular, 2, 1 },
    };
    MSEGData curve;
    for (const auto& size : sizes)
        for (int columns = 1; columns <= MSEGData::maxBrushColumns; ++columns)
            for (bool fromAudio : { false, true })
            {
                // Column counts divisible by three use one step and the others four, so both
                // continuous and quantised heights are covered. The curve is reused, so each draw
                // must also replace the points of the one before.
                curve.randomBrush(size.mode, columns, columns % 3 == 0 ? 1 : 4, fromAudio);
                const auto what = "mode " + std::to_string(size.mode) + ", " + std::to_string(columns) + " columns";
                EXPECT_EQ(curve.points.size(), (size_t) (size.pointsPerColumn * columns + size.extraPoints)) << what;
                expectWellFormed(curve, what);
            }
}

TEST(RandomBrush, DrawsTheColumnShapes)
{
    MSEGData curve;
    curve.randomBrush(BrushMode::Square, 4, 2, false);
    ASSERT_EQ(curve.points.size(), 8u);
    ASSERT_EQ(curve.curvatures.size(), 7u);
    const float xs[] = { 0.0f, 0.25f, 0.25f, 0.5f, 0.5f, 0.75f, 0.75f, 1.0f };
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(curve.points[i].x, xs[i]) << i;
        const float y = curve.points[i].y;
        // Two steps allow the heights 0, 1/2 and 1, which floats hold exactly, so plain equality
        // works.
        EXPECT_TRUE(y == 0.0f || y == 0.5f || y == 1.0f) << y;
        if (i % 2 == 1)
            EXPECT_EQ(y, curve.points[i - 1].y) << "a square column is flat";
    }

    curve.randomBrush(BrushMode::Pulse, 1, 1, false);
    ASSERT_EQ(curve.points.size(), 4u);
    // The height is random, so it is read from the first point; the rest of the shape must follow
    // from it.
    const float v = curve.points[0].y;
    const MSEGPoint pulse[] = { { 0.0f, v }, { 0.5f, v }, { 0.5f, 0.0f }, { 1.0f, 0.0f } };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(curve.points[i].x, pulse[i].x) << i;
        EXPECT_EQ(curve.points[i].y, pulse[i].y) << i;
    }

    curve.randomBrush(BrushMode::Triangular, 2, 1, false);
    ASSERT_EQ(curve.points.size(), 5u);
    const float triangularX[] = { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f };
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(curve.points[i].x, triangularX[i]) << i;
        // Even points are the column edges and lie at 0; odd points are the peaks at the column
        // centres, whose height is random.
        if (i % 2 == 0)
            EXPECT_EQ(curve.points[i].y, 0.0f) << i;
    }

    curve.randomBrush(BrushMode::SawTooth, 3, 1, false);
    for (size_t i = 1; i < curve.points.size(); i += 2)
        EXPECT_EQ(curve.points[i].y, 0.0f) << "a saw tooth falls to 0";
    curve.randomBrush(BrushMode::Ramp, 3, 1, false);
    for (size_t i = 0; i < curve.points.size(); i += 2)
        EXPECT_EQ(curve.points[i].y, 0.0f) << "a ramp rises from 0";
}

TEST(RandomBrush, StepsQuantiseTheValues)
{
    MSEGData curve;
    std::set<float> levels;
    // Each draw gives 33 points, so 40 draws give 1320 values, enough for all five levels to turn
    // up almost surely. An extra level would fail the comparison too.
    for (int draw = 0; draw < 40; ++draw)
    {
        curve.randomBrush(BrushMode::Free, 32, 4, false);
        for (const auto& point : curve.points)
            levels.insert(point.y);
    }
    EXPECT_EQ(levels, (std::set<float> { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f }));

    bool offGrid = false;
    for (int draw = 0; draw < 10 && ! offGrid; ++draw)
    {
        curve.randomBrush(BrushMode::Free, 32, 1, false);
        // A multiple of 1/24 covers halves, thirds and quarters, among others. A single value off
        // that grid shows that the heights are not held to such steps.
        for (const auto& point : curve.points)
            offGrid = offGrid || std::fmod(point.y * 24.0f, 1.0f) != 0.0f;
    }
    EXPECT_TRUE(offGrid) << "one step gives continuous values";
}

TEST(RandomBrush, TheGeneratorsRedrawContinuesFromTheLastValue)
{
    for (BrushMode mode : { BrushMode::Free, BrushMode::Triangle })
    {
        MSEGData curve;
        int editorStartsElsewhere = 0;
        for (int draw = 0; draw < 20; ++draw)
        {
            // Read before the first draw as well, so a newly made curve must already have a point.
            const float last = curve.points.back().y;
            curve.randomBrush(mode, 8, 1, true);
            EXPECT_EQ(curve.points.front().y, last);

            const float lastBeforeEditor = curve.points.back().y;
            curve.randomBrush(mode, 8, 1, false);
            // The comparison adds 1 when the editor's draw starts at a different height.
            editorStartsElsewhere += curve.points.front().y != lastBeforeEditor;
        }
        // A random start may happen to equal the last value, so a few matches out of 20 are
        // tolerated.
        EXPECT_GT(editorStartsElsewhere, 15);
    }
}

TEST(RandomBrush, KeepsPhasesAndBrushAndCopesWithUnknownModesAndEmptyCurves)
{
    MSEGData curve;
    curve.phaseLeft = 0.2f;
    curve.phaseRight = 0.7f;
    curve.brushMode = BrushMode::Ramp;
    // None of these values selects a shape, so the draw must leave both lists empty, even when the
    // curve held points before.
    for (int mode : { 0, 25, 80, -10 })
    {
        curve.randomBrush(static_cast<BrushMode>(mode), 8, 4, true);
        EXPECT_TRUE(curve.points.empty()) << mode;
        EXPECT_TRUE(curve.curvatures.empty()) << mode;
    }

    // An emptied curve has no last value to continue from: the redraw starts at 0.
    curve.randomBrush(BrushMode::Free, 4, 4, true);
    ASSERT_EQ(curve.points.size(), 5u);
    EXPECT_EQ(curve.points.front().y, 0.0f);
    EXPECT_EQ(curve.phaseLeft, 0.2f);
    EXPECT_EQ(curve.phaseRight, 0.7f);
    // The brush stays Ramp although the last draw used Free: the mode passed in is not stored.
    EXPECT_EQ(curve.brushMode, BrushMode::Ramp);

    // Grid values outside 1..32 columns are held to that range.
    curve.randomBrush(BrushMode::Pulse, 0, 4, false);
    // Zero columns are raised to one, which for Pulse means four points.
    EXPECT_EQ(curve.points.size(), 4u);
    curve.randomBrush(BrushMode::Pulse, 1000, 4, false);
    EXPECT_EQ(curve.points.size(), 4u * MSEGData::maxBrushColumns);
    // Pulse takes the most points per column of the modes tested here, so 4 * 32 = 128 is the
    // largest count the capacity has to hold.
    EXPECT_LE(curve.points.size(), MSEGData::brushCapacity);
}
