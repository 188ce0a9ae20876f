#pragma once

#include "engine/BrushMode.h"
#include <cstddef>
#include <vector>

namespace kvn
{
struct MSEGPoint
{
    float x = 0.0f;
    float y = 0.0f;
};

struct MSEGCurvature
{
    float curve = 0.0f;
};

// One modulation curve: points in the unit square joined by bent segments, plus the phase
// offsets of the two channels.
//
// The curve generator redraws a curve at random on the audio thread, which must not allocate.
// Every curve therefore keeps room for the largest random shape (four points per column at the
// largest grid) in both lists: the constructors reserve it, and copying into an existing curve
// reuses its storage instead of adopting the other curve's (a vector's copy assignment only ever
// grows capacity; moving is routed through the copy on purpose).
struct MSEGData
{
    // Fixed underlying type: a stored number outside the table is a valid value that reads as 4.
    enum SinePrecision : int
    {
        Segments4 = 0,
        Segments8 = 1,
        Segments16 = 2
    };

    static constexpr int maxBrushColumns = 32;
    static constexpr size_t brushCapacity = 4 * maxBrushColumns;

    MSEGData();
    MSEGData(const MSEGData& other);
    MSEGData& operator=(const MSEGData& other) = default;

    static MSEGData Sine(SinePrecision precision);

    // Replaces the curve by a random shape of `columns` equal columns. The caller holds the
    // curve's lock when the curve is shared.
    void randomBrush(BrushMode mode, int columns, int steps, bool fromAudioThread);

    // Bend of segment `segment`; a segment without a curvature entry is straight.
    float curvatureOf(size_t segment) const;

    // Inserts (x, y) at `index` (at most the number of points) with a straight segment after
    // it; the segment before it keeps the bend of the segment it was split from.
    void insertPoint(float x, float y, size_t index);

    // Where a segment bent by `curve` is at t (0..1) of its width, as a fraction of its rise:
    // the exponent k = 11 · curve; k > 0 starts slowly and ends steeply.
    static float bend(float t, float curve);

    float phaseLeft = 0.0f;
    float phaseRight = 0.0f;
    std::vector<MSEGPoint> points;
    std::vector<MSEGCurvature> curvatures;
    BrushMode brushMode = BrushMode::Free;

protected:
    void reserveBrushCapacity();
};
} // namespace kvn
