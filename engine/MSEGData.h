#pragma once

#include "engine/BrushMode.h"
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

struct MSEGData
{
    enum SinePrecision
    {
        Segments4 = 0,
        Segments8 = 1,
        Segments16 = 2
    };

    MSEGData();

    static MSEGData Sine(SinePrecision precision);
    void randomBrush(BrushMode mode, int columns, int steps, bool fromAudioThread);

    float phaseLeft = 0.0f;
    float phaseRight = 0.0f;
    std::vector<MSEGPoint> points;
    std::vector<MSEGCurvature> curvatures;
    BrushMode brushMode = BrushMode::Free;
};
} // namespace kvn
