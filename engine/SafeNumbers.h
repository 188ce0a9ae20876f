#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace kvn
{
// Settings in the "misc" and "filter" trees are whole numbers, but anyone may store any number
// there: truncate without overflowing (converting a double beyond int's range is undefined).
inline int truncatedInt(const juce::var& value)
{
    const double number = value;
    if (std::isnan(number))
        return 0;
    return static_cast<int>(juce::jlimit(-2147483648.0, 2147483647.0, number));
}

// v limited to lo..hi, where a NaN (a modulation sum gone out of range) gives lo, so that it can
// never reach a filter's or a curve's state.
inline float limitOrLowest(float lo, float hi, float v)
{
    return v > lo ? (v < hi ? v : hi) : lo;
}
} // namespace kvn
