#include "engine/MSEGData.h"

namespace kvn
{
MSEGData::MSEGData()
    : points { { 0.0f, 0.0f }, { 1.0f, 1.0f } }, curvatures { { 0.0f } }
{
}

MSEGData MSEGData::Sine(SinePrecision)
{
    return MSEGData();
}

void MSEGData::randomBrush(BrushMode, int, int, bool)
{
}
} // namespace kvn
