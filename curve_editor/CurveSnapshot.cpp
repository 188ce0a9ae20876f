#include "curve_editor/CurveSnapshot.h"

#include <cstring>

namespace kvn
{
namespace
{
using ScopedLock = juce::SpinLock::ScopedLockType;

// Bitwise, so that a curve holding NaN (a document may bring one) still equals itself.
template <typename T>
bool sameBits(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

bool unchanged(const ThreadSafeMSEGData& curve, const MSEGData& seen)
{
    return sameBits(curve.points, seen.points) && sameBits(curve.curvatures, seen.curvatures)
           && sameBits(curve.phaseLeft, seen.phaseLeft) && sameBits(curve.phaseRight, seen.phaseRight);
}

// An edit on a curve that another thread replaces without pause gives up after this many tries
// rather than keep the message thread spinning; the user's gesture then has no effect.
constexpr int maxRewriteAttempts = 1000;
} // namespace

void copyCurve(const ThreadSafeMSEGData& curve, std::vector<MSEGPoint>& points,
               std::vector<MSEGCurvature>& curvatures, float& phaseLeft, float& phaseRight)
{
    for (;;)
    {
        size_t pointCount = 0;
        size_t curvatureCount = 0;
        {
            const ScopedLock scope(curve.lock);
            pointCount = curve.points.size();
            curvatureCount = curve.curvatures.size();
        }
        points.reserve(pointCount);
        curvatures.reserve(curvatureCount);

        const ScopedLock scope(curve.lock);
        // The curve may have grown since its size was read; then make room again.
        if (curve.points.size() > points.capacity() || curve.curvatures.size() > curvatures.capacity())
            continue;
        points = curve.points;
        curvatures = curve.curvatures;
        phaseLeft = curve.phaseLeft;
        phaseRight = curve.phaseRight;
        return;
    }
}

void copyCurve(const ThreadSafeMSEGData& curve, MSEGData& copy)
{
    copyCurve(curve, copy.points, copy.curvatures, copy.phaseLeft, copy.phaseRight);
    const ScopedLock scope(curve.lock);
    copy.brushMode = curve.brushMode;
}

bool rewriteCurve(ThreadSafeMSEGData& curve, const std::function<bool(MSEGData& working)>& edit)
{
    MSEGData seen;
    for (int attempt = 0; attempt < maxRewriteAttempts; ++attempt)
    {
        copyCurve(curve, seen);
        MSEGData working(seen);
        if (! edit(working))
            return false;
        // The audio thread redraws into these lists later; they keep room for its largest shape.
        working.points.reserve(MSEGData::brushCapacity);
        working.curvatures.reserve(MSEGData::brushCapacity);

        // The lock is released before `working`, which then holds the old lists, frees them.
        const ScopedLock scope(curve.lock);
        if (! unchanged(curve, seen))
            continue;
        curve.points.swap(working.points);
        curve.curvatures.swap(working.curvatures);
        curve.phaseLeft = working.phaseLeft;
        curve.phaseRight = working.phaseRight;
        return true;
    }
    return false;
}
} // namespace kvn
