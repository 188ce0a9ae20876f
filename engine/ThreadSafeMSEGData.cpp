#include "engine/ThreadSafeMSEGData.h"

namespace kvn
{
void ThreadSafeMSEGData::addPoint(float, float, size_t) {}
void ThreadSafeMSEGData::fromJson(const nlohmann::json&) {}
void ThreadSafeMSEGData::toJson(nlohmann::json&) {}
float ThreadSafeMSEGData::evaluateSample(float) const { return 0.0f; }
} // namespace kvn
