/*
 * Covers curves made of points and bends: their evaluation, their JSON form, the insertion of
 * points and the storage they reserve. A test fills a curve through setCurve or fromJson and then
 * reads it back through evaluateSample or directly from its lists. Bend i shapes the segment from
 * point i to point i + 1, so one more point than bends is enough. Expected bends come from
 * bentValue, a formula separate from the tested code, and whole curves are compared by
 * expectSameCurve.
 */
#include "engine/ThreadSafeMSEGData.h"
#include <BinaryData.h>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace kvn;
using nlohmann::json;

namespace
{
// Replaces the two lists only; phases and brush stay as they were. Neither list is checked, so
// tests can pass lengths that do not match.
void setCurve(ThreadSafeMSEGData& curve, std::vector<MSEGPoint> points, std::vector<MSEGCurvature> curvatures)
{
    curve.points.assign(points.begin(), points.end());
    curve.curvatures.assign(curvatures.begin(), curvatures.end());
}

void setCurve(ThreadSafeMSEGData& curve, const MSEGData& shape)
{
    setCurve(curve, shape.points, shape.curvatures);
}

MSEGData squareShape()
{
    MSEGData square;
    // Two points share x 0.5, which makes a vertical step. Exactly at 0.5 the earlier point
    // counts, so the value there is still 1.
    square.points = { { 0.0f, 1.0f }, { 0.5f, 1.0f }, { 0.5f, 0.0f }, { 1.0f, 0.0f } };
    square.curvatures = { { 0.0f }, { 0.0f }, { 0.0f }, { 0.0f } };
    return square;
}

// The bend of the evaluation, written out independently: e^(-k) in single precision, the rest in
// double precision.
float bentValue(float t, float curvature)
{
    // The result is 0 at t 0 and 1 at t 1. For curvature 0.5 and t 0.5, k is 5.5 and the value
    // (0.0639 - 0.0041) / 0.9959, about 0.06. A curvature of 0 would divide by zero, so callers
    // use this for bent segments only.
    const float k = 11.0f * curvature;
    const float expMinusK = std::exp(-k);
    return (float) ((std::exp((t - 1.0) * k) - expMinusK) / (1.0 - expMinusK));
}

void expectSameCurve(const MSEGData& a, const MSEGData& b)
{
    // Sizes are asserted first because the loops index both curves by the length of a. The values
    // must match exactly, and the brush is left out of the comparison.
    ASSERT_EQ(a.points.size(), b.points.size());
    ASSERT_EQ(a.curvatures.size(), b.curvatures.size());
    for (size_t i = 0; i < a.points.size(); ++i)
    {
        EXPECT_EQ(a.points[i].x, b.points[i].x) << i;
        EXPECT_EQ(a.points[i].y, b.points[i].y) << i;
    }
    for (size_t i = 0; i < a.curvatures.size(); ++i)
        EXPECT_EQ(a.curvatures[i].curve, b.curvatures[i].curve) << i;
    EXPECT_EQ(a.phaseLeft, b.phaseLeft);
    EXPECT_EQ(a.phaseRight, b.phaseRight);
}
} // namespace

TEST(MSEGData, EvaluatesTheBuiltInAndEmbeddedShapes)
{
    struct Case
    {
        const char* name;
        MSEGData shape;
        float x, expected;
    };
    MSEGData heldShort;
    // The last point stops at 0.9. Such a curve is expected to hold the value of its last point,
    // 0.3, everywhere, even at x 0 where the first point says 0.8.
    heldShort.points = { { 0.0f, 0.8f }, { 0.9f, 0.3f } };
    const Case cases[] = {
        { "default", MSEGData(), 0.0f, 0.0f },
        { "default", MSEGData(), 0.25f, 0.25f },
        { "default", MSEGData(), 1.0f, 1.0f },
        { "sine8", MSEGData::Sine(MSEGData::Segments8), 0.0f, 0.5f },
        { "sine8", MSEGData::Sine(MSEGData::Segments8), 0.25f, 1.0f },
        { "sine8", MSEGData::Sine(MSEGData::Segments8), 0.5f, 0.5f },
        { "sine8", MSEGData::Sine(MSEGData::Segments8), 0.75f, 0.0f },
        { "sine8", MSEGData::Sine(MSEGData::Segments8), 1.0f, 0.5f },
        { "short of the end", heldShort, 0.0f, 0.3f },
        { "short of the end", heldShort, 0.5f, 0.3f },
        { "short of the end", heldShort, 1.0f, 0.3f },
        { "square", squareShape(), 0.25f, 1.0f },
        { "square", squareShape(), 0.5f, 1.0f },
        { "square", squareShape(), 0.75f, 0.0f },
    };
    // One object serves all cases, so anything left over from the previous shape would show up in
    // the next.
    ThreadSafeMSEGData curve;
    for (const auto& c : cases)
    {
        setCurve(curve, c.shape);
        EXPECT_NEAR(curve.evaluateSample(c.x), c.expected, 1e-6f) << c.name << " at " << c.x;
    }
}

TEST(MSEGData, BendsASegmentFromOneThousandthOn)
{
    struct Case
    {
        float curvature;
        bool bent;
    };
    // The limit of 0.001 is included and applies to the size of the bend, whatever its sign.
    const Case cases[] = { { 0.0009f, false }, { -0.0009f, false }, { 0.001f, true }, { -0.001f, true },
                           { 0.5f, true },     { -1.0f, true },     { 1.0f, true } };
    ThreadSafeMSEGData curve;
    for (const auto& c : cases)
    {
        // A single segment from 0 to 1 makes the evaluated value equal to the bend formula itself,
        // with no scaling on top.
        setCurve(curve, { { 0.0f, 0.0f }, { 1.0f, 1.0f } }, { { c.curvature } });
        for (float t : { 0.1f, 0.5f, 0.9f })
        {
            const float expected = c.bent ? bentValue(t, c.curvature) : t;
            EXPECT_FLOAT_EQ(curve.evaluateSample(t), expected) << c.curvature << " at " << t;
            // Even the smallest bend is visible in a float: for 0.001, k is 0.011 and the value at
            // 0.5 is about 0.4986.
            if (c.bent)
                EXPECT_NE(curve.evaluateSample(t), t) << c.curvature;
        }
        // A positive bend starts slowly, a negative one steeply.
        if (c.bent)
            EXPECT_EQ(curve.evaluateSample(0.5f) < 0.5f, c.curvature > 0.0f) << c.curvature;
    }
}

TEST(MSEGData, EveryEvaluationStaysInsideTheListsAndFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        std::vector<MSEGPoint> points;
        std::vector<MSEGCurvature> curvatures;
    };
    // Only finiteness is required of these shapes, as most of them have no meaningful value to
    // compare with.
    const Case cases[] = {
        { "empty", {}, {} },
        { "one point", { { 0.0f, 0.7f } }, { { 0.5f } } },
        { "no bends", { { 0.0f, 0.0f }, { 0.5f, 1.0f }, { 1.0f, 0.0f } }, {} },
        { "descending", { { 0.0f, 0.0f }, { 0.8f, 1.0f }, { 0.2f, 0.5f }, { 1.0f, 0.0f } }, { { 0.3f } } },
        { "nan point", { { 0.0f, 0.0f }, { nan, 0.5f }, { 1.0f, 1.0f } }, { { 0.0f } } },
        { "nan value", { { 0.0f, nan }, { 1.0f, 1.0f } }, { { 0.0f } } },
        { "infinite x", { { 0.0f, 0.0f }, { inf, 1.0f } }, { { 0.2f } } },
        { "huge bends", { { 0.0f, 0.0f }, { 0.5f, 1.0f }, { 1.0f, 0.0f } }, { { 100.0f }, { -100.0f } } },
    };
    ThreadSafeMSEGData curve;
    for (const auto& c : cases)
    {
        setCurve(curve, c.points, c.curvatures);
        // The positions go past both ends of the curve and include NaN, which compares false with
        // everything and so can slip through a range check.
        for (float x : { -0.5f, 0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.999f, 1.0f, 1.5f, nan })
            EXPECT_TRUE(std::isfinite(curve.evaluateSample(x))) << c.name << " at " << x;
    }

    setCurve(curve, {}, {});
    EXPECT_EQ(curve.evaluateSample(0.5f), 0.0f);
    // A bend list shorter than the segments leaves the segments without an entry straight.
    setCurve(curve, { { 0.0f, 0.0f }, { 0.5f, 1.0f }, { 1.0f, 0.0f } }, { { 0.8f } });
    // 0.75 is halfway along the second segment, which falls from 1 to 0, so a straight line gives
    // 0.5.
    EXPECT_FLOAT_EQ(curve.evaluateSample(0.75f), 0.5f);
    // 0.25 is halfway along the first segment, which rises from 0 to 1, so the bend is taken at t
    // 0.5.
    EXPECT_FLOAT_EQ(curve.evaluateSample(0.25f), bentValue(0.5f, 0.8f));
}

TEST(MSEGData, SineHasTheSegmentsAndBendsOfItsPrecision)
{
    struct Case
    {
        int precision;
        std::vector<double> halfBends;
    };
    // Each list holds the bends of half a cycle, and the second half repeats them. The unknown
    // precision 7 must give the same shape as 0.
    const Case cases[] = {
        { 0, { -1.78, 1.78 } },
        { 7, { -1.78, 1.78 } },
        { 1, { -0.33, -2.1, 2.1, 0.33 } },
        { 2, { -0.08, -0.26, -0.6, -2.18, 2.18, 0.6, 0.26, 0.08 } },
    };
    for (const auto& c : cases)
    {
        const auto sine = MSEGData::Sine(static_cast<MSEGData::SinePrecision>(c.precision));
        // Precision 1 lists 4 bends, which makes 8 segments and 9 points.
        const size_t segments = 2 * c.halfBends.size();
        ASSERT_EQ(sine.points.size(), segments + 1) << c.precision;
        ASSERT_EQ(sine.curvatures.size(), segments) << c.precision;
        for (size_t i = 0; i < segments; ++i)
        {
            // The listed numbers are exponents, and dividing by 11 undoes the factor that
            // evaluation applies. For precision 1 and i = 5, the index wraps to 1 and gives -2.1 /
            // 11, about -0.1909.
            EXPECT_EQ(sine.curvatures[i].curve, (float) (c.halfBends[i % c.halfBends.size()] / 11.0)) << i;
            // x is rounded to float before it enters the sine, which the exact comparison of y
            // depends on.
            const float x = (float) i / (float) segments;
            EXPECT_EQ(sine.points[i].x, x);
            EXPECT_EQ(sine.points[i].y, (float) (0.5 + 0.5 * std::sin(2.0 * juce::MathConstants<double>::pi * x)));
        }
        // The loop stops at the start of the last segment, so the closing point is checked
        // separately.
        EXPECT_EQ(sine.points.back().x, 1.0f);
        EXPECT_EQ(sine.points.back().y, 0.5f);
        EXPECT_EQ(sine.phaseLeft, 0.0f);
        EXPECT_EQ(sine.brushMode, BrushMode::Free);
    }
    EXPECT_FLOAT_EQ(MSEGData::Sine(MSEGData::Segments8).curvatures[1].curve, -0.19090909f);
}

TEST(MSEGData, WritesTheCurveDocument)
{
    ThreadSafeMSEGData curve;
    setCurve(curve, { { 0.0f, 0.0f }, { 0.5f, 1.0f }, { 1.0f, 0.0f } }, { { 0.0f }, { 0.0f }, { 0.0f } });
    // Starts as an array to show that toJson replaces whatever the document held instead of adding
    // to it.
    json document = json::array({ 1, 2 });
    curve.toJson(document);
    // The JSON library keeps object keys sorted, so the text can be compared as a whole.
    EXPECT_EQ(document.dump(), R"({"curves":[{"curve":0.0},{"curve":0.0},{"curve":0.0}],"phase_left":0.0,)"
                               R"("phase_right":0.0,"points":[{"x":0.0,"y":0.0},{"x":0.5,"y":1.0},{"x":1.0,"y":0.0}]})");

    setCurve(curve, {}, {});
    // Reuses the filled document, so entries of the earlier curve would be noticed. Empty lists
    // are written as [] and not left out.
    curve.toJson(document);
    EXPECT_EQ(document.dump(), R"({"curves":[],"phase_left":0.0,"phase_right":0.0,"points":[]})");
}

TEST(MSEGData, DocumentRoundTripKeepsEverythingButTheBrush)
{
    ThreadSafeMSEGData source;
    // Two points share x 0.3 and must come back in the same order, since swapping them would turn
    // the step around.
    setCurve(source, { { 0.0f, 0.1f }, { 0.3f, 0.7f }, { 0.3f, 0.2f }, { 1.0f, 0.9f } },
             { { 0.25f }, { -0.3f }, { 0.001f }, { 0.7f } });
    source.phaseLeft = 0.3f;
    source.phaseRight = 0.85f;
    source.brushMode = BrushMode::Pulse;
    json document;
    source.toJson(document);

    ThreadSafeMSEGData target;
    // Differs from the brush of the source, so a brush carried through the document would be
    // noticed.
    target.brushMode = BrushMode::Ramp;
    target.fromJson(document);
    expectSameCurve(target, source);
    EXPECT_EQ(target.brushMode, BrushMode::Ramp);
    EXPECT_EQ(source.brushMode, BrushMode::Pulse);
}

TEST(MSEGData, ReadsDocumentsWithoutPhasesAsPhaseZero)
{
    ThreadSafeMSEGData curve;
    // Both phases start away from 0, so the zeros checked afterwards must come from the reading.
    curve.phaseLeft = 0.4f;
    curve.phaseRight = 0.6f;
    // Whole numbers are accepted for coordinates, and the key "other" is ignored.
    curve.fromJson(json::parse(R"({"points":[{"x":0,"y":1},{"x":1,"y":0}],"curves":[{"curve":0.5}],"other":3})"));
    EXPECT_EQ(curve.phaseLeft, 0.0f);
    EXPECT_EQ(curve.phaseRight, 0.0f);
    ASSERT_EQ(curve.points.size(), 2u);
    EXPECT_EQ(curve.points[0].y, 1.0f);
    EXPECT_EQ(curve.curvatures[0].curve, 0.5f);
}

TEST(MSEGData, MalformedDocumentsThrowAndLeaveTheCurveAsItWas)
{
    // The first document has only one of the two phases, which is an error although leaving out
    // both is allowed. Several others go wrong only after a valid part, so a reader that stored
    // values as it went would leave a mixed curve.
    const char* documents[] = {
        R"({"points":[{"x":0,"y":0},{"x":1,"y":1}],"curves":[{"curve":0}],"phase_left":0.2})",
        R"({"curves":[{"curve":0}]})",
        R"({"points":[{"x":0,"y":0}]})",
        R"({"points":[{"x":0,"y":0},{"x":1}],"curves":[]})",
        R"({"points":[{"x":0,"y":"0.5"}],"curves":[]})",
        R"({"points":[{"x":0,"y":true}],"curves":[]})",
        R"({"points":[{"x":0,"y":0}],"curves":[{"bend":0}]})",
        R"({"points":{"a":{"x":0,"y":0}},"curves":[]})",
        R"({"points":[[0,0]],"curves":[]})",
        R"({"points":[],"curves":[],"phase_left":0.1,"phase_right":null})",
        R"([1,2,3])",
        R"("curve")",
        R"(null)",
    };
    ThreadSafeMSEGData curve;
    // A shape with 17 points and phases other than 0 makes even a partial overwrite visible.
    setCurve(curve, MSEGData::Sine(MSEGData::Segments16));
    curve.phaseLeft = 0.25f;
    curve.phaseRight = 0.5f;
    MSEGData before = curve;
    for (const auto* text : documents)
    {
        EXPECT_THROW(curve.fromJson(json::parse(text)), json::exception) << text;
        // Compared after each document, so the first one that damages the curve is the one
        // reported.
        expectSameCurve(curve, before);
    }
    // A missing key is reported as out_of_range, a narrower type than the json::exception accepted
    // in the loop.
    EXPECT_THROW(curve.fromJson(json::parse(documents[0])), json::out_of_range);
}

TEST(MSEGData, EmbeddedShapesReadAndEvaluate)
{
    struct Case
    {
        const char* resource;
        size_t points;
        float x, expected;
    };
    const Case cases[] = {
        { "triangle_lfo", 3, 0.25f, 0.5f },  { "triangle_lfo", 3, 0.75f, 0.5f }, { "square_lfo", 4, 0.5f, 1.0f },
        { "square_lfo", 4, 0.75f, 0.0f },    { "ramp_up_lfo", 2, 0.3f, 0.3f },   { "ramp_down_lfo", 2, 0.3f, 0.7f },
        { "sine_lfo", 17, 0.25f, 1.0f },     { "sine_lfo", 17, 0.75f, 0.0f },
    };
    for (const auto& c : cases)
    {
        int size = 0;
        // Gives null for an unknown name. The size it fills in marks the end of the text, so
        // parsing does not rely on a terminator.
        const char* text = BinaryData::getNamedResource(c.resource, size);
        ASSERT_NE(text, nullptr) << c.resource;
        ThreadSafeMSEGData curve;
        curve.phaseLeft = 0.5f;
        curve.fromJson(json::parse(text, text + size));
        EXPECT_EQ(curve.points.size(), c.points) << c.resource;
        EXPECT_EQ(curve.curvatures.size(), c.points) << "one bend per point, the last one unused";
        EXPECT_EQ(curve.phaseLeft, 0.0f);
        EXPECT_NEAR(curve.evaluateSample(c.x), c.expected, 1e-6f) << c.resource << " at " << c.x;
    }
}

TEST(MSEGData, AddPointSplitsTheSegment)
{
    ThreadSafeMSEGData curve;
    curve.curvatures[0].curve = 0.4f;
    // The third argument is the index the new point takes, here between the two points of the
    // default curve. The left part keeps the bend 0.4 and the right part starts straight.
    curve.addPoint(0.5f, 0.2f, 1);
    ASSERT_EQ(curve.points.size(), 3u);
    EXPECT_EQ(curve.points[1].x, 0.5f);
    EXPECT_EQ(curve.points[1].y, 0.2f);
    EXPECT_EQ(curve.points[2].y, 1.0f);
    ASSERT_EQ(curve.curvatures.size(), 2u);
    EXPECT_EQ(curve.curvatures[0].curve, 0.4f);
    EXPECT_EQ(curve.curvatures[1].curve, 0.0f);

    // With bends missing from a preset, the new point still gets its own straight segment.
    setCurve(curve, { { 0.0f, 0.0f }, { 0.4f, 1.0f }, { 1.0f, 0.0f } }, {});
    // Three segments need three bends although the list was empty, so the missing entries are
    // filled with 0 as well.
    curve.addPoint(0.7f, 0.5f, 2);
    ASSERT_EQ(curve.points.size(), 4u);
    EXPECT_EQ(curve.points[2].x, 0.7f);
    ASSERT_EQ(curve.curvatures.size(), 3u);
    for (const auto& curvature : curve.curvatures)
        EXPECT_EQ(curvature.curve, 0.0f);
}

TEST(MSEGData, CurvesKeepRoomForTheLargestRandomShape)
{
    // Checks capacity and not size, because reserved room is what lets a later redraw fill the
    // lists without allocating.
    auto expectRoom = [](const MSEGData& curve, const char* what)
    {
        EXPECT_GE(curve.points.capacity(), MSEGData::brushCapacity) << what;
        EXPECT_GE(curve.curvatures.capacity(), MSEGData::brushCapacity) << what;
    };
    ThreadSafeMSEGData curve;
    expectRoom(curve, "constructed");
    curve.fromJson(json::parse(R"({"points":[{"x":0,"y":0},{"x":1,"y":1}],"curves":[]})"));
    expectRoom(curve, "after fromJson");

    // Copying a vector does not promise to keep its spare capacity, so the room has to be reserved
    // again for the copy.
    MSEGData copy = curve;
    expectRoom(copy, "copy");
    MSEGData assigned;
    // Assigning from a temporary may take over its storage, so the temporary's own room matters as
    // well.
    assigned = MSEGData::Sine(MSEGData::Segments4);
    expectRoom(assigned, "assigned from a temporary");
    // The cast selects the assignment of the base class, so only the shape is replaced and the
    // object stays a ThreadSafeMSEGData.
    static_cast<MSEGData&>(curve) = MSEGData::Sine(MSEGData::Segments16);
    expectRoom(curve, "assigned shape");
    EXPECT_EQ(curve.points.size(), 17u);
}
