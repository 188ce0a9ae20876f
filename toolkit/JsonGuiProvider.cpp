/*
 * Looks up named rectangles in parsed layout data and scales them to pixels, and finds the image
 * that fits the zoom. The three rectangle getters share findEntry() and differ only in when they
 * round. An unusable entry gives an empty rectangle instead of an error.
 */
#include "toolkit/JsonGuiProvider.h"

#include "toolkit/Helpers.h"
#include <BinaryData.h>
#include <cmath>

namespace kvn
{
namespace
{
// The value may already be overwritten when this returns false, so callers must use it only after
// true.
bool readNumber(const nlohmann::json& entry, const char* key, double& value)
{
    const auto found = entry.find(key);

    if (found == entry.end() || !found->is_number())
        return false;

    value = found->get<double>();
    // Layout values are a few hundred units at most; anything far beyond could not be
    // truncated to an int safely.
    return std::isfinite(value) && std::abs(value) < 1.0e6;
}

int truncated(double value)
{
    return static_cast<int>(value);
}
} // namespace

// Only a reference to the zoom is kept, so the integer behind it must outlive this object.
JsonGuiProvider::JsonGuiProvider(const int& zoom, const void* layoutData, size_t layoutSize)
    : layout(Helpers::parseJsonResource(layoutData, layoutSize)), guiSize(zoom)
{
}

bool JsonGuiProvider::findEntry(const std::string& name, Entry& entry) const
{
    if (!layout.is_object())
        return false;

    const auto found = layout.find(name);

    return found != layout.end() && found->is_object() && readNumber(*found, "X", entry.x)
        && readNumber(*found, "Y", entry.y) && readNumber(*found, "SizeX", entry.width)
        && readNumber(*found, "SizeY", entry.height);
}

juce::Rectangle<int> JsonGuiProvider::grownByOneUnit(juce::Rectangle<int> r) const
{
    const int s = guiSize;
    // At zoom 4, (8, 12, 40, 40) becomes (4, 8, 48, 48). The lower limit of 0 keeps a negative
    // size in the data from giving a negative rectangle.
    return { r.getX() - s, r.getY() - s, std::max(0, r.getWidth() + 2 * s), std::max(0, r.getHeight() + 2 * s) };
}

juce::Rectangle<int> JsonGuiProvider::getBounds(const std::string& name, bool expand) const
{
    Entry e {};

    if (!findEntry(name, e))
        return {};

    const int s = guiSize;
    // Truncating before scaling keeps edges on whole layout units: 10.6 at zoom 4 gives 40, not
    // 42.
    const juce::Rectangle<int> r(truncated(e.x) * s, truncated(e.y) * s, truncated(e.width) * s, truncated(e.height) * s);
    return expand ? grownByOneUnit(r) : r;
}

juce::Rectangle<float> JsonGuiProvider::getFloatBounds(const std::string& name) const
{
    Entry e {};

    if (!findEntry(name, e))
        return {};

    // Fractions survive the scaling here: 10.6 at zoom 4 gives 42.4.
    const double s = guiSize;
    return { static_cast<float>(e.x * s), static_cast<float>(e.y * s), static_cast<float>(e.width * s),
             static_cast<float>(e.height * s) };
}

juce::Rectangle<int> JsonGuiProvider::getFloatBoundsWithIntSize(const std::string& name, bool expand) const
{
    Entry e {};

    if (!findEntry(name, e))
        return {};

    // The position is scaled before it is rounded, the size truncated before it is scaled: at zoom
    // 4 an X of 10.6 gives 42, while a width of 10.6 gives 40.
    const int s = guiSize;
    // nearbyint rounds in the default mode, to nearest with halfway cases to the even neighbour.
    const juce::Rectangle<int> r(static_cast<int>(std::nearbyint(e.x * s)), static_cast<int>(std::nearbyint(e.y * s)),
                                 truncated(e.width) * s, truncated(e.height) * s);
    return expand ? grownByOneUnit(r) : r;
}

juce::Image JsonGuiProvider::getImage(const std::string& name) const
{
    // At zoom 4 the name "knob_stripe_big" becomes "knob_stripe_big100_png".
    const auto resource = name + std::to_string(guiSize * 25) + "_png";
    int size = 0;
    const char* data = BinaryData::getNamedResource(resource.c_str(), size);

    if (data == nullptr)
        return {};

    // The cache shares one decoded image between callers, so treat the result as read-only.
    return juce::ImageCache::getFromMemory(data, size);
}
} // namespace kvn
