#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <nlohmann/json.hpp>
#include <functional>
#include <set>
#include <string>
#include <utility>

namespace kvn
{
// The process-wide colour theme: a JSON document {group: {key: [r, g, b]}} loaded from the
// built-in default theme on first use. Message thread only.
class ColorThemeManager : public juce::ChangeListener
{
public:
    static ColorThemeManager& getInstance();
    ~ColorThemeManager() override = default;

    // The colour (group, key) of the current theme. A colour the theme lacks, or whose entry is
    // not an array of three numbers, asks the user whether to create it (without blocking) and
    // gives hot pink meanwhile.
    static juce::Colour getColor(const std::string& group, const std::string& key);

    bool hasColor(const std::string& group, const std::string& key) const;
    // A theme entry as a colour: an array whose first three elements are channels (see getColor);
    // false for anything else.
    static bool readColour(const nlohmann::json& entry, juce::Colour& colour);
    void setColor(const std::string& group, const std::string& key, juce::Colour colour, bool notify);

    // Makes the theme text in data the current theme; text that is not JSON changes nothing.
    void loadFromBinaryData(const void* data, size_t size);

    // The theme editor's colour picker: its colour replaces the colour being edited.
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    // The question asked for an unknown colour: shows the message with OK and Cancel and calls
    // answer(true) on OK. The default, also restored by an empty function, shows JUCE's
    // asynchronous alert window.
    using AskUser = std::function<void(const juce::String& title, const juce::String& message,
                                       std::function<void(bool ok)> answer)>;
    void setAskUser(AskUser ask);

    std::function<void()> onThemeChanged;
    // Who installed onThemeChanged: the window opened last. A window that closes clears the
    // callback only while it is still its own, so the other open windows keep theirs.
    const void* onThemeChangedOwner = nullptr;
    bool snapshotValid = false;
    std::string currentGroup, currentKey;
    nlohmann::json theme;
    nlohmann::json snapshot;

private:
    ColorThemeManager();
    juce::Colour lookUp(const std::string& group, const std::string& key);
    void askToCreate(const std::string& group, const std::string& key);

    AskUser askUser;
    // Colours whose question is still open: asked once until answered.
    std::set<std::pair<std::string, std::string>> pendingQuestions;

    JUCE_DECLARE_NON_COPYABLE(ColorThemeManager)
};
} // namespace kvn
