#pragma once

#include "engine/ThreadSafeMSEGData.h"
#include <functional>
#include <vector>

namespace kvn
{
// The curve editor reads and rewrites a shared curve without ever allocating while it holds the
// curve's lock, which the audio thread waits on: room is made outside the lock, and whole new
// lists are built outside it and swapped in.

// Copies the points, bends and phases of `curve` into the given lists under its lock.
void copyCurve(const ThreadSafeMSEGData& curve, std::vector<MSEGPoint>& points,
               std::vector<MSEGCurvature>& curvatures, float& phaseLeft, float& phaseRight);
// The same into a curve value (its brush mode included).
void copyCurve(const ThreadSafeMSEGData& curve, MSEGData& copy);

// Runs `edit` on a copy of the curve and swaps the result in (points, bends and phases; the
// brush mode stays). If another thread changed the curve meanwhile, the edit runs again on the
// new curve, so no change of another thread is overwritten by one computed from an older curve.
// `edit` returns false to leave the curve as it is. Returns whether the curve was replaced.
bool rewriteCurve(ThreadSafeMSEGData& curve, const std::function<bool(MSEGData& working)>& edit);
} // namespace kvn
