#include "engine/MSEGData.h"

#include <juce_core/juce_core.h>
#include <cmath>

namespace kvn
{
namespace
{
bool isKnownBrush(BrushMode mode)
{
    switch (mode)
    {
        case BrushMode::Free:
        case BrushMode::Triangle:
        case BrushMode::Square:
        case BrushMode::Pulse:
        case BrushMode::SawTooth:
        case BrushMode::Ramp:
        case BrushMode::Triangular:
            return true;
    }
    return false;
}

// The bend exponents (k, the curvature being k / 11) that round the straight pieces of a sampled
// sine into its shape: the first half of the period; the second half repeats it.
constexpr double sineBends4[] = { -1.78, 1.78 };
constexpr double sineBends8[] = { -0.33, -2.1, 2.1, 0.33 };
constexpr double sineBends16[] = { -0.08, -0.26, -0.6, -2.18, 2.18, 0.6, 0.26, 0.08 };
} // namespace

MSEGData::MSEGData()
{
    reserveBrushCapacity();
    points.push_back({ 0.0f, 0.0f });
    points.push_back({ 1.0f, 1.0f });
    curvatures.push_back({ 0.0f });
}

MSEGData::MSEGData(const MSEGData& other)
    : phaseLeft(other.phaseLeft), phaseRight(other.phaseRight), brushMode(other.brushMode)
{
    reserveBrushCapacity();
    points = other.points;
    curvatures = other.curvatures;
}

void MSEGData::reserveBrushCapacity()
{
    points.reserve(brushCapacity);
    curvatures.reserve(brushCapacity);
}

float MSEGData::curvatureOf(size_t segment) const
{
    return segment < curvatures.size() ? curvatures[segment].curve : 0.0f;
}

void MSEGData::insertPoint(float x, float y, size_t index)
{
    index = juce::jmin(index, points.size());
    // Bends missing from a short list count as straight; spelling them out keeps the new
    // point's bend at its own segment.
    if (curvatures.size() < index)
        curvatures.resize(index);
    points.insert(points.begin() + (std::ptrdiff_t) index, { x, y });
    curvatures.insert(curvatures.begin() + (std::ptrdiff_t) index, { 0.0f });
}

float MSEGData::bend(float t, float curve)
{
    if (std::abs(curve) < 0.001f)
        return t;
    const float k = 11.0f * curve;
    const float expMinusK = std::exp(-k);
    const double bent = (std::exp(((double) t - 1.0) * (double) k) - (double) expMinusK)
                        / (1.0 - (double) expMinusK);
    if (std::isfinite(bent))
        return static_cast<float>(bent);
    // Bends far beyond the editor's range overflow the formula; they tend to a step at the
    // segment's end (k > 0) or at its start (k < 0).
    if (k > 0.0f)
        return t >= 1.0f ? 1.0f : 0.0f;
    return t > 0.0f ? 1.0f : 0.0f;
}

MSEGData MSEGData::Sine(SinePrecision precision)
{
    const double* halfBends = sineBends4;
    int segments = 4;
    if (precision == Segments8)
    {
        halfBends = sineBends8;
        segments = 8;
    }
    else if (precision == Segments16)
    {
        halfBends = sineBends16;
        segments = 16;
    }

    MSEGData sine;
    sine.points.clear();
    sine.curvatures.clear();
    for (int i = 0; i < segments; ++i)
        sine.curvatures.push_back({ static_cast<float>(halfBends[i % (segments / 2)] / 11.0) });
    for (int i = 0; i < segments; ++i)
    {
        const float x = static_cast<float>(i) / static_cast<float>(segments);
        const double y = 0.5 + 0.5 * std::sin(2.0 * juce::MathConstants<double>::pi * x);
        sine.points.push_back({ x, static_cast<float>(y) });
    }
    sine.points.push_back({ 1.0f, 0.5f });
    return sine;
}

void MSEGData::randomBrush(BrushMode mode, int columns, int steps, bool fromAudioThread)
{
    // A curve emptied before (an unknown brush, an empty preset curve) has no last point; the
    // redrawn cycle then starts from 0.
    const float lastValue = points.empty() ? 0.0f : points.back().y;
    points.clear();
    curvatures.clear();
    if (! isKnownBrush(mode))
        return;

    // The grid's range; it bounds the work and keeps the shape inside the reserved storage.
    columns = juce::jlimit(1, maxBrushColumns, columns);
    reserveBrushCapacity();

    juce::Random random;
    random.setSeedRandomly();
    auto nextValue = [&random, steps]
    {
        if (steps < 2)
            return random.nextFloat();
        return static_cast<float>(random.nextInt(steps + 1)) / static_cast<float>(steps);
    };
    auto append = [this](float x, float y)
    {
        points.push_back({ x, y });
        curvatures.push_back({ 0.0f });
    };

    const bool joinedPoints = mode == BrushMode::Free || mode == BrushMode::Triangle;
    const float w = 1.0f / static_cast<float>(columns);
    if (mode == BrushMode::Triangular)
        append(0.0f, 0.0f);

    bool firstColumn = true;
    for (float x = 0.0f; x < 0.99f; x += w)
    {
        // The generator's redraw continues from where the previous cycle ended.
        const float v = firstColumn && fromAudioThread && joinedPoints ? lastValue : nextValue();
        firstColumn = false;
        switch (mode)
        {
            case BrushMode::Free:
            case BrushMode::Triangle:
                append(x, v);
                break;
            case BrushMode::Square:
                append(x, v);
                append(x + w, v);
                break;
            case BrushMode::Pulse:
                append(x, v);
                append(x + w / 2.0f, v);
                append(x + w / 2.0f, 0.0f);
                append(x + w, 0.0f);
                break;
            case BrushMode::SawTooth:
                append(x, v);
                append(x + w, 0.0f);
                break;
            case BrushMode::Ramp:
                append(x, 0.0f);
                append(x + w, v);
                break;
            case BrushMode::Triangular:
                append(x + w / 2.0f, v);
                append(x + w, 0.0f);
                break;
        }
    }

    if (joinedPoints)
    {
        points.push_back({ 1.0f, nextValue() });
    }
    else
    {
        points.back().x = 1.0f;
        curvatures.pop_back();
    }
}
} // namespace kvn
