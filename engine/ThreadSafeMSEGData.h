#pragma once

#include "engine/MSEGData.h"
#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

namespace kvn
{
struct ThreadSafeMSEGData : public MSEGData
{
    void addPoint(float x, float y, size_t index);
    void fromJson(const nlohmann::json& document);
    void toJson(nlohmann::json& document);
    float evaluateSample(float x) const;

    mutable juce::SpinLock lock;
};
} // namespace kvn
