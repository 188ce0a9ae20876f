#pragma once

#include "curve_editor/GLLineRenderMode.h"
#include "curve_editor/GLUtils.h"
#include "engine/MSEGData.h"
#include <juce_graphics/juce_graphics.h>
#include <array>
#include <vector>

// The curve surface's picture as vertex and index lists, computed from one copy of the curve and
// the editing model's hover state. Pure functions: no OpenGL, no locks, nothing shared, so the
// render thread only uploads what they return. Positions are surface coordinates (-1..1 on
// both axes; a curve x or value v is 2v - 1); the vertex shaders add the inlay.
namespace kvn::CurveGeometry
{
using GLUtils::LineVertex;
using GLUtils::Vertex;

// One drawn list.
template <typename VertexType>
struct List
{
    std::vector<VertexType> vertices;
    std::vector<unsigned> indices;

    void clear()
    {
        vertices.clear();
        indices.clear();
    }
};

// Separates the line strips of one list: drawn with primitive restart on, each strip is drawn as
// if on its own.
constexpr unsigned stripRestart = 0xffffffffu;

// Many small items (grid lines, discs, rings, rims) in one list, drawn by a single call in the
// order they were added, exactly as one call per item would draw them; the starts keep each
// item's place.
template <typename VertexType>
struct Batch : List<VertexType>
{
    std::vector<size_t> vertexStarts, indexStarts;

    size_t size() const { return vertexStarts.size(); }

    // Item i: its vertices, and its indices counted from its first vertex.
    List<VertexType> item(size_t i) const
    {
        const auto vertexEnd = i + 1 < size() ? vertexStarts[i + 1] : this->vertices.size();
        auto indexEnd = i + 1 < size() ? indexStarts[i + 1] : this->indices.size();
        if (indexEnd > indexStarts[i] && this->indices[indexEnd - 1] == stripRestart)
            --indexEnd;
        List<VertexType> list;
        list.vertices.assign(this->vertices.begin() + (std::ptrdiff_t) vertexStarts[i],
                             this->vertices.begin() + (std::ptrdiff_t) vertexEnd);
        for (auto k = indexStarts[i]; k < indexEnd; ++k)
            list.indices.push_back(this->indices[k] - (unsigned) vertexStarts[i]);
        return list;
    }

    void clear()
    {
        List<VertexType>::clear();
        vertexStarts.clear();
        indexStarts.clear();
    }
};

struct Colours
{
    juce::Colour grid, highlight, offsetLeft, offsetRight, playLeft, playRight, points, lines, linesHighlight;
};

struct Input
{
    const std::vector<MSEGPoint>& points;
    const std::vector<MSEGCurvature>& curvatures;
    // The phase offsets as surface x.
    float phaseLeft = -1.0f;
    float phaseRight = -1.0f;
    // Width over height of the surface: sizes in y are multiplied by it, so that discs and line
    // widths come out about as many pixels high as wide.
    float aspect = 1.0f;
    bool bipolar = true;
    // 10 free editing, otherwise a brush.
    int mode = 10;
    int hoveredPoint = -1;
    int hoveredCurvature = -1;
    int hoveredMarker = -1;
    int hoveredColumn = -1;
    // The column count the hovered column was found with.
    int columnGrid = 8;
    int gridX = 8;
    int gridY = 4;
    bool snapX = true;
    bool snapY = true;
    // Viewport height in pixels: line strip widths are fractions of it.
    float heightPixels = 200.0f;
    GLLineRenderMode lineMode = GLLineRenderMode::Lines;
    Colours colours;
};

struct Output
{
    List<Vertex> columnHighlight;
    // One item per grid line.
    Batch<LineVertex> grid;
    List<Vertex> phaseLineLeft, phaseLineRight;
    // Play line and trail of each channel, built at x = 0; uniforms move them.
    Batch<Vertex> trailLeft, trailRight;
    List<Vertex> dotLeft, dotRight;

    // False for a curve without points: fill and curve then keep what they showed.
    bool hasCurve = false;
    List<Vertex> fill;
    // Mode Lines: one line strip of width curveLineWidth.
    List<Vertex> curveLine;
    float curveLineWidth = 0.0f;
    // Mode FakeAA: the anti-aliased band.
    List<LineVertex> curveLineAA;

    // Free editing only: shadow, disc and bend handle of each point, in that order.
    Batch<Vertex> pointDiscs;
    // Mode Lines: the rims of the points and of the handles as closed line strips, each batch
    // of one width.
    Batch<Vertex> pointOutlines, handleOutlines;
    float pointOutlineWidth = 0.0f;
    float handleOutlineWidth = 0.0f;
    // Mode FakeAA: the rings of each point and its handle, in that order.
    Batch<LineVertex> outlinesAA;

    void clear();
};

// Rim directions of the 16-sided discs: entry 0 is 0 (a disc's centre); entry k + 1 is
// sin(k·π/8) and cos(k·π/8), so rims start at the top and run clockwise.
const std::array<float, 17>& sinTable();
const std::array<float, 17>& cosTable();

// Stepped positions of a segment from x0 to x1, not counting its end: 200 for a full-width
// segment. Widths that are negative, not a number or beyond the cycle are limited to 0..200.
unsigned segmentSteps(float x0, float x1);

// Everything the surface draws, into `out` (whose earlier contents are replaced).
void build(const Input& in, Output& out);
} // namespace kvn::CurveGeometry
