#pragma once

#include "engine/MSEGData.h"
#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

namespace kvn
{
// A curve shared by the audio thread (evaluation, random redraws), the render thread and the
// message thread. Every operation takes `lock`; code that touches the fields directly takes it
// around that access. Whole lists are replaced by copying into the existing storage (or by
// swapping in storage with at least `brushCapacity` room), never by moving a shorter vector in,
// so that the audio thread's random redraw never has to allocate.
struct ThreadSafeMSEGData : public MSEGData
{
    void addPoint(float x, float y, size_t index);

    // Reads the curve document into a temporary first: a malformed document throws the JSON
    // library's exception and leaves the curve as it was.
    void fromJson(const nlohmann::json& document);
    void toJson(nlohmann::json& document);

    float evaluateSample(float x) const;

    mutable juce::SpinLock lock;
};
} // namespace kvn
