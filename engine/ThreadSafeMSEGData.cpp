#include "engine/ThreadSafeMSEGData.h"

#include <cmath>

namespace kvn
{
namespace
{
using ScopedLock = juce::SpinLock::ScopedLockType;

// The segment whose span holds x, by bisection. Points that are not ascending (or not numbers)
// make it pick some segment; the result is always a valid segment start.
size_t findSegment(const std::vector<MSEGPoint>& points, float x)
{
    const int n = static_cast<int>(points.size());
    int lo = 0;
    int hi = n - 1;
    int found = 0;
    while (hi >= lo)
    {
        const int mid = lo + (hi - lo) / 2;
        if (mid + 1 < n && points[(size_t) mid].x <= x && points[(size_t) mid + 1].x >= x)
        {
            found = mid;
            break;
        }
        if (points[(size_t) mid].x > x)
        {
            if (hi - lo < 2)
            {
                found = lo;
                break;
            }
            hi = mid - 1;
        }
        else
        {
            lo = mid + 1;
        }
    }
    // A NaN among the points can steer the search onto the last point, which starts no segment.
    return (size_t) juce::jmin(found, n - 2);
}

// Raises the library's own wrong-type error, as its conversions do.
const nlohmann::json& checked(const nlohmann::json& value, bool expectedType, const char* typeName)
{
    if (! expectedType)
        throw nlohmann::json::type_error::create(
            302, std::string("type must be ") + typeName + ", but is " + value.type_name(), &value);
    return value;
}

// The library would also convert a boolean; a curve document holds numbers only.
float readNumber(const nlohmann::json& object, const char* key)
{
    const auto& value = object.at(key);
    return checked(value, value.is_number(), "number").get<float>();
}

const nlohmann::json& readArray(const nlohmann::json& document, const char* key)
{
    const auto& value = document.at(key);
    return checked(value, value.is_array(), "array");
}
} // namespace

void ThreadSafeMSEGData::addPoint(float x, float y, size_t index)
{
    const ScopedLock scope(lock);
    insertPoint(x, y, index);
}

void ThreadSafeMSEGData::fromJson(const nlohmann::json& document)
{
    MSEGData parsed;
    parsed.points.clear();
    parsed.curvatures.clear();
    for (const auto& point : readArray(document, "points"))
        parsed.points.push_back({ readNumber(point, "x"), readNumber(point, "y") });
    for (const auto& curvature : readArray(document, "curves"))
        parsed.curvatures.push_back({ readNumber(curvature, "curve") });
    if (document.contains("phase_left"))
    {
        parsed.phaseLeft = readNumber(document, "phase_left");
        parsed.phaseRight = readNumber(document, "phase_right");
    }

    {
        const ScopedLock scope(lock);
        points.swap(parsed.points);
        curvatures.swap(parsed.curvatures);
        phaseLeft = parsed.phaseLeft;
        phaseRight = parsed.phaseRight;
    }
    // `parsed` now holds the old lists; they are freed here, outside the lock.
}

void ThreadSafeMSEGData::toJson(nlohmann::json& document)
{
    // Room reserved ahead, so that copying a curve of usual size allocates nothing while the
    // lock the audio thread takes is held.
    std::vector<MSEGPoint> pointsCopy;
    std::vector<MSEGCurvature> curvaturesCopy;
    pointsCopy.reserve(brushCapacity);
    curvaturesCopy.reserve(brushCapacity);
    float left = 0.0f;
    float right = 0.0f;
    {
        const ScopedLock scope(lock);
        pointsCopy = points;
        curvaturesCopy = curvatures;
        left = phaseLeft;
        right = phaseRight;
    }

    document = nlohmann::json::object();
    auto& pointList = document["points"] = nlohmann::json::array();
    for (const auto& point : pointsCopy)
        pointList.push_back({ { "x", (double) point.x }, { "y", (double) point.y } });
    auto& curveList = document["curves"] = nlohmann::json::array();
    for (const auto& curvature : curvaturesCopy)
        curveList.push_back({ { "curve", (double) curvature.curve } });
    document["phase_left"] = (double) left;
    document["phase_right"] = (double) right;
}

float ThreadSafeMSEGData::evaluateSample(float x) const
{
    const ScopedLock scope(lock);
    if (points.size() < 2)
        return 0.0f;

    float value = points.back().y;
    // A curve that stops short of the cycle's end holds its last value everywhere.
    if (points.back().x >= 0.99999f)
    {
        const size_t i = findSegment(points, x);
        const MSEGPoint& from = points[i];
        const MSEGPoint& to = points[i + 1];
        const float width = to.x - from.x;
        value = from.y;
        if (width >= 1e-7f)
            value += (to.y - from.y) * MSEGData::bend((x - from.x) / width, curvatureOf(i));
    }
    // Numbers a document can bring (huge or infinite coordinates) must not reach the audio path.
    return std::isfinite(value) ? value : 0.0f;
}
} // namespace kvn
