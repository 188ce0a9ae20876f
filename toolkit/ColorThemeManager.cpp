#include "toolkit/ColorThemeManager.h"

#include "toolkit/Helpers.h"
#include <BinaryData.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <cmath>
#include <cstdint>

namespace kvn
{
namespace
{
// One channel of a theme entry: an integer keeps its low 8 bits, a fraction is truncated
// toward zero first, true and false count as 1 and 0. Anything else (or a number too large
// to truncate to an integer) is not a channel.
bool readChannel(const nlohmann::json& value, juce::uint8& channel)
{
    if (value.is_boolean())
        channel = value.get<bool>() ? 1 : 0;
    else if (value.is_number_integer())
        channel = static_cast<juce::uint8>(static_cast<std::uint64_t>(value.get<std::int64_t>()) & 0xff);
    else if (value.is_number_float())
    {
        const double number = value.get<double>();

        if (!std::isfinite(number) || std::abs(number) >= 9.0e18)
            return false;

        channel = static_cast<juce::uint8>(static_cast<std::uint64_t>(static_cast<std::int64_t>(number)) & 0xff);
    }
    else
        return false;

    return true;
}
} // namespace

ColorThemeManager& ColorThemeManager::getInstance()
{
    static ColorThemeManager instance;
    return instance;
}

ColorThemeManager::ColorThemeManager() : askUser(Helpers::askOkCancelAsync)
{
    loadFromBinaryData(BinaryData::default_theme_json, static_cast<size_t>(BinaryData::default_theme_jsonSize));
}

bool ColorThemeManager::readColour(const nlohmann::json& entry, juce::Colour& colour)
{
    juce::uint8 rgb[3] {};

    if (!entry.is_array() || entry.size() < 3)
        return false;

    for (size_t i = 0; i < 3; ++i)
        if (!readChannel(entry[i], rgb[i]))
            return false;

    colour = juce::Colour(rgb[0], rgb[1], rgb[2]);
    return true;
}

juce::Colour ColorThemeManager::getColor(const std::string& group, const std::string& key)
{
    return getInstance().lookUp(group, key);
}

juce::Colour ColorThemeManager::lookUp(const std::string& group, const std::string& key)
{
    // An entry that is not an array of (at least) three numbers counts as unknown instead of
    // being read out of range.
    juce::Colour colour;

    if (hasColor(group, key) && readColour(theme[group][key], colour))
        return colour;

    askToCreate(group, key);
    return juce::Colours::hotpink;
}

void ColorThemeManager::askToCreate(const std::string& group, const std::string& key)
{
    // Inside a host no modal loop may run: the question is asked asynchronously, once per colour
    // while it is open, and the caller draws with hot pink meanwhile.
    if (!pendingQuestions.insert({ group, key }).second)
        return;

    const auto message = "Do you want to create color " + juce::String::fromUTF8(group.c_str()) + ", "
                       + juce::String::fromUTF8(key.c_str());

    askUser("Accessing Unknown Color!", message, [this, group, key](bool ok) {
        pendingQuestions.erase({ group, key });

        if (!ok)
            return;

        if (!theme.is_object())
            theme = nlohmann::json::object();

        auto& groupEntry = theme[group];

        if (!groupEntry.is_object())
            groupEntry = nlohmann::json::object();

        auto& entry = groupEntry[key];
        juce::Colour existing;

        if (!readColour(entry, existing))
            entry = nlohmann::json::array({ 255, 20, 147 });
    });
}

bool ColorThemeManager::hasColor(const std::string& group, const std::string& key) const
{
    if (!theme.is_object())
        return false;

    const auto groupEntry = theme.find(group);
    return groupEntry != theme.end() && groupEntry->is_object() && groupEntry->contains(key);
}

void ColorThemeManager::setColor(const std::string& group, const std::string& key, juce::Colour colour, bool notify)
{
    if (hasColor(group, key))
        theme[group][key] = nlohmann::json::array({ colour.getRed(), colour.getGreen(), colour.getBlue() });

    if (notify && onThemeChanged)
        onThemeChanged();
}

void ColorThemeManager::loadFromBinaryData(const void* data, size_t size)
{
    try
    {
        theme = Helpers::parseJsonResource(data, size);
    }
    catch (const nlohmann::json::exception&)
    {
        // Not JSON: the current theme stays.
    }
}

void ColorThemeManager::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (auto* picker = dynamic_cast<juce::ColourSelector*>(source))
        setColor(currentGroup, currentKey, picker->getCurrentColour(), true);
}

void ColorThemeManager::setAskUser(AskUser ask)
{
    askUser = ask ? std::move(ask) : AskUser(Helpers::askOkCancelAsync);
}
} // namespace kvn
