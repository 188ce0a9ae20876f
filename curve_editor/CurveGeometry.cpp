/*
 * Turns a curve and the state of its editor into vertex and index lists, in surface coordinates
 * from -1 to 1 on both axes, without making a GL call. build empties the output, adds the
 * background shapes, then runs CurveBuilder if there are points, and in mode 10 adds the points
 * and handles. The helpers only append, and they offset their indices by the vertices already in
 * the list, so many shapes can share one. The line mode chooses between plain line strips and
 * bands made of triangles. Round shapes and line thicknesses are corrected by the aspect, width
 * over height, so they look even in pixels.
 */
#include "curve_editor/CurveGeometry.h"

#include <cmath>

namespace kvn::CurveGeometry
{
namespace
{
// Corners 1 and 2 are the diagonal both triangles share, so callers must list corners in zigzag
// order; going round the rectangle would make the triangles overlap and leave a gap.
constexpr unsigned quadIndices[] = { 0, 1, 2, 1, 2, 3 };
// The 17 entries of the sine and cosine tables and the closing indices in ringItem depend on this
// count.
constexpr int rimSteps = 16;
// Half widths and radii down to the handle ring are in horizontal surface units, of which the
// surface is 2 wide. A grid line is 0.006 wide, about 4.3 pixels on a surface of 1419.
constexpr float gridHalfWidth = 0.003f;
constexpr float phaseBarHalfWidth = 0.0015f;
constexpr float playLineHalfWidth = 0.001f;
constexpr float trailAlpha = 0.13f;
constexpr float dotRadius = 0.01f;
constexpr float shadowRadius = 0.0198f;
constexpr float pointRadius = 0.009f;
// The ring from 0.006 to 0.012 is centred on the point's radius of 0.009, so it straddles the
// disc's edge.
constexpr float pointRingOuter = 0.012f;
constexpr float pointRingInner = 0.006f;
constexpr float handleRadius = 0.006375f;
constexpr float handleRingOuter = 0.0085f;
// Measured in vertical surface units, unlike the radii above; see bandPiece.
constexpr float bandHalfWidth = 0.01f;
// Line strip widths as fractions of the surface's height in pixels.
constexpr float curveWidthFactor = 0.006f;
constexpr float pointOutlineWidthFactor = 0.007f;
constexpr float handleOutlineWidthFactor = 0.005f;
// The unipolar fill reaches just below the bottom edge of the curve area.
constexpr float unipolarBaseline = -1.02f;
constexpr float fillTopAlpha = 0.2f;
constexpr float fillBottomAlpha = 0.1f;
// A hovered segment's highlight fades in and out over this part of it.
constexpr float highlightFade = 0.05f;

Vertex vertex(float x, float y, juce::Colour colour, float alpha)
{
    // The given alpha replaces the colour's own.
    return { x, y, colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(), alpha };
}

Vertex vertex(float x, float y, juce::Colour colour)
{
    return vertex(x, y, colour, colour.getFloatAlpha());
}

LineVertex lineVertex(float x, float y, juce::Colour colour, float fakeTexCoord)
{
    // fakeTexCoord is -1 on one edge of a band and 1 on the other, so it interpolates to 0 along
    // the middle.
    return { x, y, colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(), colour.getFloatAlpha(),
             fakeTexCoord };
}

float surface(float v)
{
    // Maps curve coordinates from 0 to 1 onto the surface: 0.25 becomes -0.5.
    return 2.0f * v - 1.0f;
}

template <typename VertexType>
void appendQuad(List<VertexType>& list, std::initializer_list<VertexType> corners)
{
    // Must be read before the corners go in, as it is the index of the first of them.
    const auto base = (unsigned) list.vertices.size();
    list.vertices.insert(list.vertices.end(), corners);
    for (const auto i : quadIndices)
        list.indices.push_back(base + i);
}

template <typename VertexType>
void beginItem(Batch<VertexType>& batch)
{
    // Called before an item's data is appended, so the sizes are where the item begins. It ends
    // where the next one begins, or at the end of the list.
    batch.vertexStarts.push_back(batch.vertices.size());
    batch.indexStarts.push_back(batch.indices.size());
}

template <typename VertexType>
void appendQuadItem(Batch<VertexType>& batch, std::initializer_list<VertexType> corners)
{
    beginItem(batch);
    appendQuad(batch, corners);
}

// A filled 16-sided disc: the centre, then the rim; 16 triangles.
void fan(List<Vertex>& list, float cx, float cy, float radius, float aspect, juce::Colour centre, juce::Colour rim)
{
    const auto base = (unsigned) list.vertices.size();
    const auto& sines = sinTable();
    const auto& cosines = cosTable();
    // Entry 0 of both tables is 0, so k = 0 lands on the centre and 1 to 16 on the rim.
    for (size_t k = 0; k <= rimSteps; ++k)
        list.vertices.push_back(vertex(cx + radius * sines[k], cy + radius * cosines[k] * aspect, k == 0 ? centre : rim));
    for (unsigned k = 1; k < rimSteps; ++k)
        list.indices.insert(list.indices.end(), { base, base + k, base + k + 1 });
    // The sixteenth triangle joins the last rim vertex to the first.
    list.indices.insert(list.indices.end(), { base, base + rimSteps, base + 1 });
}

void fanItem(Batch<Vertex>& batch, float cx, float cy, float radius, float aspect, juce::Colour centre, juce::Colour rim)
{
    beginItem(batch);
    fan(batch, cx, cy, radius, aspect, centre, rim);
}

// A band ring: outer vertex (fakeTexCoord -1) and inner vertex (+1) per rim step, each pair
// joined to the next by two triangles, the last pair to the first.
void ringItem(Batch<LineVertex>& batch, float cx, float cy, float outer, float inner, float aspect, juce::Colour colour)
{
    beginItem(batch);
    const auto base = (unsigned) batch.vertices.size();
    const auto& sines = sinTable();
    const auto& cosines = cosTable();
    for (size_t k = 1; k <= rimSteps; ++k)
    {
        batch.vertices.push_back(lineVertex(cx + outer * sines[k], cy + outer * cosines[k] * aspect, colour, -1.0f));
        batch.vertices.push_back(lineVertex(cx + inner * sines[k], cy + inner * cosines[k] * aspect, colour, 1.0f));
    }
    // Step k owns vertices 2k (outer) and 2k + 1 (inner), so each pass joins one pair to the next.
    for (unsigned k = 0; k + 1 < rimSteps; ++k)
        for (const unsigned i : { 2 * k, 2 * k + 1, 2 * k + 3, 2 * k, 2 * k + 3, 2 * k + 2 })
            batch.indices.push_back(base + i);
    // 30 and 31 are the last pair, 0 and 1 the first.
    for (const unsigned i : { 30u, 31u, 1u, 30u, 1u, 0u })
        batch.indices.push_back(base + i);
}

// A rim as a closed line strip, ended by the restart index.
void closedStripItem(Batch<Vertex>& batch, float cx, float cy, float radius, float aspect, juce::Colour colour)
{
    beginItem(batch);
    const auto base = (unsigned) batch.vertices.size();
    const auto& sines = sinTable();
    const auto& cosines = cosTable();
    for (size_t k = 1; k <= rimSteps; ++k)
        batch.vertices.push_back(vertex(cx + radius * sines[k], cy + radius * cosines[k] * aspect, colour));
    for (unsigned k = 0; k < rimSteps; ++k)
        batch.indices.push_back(base + k);
    // Repeating the first vertex closes the rim. The restart index after it keeps the next item in
    // the batch from being joined to this one.
    batch.indices.push_back(base);
    batch.indices.push_back(stripRestart);
}

void columnHighlight(const Input& in, List<Vertex>& list)
{
    // At least 1, so the divisions below are defined.
    const float n = (float) juce::jmax(1, in.columnGrid);
    const float c = (float) in.hoveredColumn;
    // Column 2 of 8 spans 0.25 to 0.375, which is -0.5 to -0.25 on the surface. The limits squash
    // a column outside the grid to zero width: -1 gives two edges at -1.0, and nothing shows.
    const float x0 = surface(juce::jlimit(0.0f, 1.0f, c / n));
    const float x1 = surface(juce::jlimit(0.0f, 1.0f, (c + 1.0f) / n));
    const auto colour = in.colours.grid;
    appendQuad(list, { vertex(x0, -1.0f, colour, 0.5f), vertex(x0, 1.0f, colour, 0.5f), vertex(x1, -1.0f, colour, 0.5f),
                       vertex(x1, 1.0f, colour, 0.5f) });
}

void gridLines(const Input& in, Batch<LineVertex>& lines)
{
    const auto colour = in.colours.grid;
    // A count of 1 draws no line on that axis, not even the borders.
    if (in.snapX)
        for (int j = 0; j <= in.gridX; ++j)
        {
            // Both borders are included: a count of 4 gives five lines, at -1, -0.5, 0, 0.5 and 1.
            const float x = 2.0f * (float) j / (float) in.gridX - 1.0f;
            appendQuadItem(lines, { lineVertex(x + gridHalfWidth, 1.0f, colour, 1.0f),
                                    lineVertex(x - gridHalfWidth, 1.0f, colour, -1.0f),
                                    lineVertex(x + gridHalfWidth, -1.0f, colour, 1.0f),
                                    lineVertex(x - gridHalfWidth, -1.0f, colour, -1.0f) });
        }
    if (in.snapY)
        for (int j = 0; j <= in.gridY; ++j)
        {
            const float y = 2.0f * (float) j / (float) in.gridY - 1.0f;
            // A vertical unit covers fewer pixels on a wide surface, so the aspect scales the
            // width to match the upright lines.
            const float d = gridHalfWidth * in.aspect;
            appendQuadItem(lines, { lineVertex(-1.0f, y + d, colour, 1.0f), lineVertex(1.0f, y + d, colour, 1.0f),
                                    lineVertex(-1.0f, y - d, colour, -1.0f), lineVertex(1.0f, y - d, colour, -1.0f) });
        }
}

void phaseBar(float p, juce::Colour colour, List<Vertex>& list)
{
    // p is already in surface units, unlike the coordinates of the points.
    appendQuad(list, { vertex(p + phaseBarHalfWidth, -1.0f, colour), vertex(p + phaseBarHalfWidth, 1.0f, colour),
                       vertex(p - phaseBarHalfWidth, -1.0f, colour), vertex(p - phaseBarHalfWidth, 1.0f, colour) });
}

// The play line, and behind it the trail, whose far edge the trail shader moves to -speed.
void trail(juce::Colour colour, Batch<Vertex>& trail)
{
    // Both quads are built around x = 0 and hold no play position, so it has to be applied when
    // they are drawn.
    appendQuadItem(trail, { vertex(playLineHalfWidth, -1.0f, colour), vertex(playLineHalfWidth, 1.0f, colour),
                            vertex(-playLineHalfWidth, -1.0f, colour), vertex(-playLineHalfWidth, 1.0f, colour) });
    appendQuadItem(trail, { vertex(0.0f, -1.0f, colour, trailAlpha), vertex(0.0f, 1.0f, colour, trailAlpha),
                            vertex(-1.0f, -1.0f, colour, 0.0f), vertex(-1.0f, 1.0f, colour, 0.0f) });
}

// The highlight weight along a hovered segment: full in the middle, fading at both ends.
float highlightWeight(float t)
{
    // With a fade of 0.05, t = 0.02 gives 0.4, and so does t = 0.98 at the other end.
    if (t < highlightFade)
        return t / highlightFade;
    if (t > 1.0f - highlightFade)
        return (1.0f - t) / highlightFade;
    return 1.0f;
}

// The curve from its first to its last point: the fill below it and the line strip or band.
class CurveBuilder
{
public:
    CurveBuilder(const Input& in, Output& out)
        : input(in), output(out), baseline(in.bipolar ? 0.0f : unipolarBaseline), band(in.lineMode == GLLineRenderMode::FakeAA)
    {
        // Needs at least one point, which the free function build checks. Starting at the first
        // point gives the first band piece zero length.
        const auto& first = in.points.front();
        previous = { surface(first.x), surface(first.y) };
    }

    void build()
    {
        const auto& points = input.points;
        juce::Colour colour = input.colours.lines;
        for (size_t i = 0; i + 1 < points.size(); ++i)
        {
            const auto& from = points[i];
            const auto& to = points[i + 1];
            // A segment without a stored curvature gets a bend of 0.
            const float bend = i < input.curvatures.size() ? input.curvatures[i].curve : 0.0f;
            const bool hovered = (int) i == input.hoveredCurvature;
            const unsigned steps = segmentSteps(from.x, to.x);
            for (unsigned j = 0; j <= steps; ++j)
            {
                // Dividing by steps + 1 keeps t below 1, because the end point is added by the
                // next segment or by the closing step. A segment 0.125 wide has 25 steps, so t
                // runs from 0 to 25/26.
                const float t = (float) j / (float) (steps + 1);
                colour = hovered ? input.colours.lines.interpolatedWith(input.colours.linesHighlight, highlightWeight(t))
                                 : input.colours.lines;
                const float x = surface(from.x) + t * (surface(to.x) - surface(from.x));
                // x advances evenly; the bend shapes only how far y has moved from one point to
                // the next.
                const float y = surface(from.y + (to.y - from.y) * MSEGData::bend(t, bend));
                step(x, y, colour, false);
            }
        }
        // The last point closes the curve in the colour of the last step.
        step(surface(points.back().x), surface(points.back().y), colour, true);
    }

private:
    void step(float x, float y, juce::Colour colour, bool closing)
    {
        auto& fill = output.fill;
        const auto c = (unsigned) fill.vertices.size();
        // Each step adds a column of two vertices, one on the curve and one on the baseline.
        fill.vertices.push_back(vertex(x, y, colour, fillTopAlpha));
        fill.vertices.push_back(vertex(x, baseline, colour, fillBottomAlpha));
        // These triangles use c + 2 and c + 3, which the next step adds. The final step must
        // therefore be the closing one, or the indices would point past the end.
        if (! closing)
            fill.indices.insert(fill.indices.end(), { c, c + 2, c + 1, c + 2, c + 3, c + 1 });

        if (band)
            bandPiece({ x, y }, colour, closing);
        else
        {
            output.curveLine.indices.push_back((unsigned) output.curveLine.vertices.size());
            output.curveLine.vertices.push_back(vertex(x, y, colour));
        }
    }

    // A piece of the band from the previous position to this one, with a joint that closes the
    // gap to the next piece.
    void bandPiece(juce::Point<float> q, juce::Colour colour, bool closing)
    {
        const float a = input.aspect;
        const float dx = q.x - previous.x;
        const float dy = q.y - previous.y;
        // Scaling dx by the aspect measures the length in vertical units, so the band is equally
        // thick in every direction.
        const float length = std::sqrt(dy * dy + (a * dx) * (a * dx));
        juce::Point<float> offset { -dy / a, a * dx };
        // The perpendicular, scaled to the half width. At aspect 3 a horizontal piece is offset by
        // 0.01 in y, and a vertical one by 0.01 / 3 in x, which is the same number of pixels. Very
        // short pieces keep the tiny offset above, which avoids a division by zero.
        if (length > 0.0001f)
            offset = { -dy * bandHalfWidth / (length * a), a * dx * bandHalfWidth / length };

        auto& list = output.curveLineAA;
        const auto c = (unsigned) list.vertices.size();
        const auto p = previous;
        list.vertices.push_back(lineVertex(p.x + offset.x, p.y + offset.y, colour, 1.0f));
        list.vertices.push_back(lineVertex(p.x - offset.x, p.y - offset.y, colour, -1.0f));
        list.vertices.push_back(lineVertex(q.x + offset.x, q.y + offset.y, colour, 1.0f));
        list.vertices.push_back(lineVertex(q.x - offset.x, q.y - offset.y, colour, -1.0f));
        list.indices.insert(list.indices.end(), { c, c + 2, c + 1, c + 2, c + 3, c + 1 });
        // The joint reaches to c + 4 and c + 5, the first two vertices of the next piece. They sit
        // at the same position but are offset along that piece's own direction.
        if (! closing)
            list.indices.insert(list.indices.end(), { c + 2, c + 4, c + 3, c + 4, c + 5, c + 3 });
        previous = q;
    }

    const Input& input;
    Output& output;
    const float baseline;
    const bool band;
    juce::Point<float> previous;
};

void pointsAndHandles(const Input& in, Output& out)
{
    const auto& points = in.points;
    const bool band = in.lineMode == GLLineRenderMode::FakeAA;
    const float a = in.aspect;
    const auto& colours = in.colours;
    out.pointOutlineWidth = pointOutlineWidthFactor * in.heightPixels;
    out.handleOutlineWidth = handleOutlineWidthFactor * in.heightPixels;
    for (size_t k = 0; k < points.size(); ++k)
    {
        const float cx = surface(points[k].x);
        const float cy = surface(points[k].y);
        // The shadow goes in before the point's disc, so drawing in list order puts the disc on
        // top. It fades from black to transparent at its rim.
        fanItem(out.pointDiscs, cx, cy, shadowRadius, a, juce::Colours::black, juce::Colours::transparentBlack);

        const auto pointColour = (int) k == in.hoveredPoint ? colours.linesHighlight : colours.points;
        fanItem(out.pointDiscs, cx, cy, pointRadius, a, pointColour, pointColour);
        if (band)
            ringItem(out.outlinesAA, cx, cy, pointRingOuter, pointRingInner, a, pointColour);
        else
            closedStripItem(out.pointOutlines, cx, cy, pointRadius, a, pointColour);

        // The last point starts no segment, so it has no handle.
        if (k + 1 == points.size())
            break;
        const auto& next = points[k + 1];
        const float bend = k < in.curvatures.size() ? in.curvatures[k].curve : 0.0f;
        // The middle of the segment in surface units: 2 * (x0 + x1) / 2 - 1. Points at 0.2 and 0.6
        // put the handle at -0.2.
        const float hx = points[k].x + next.x - 1.0f;
        const float hy = surface(points[k].y + (next.y - points[k].y) * MSEGData::bend(0.5f, bend));
        const auto handleColour = (int) k == in.hoveredCurvature ? colours.linesHighlight : colours.lines;
        fanItem(out.pointDiscs, hx, hy, handleRadius, a, handleColour, handleColour);
        if (band)
            ringItem(out.outlinesAA, hx, hy, handleRingOuter, 0.0f, a, handleColour);
        else
            closedStripItem(out.handleOutlines, hx, hy, handleRadius, a, handleColour);
    }
}

std::array<float, 17> rimTable(double (*function)(double))
{
    std::array<float, 17> table {};
    // Entry 0 stays 0 for the centre of a fan; entry k + 1 holds the angle of k sixteenths of a
    // turn.
    for (size_t k = 0; k < rimSteps; ++k)
        table[k + 1] = (float) function((double) k * juce::MathConstants<double>::pi / 8.0);
    return table;
}
} // namespace

const std::array<float, 17>& sinTable()
{
    static const auto table = rimTable([](double v) { return std::sin(v); });
    return table;
}

const std::array<float, 17>& cosTable()
{
    static const auto table = rimTable([](double v) { return std::cos(v); });
    return table;
}

unsigned segmentSteps(float x0, float x1)
{
    // The full width of the curve gets 200 steps, so a segment 0.125 wide gets 25.
    const float steps = (x1 - x0) * 200.0f;
    // Converting a negative, NaN or huge float to unsigned is undefined; a preset can bring any.
    if (! (steps > 0.0f))
        return 0;
    // The cap is checked before the conversion, so the cast only sees values below 200.
    return steps >= 200.0f ? 200u : (unsigned) steps;
}

void Output::clear()
{
    // A list added to Output must be emptied here too: the helpers only append, so old shapes
    // would otherwise be drawn again.
    columnHighlight.clear();
    grid.clear();
    phaseLineLeft.clear();
    phaseLineRight.clear();
    trailLeft.clear();
    trailRight.clear();
    dotLeft.clear();
    dotRight.clear();
    hasCurve = false;
    fill.clear();
    curveLine.clear();
    curveLineWidth = 0.0f;
    curveLineAA.clear();
    pointDiscs.clear();
    pointOutlines.clear();
    handleOutlines.clear();
    outlinesAA.clear();
}

void build(const Input& in, Output& out)
{
    // Cleared, not freed: a rebuild reuses the room of the previous one.
    out.clear();
    columnHighlight(in, out.columnHighlight);
    gridLines(in, out.grid);
    // Marker 0 is the left phase bar and 1 the right; the hovered one takes the highlight colour.
    phaseBar(in.phaseLeft, in.hoveredMarker == 0 ? in.colours.highlight : in.colours.offsetLeft, out.phaseLineLeft);
    phaseBar(in.phaseRight, in.hoveredMarker == 1 ? in.colours.highlight : in.colours.offsetRight, out.phaseLineRight);
    trail(in.colours.playLeft, out.trailLeft);
    trail(in.colours.playRight, out.trailRight);
    // The dots are built around the origin, so like the trails they are moved into place when
    // drawn.
    fan(out.dotLeft, 0.0f, 0.0f, dotRadius, in.aspect, in.colours.playLeft, in.colours.playLeft);
    fan(out.dotRight, 0.0f, 0.0f, dotRadius, in.aspect, in.colours.playRight, in.colours.playRight);

    // CurveBuilder reads the first and last point, so it must not run on an empty curve.
    out.hasCurve = ! in.points.empty();
    if (out.hasCurve)
    {
        out.curveLineWidth = curveWidthFactor * in.heightPixels;
        CurveBuilder(in, out).build();
    }
    // Points and handles are edited in free editing only.
    if (in.mode == 10)
        pointsAndHandles(in, out);
}
} // namespace kvn::CurveGeometry
