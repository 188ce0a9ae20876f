#pragma once

#include "editor/PluginEditor.h"
#include "engine/PluginProcessor.h"
#include "toolkit/ConfigFileManager.h"
#include "toolkit/ExternalOpener.h"
#include "toolkit/ShownEditor.h"
#include "toolkit/XScreen.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>
#include <functional>
#include <initializer_list>
#include <vector>

namespace kvn::test::topbar
{
// Takes the place of the desktop's opener while it lives and keeps every address handed to it.
class RecordingOpener
{
public:
    RecordingOpener()
    {
        setExternalOpener([this](const juce::URL& url) {
            opened.push_back(url.toString(true));
            return true;
        });
    }
    ~RecordingOpener() { setExternalOpener({}); }

    std::vector<juce::String> opened;
};

struct Placement
{
    juce::Component* child;
    juce::Rectangle<int> expected; // in the window's pixels
};

inline void expectPlacements(QuorvaneEditor& editor, std::initializer_list<Placement> placements)
{
    for (const auto& p : placements)
        EXPECT_EQ(editor.getLocalArea(p.child->getParentComponent(), p.child->getBounds()), p.expected)
            << p.child->getName();
}

inline juce::String settingsFileText()
{
    return QuorvaneConfigFileManager::getSettingsFile().loadFileAsString();
}

// The document of the state as the preset writer gives it, without the time of writing.
inline nlohmann::json stateDocument(QuorvaneAudioProcessor& processor)
{
    nlohmann::json document;
    processor.apvtsToJson(document);
    document["non_audio"]["string"].erase("preset_date");
    return document;
}

// Clicks the top bar's menu button through the window and returns the menu once it shows.
inline juce::Component* openMainMenu(QuorvaneEditor& editor)
{
    auto& button = editor.topBar.menuButton;
    click(editor, editor.getLocalArea(&button, button.getLocalBounds()).getCentre());
    pumpUntil([] { return findMenuWindow() != nullptr; }, 2000);
    return findMenuWindow();
}

} // namespace kvn::test::topbar
