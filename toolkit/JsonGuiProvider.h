#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <nlohmann/json.hpp>
#include <string>

namespace kvn
{
// Rectangles of the layout data (layout units on the 144 x 96 face) in pixels of the current
// zoom, and the embedded images of the current scale. The zoom is the editor's guiSize, read
// anew at every call, so a zoom change needs no update here.
class JsonGuiProvider
{
public:
    // Parses the layout text; malformed text throws the JSON library's parse error.
    JsonGuiProvider(const int& guiSize, const void* layoutData, size_t layoutSize);

    // The entry with every number truncated to an integer, times the zoom. With expand the
    // rectangle grows by one unit on every side (knobs draw their ticks in that margin).
    juce::Rectangle<int> getBounds(const std::string& name, bool expand) const;
    juce::Rectangle<float> getFloatBounds(const std::string& name) const;
    // Position rounded to the nearest pixel (halfway to even), size truncated as in getBounds.
    juce::Rectangle<int> getFloatBoundsWithIntSize(const std::string& name, bool expand) const;
    // The image name + (zoom x 25) + "_png"; an invalid image when there is none.
    juce::Image getImage(const std::string& name) const;

    const nlohmann::json layout;

private:
    struct Entry
    {
        double x, y, width, height;
    };
    // False for a missing or empty entry, or one lacking a number: callers then get the empty
    // rectangle.
    bool findEntry(const std::string& name, Entry& entry) const;
    juce::Rectangle<int> grownByOneUnit(juce::Rectangle<int> r) const;

    const int& guiSize;
};
} // namespace kvn
