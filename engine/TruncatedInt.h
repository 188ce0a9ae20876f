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
} // namespace kvn
