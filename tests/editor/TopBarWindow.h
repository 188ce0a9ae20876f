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

inline void closeMenus()
{
    juce::PopupMenu::dismissAllActiveMenus();
    pumpUntil([] { return findMenuWindow() == nullptr; }, 1000);
}

// Opens a menu with open() and picks its row at index with the real pointer and button, as a
// user does: popup menus follow the pointer and buttons the X server reports. A menu closes by
// itself when another window of the shared display takes the focus; it is then opened again.
// Says whether the row was picked.
inline bool pickMenuRow(const std::function<juce::Component*()>& open, int index)
{
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const juce::Component::SafePointer<juce::Component> menu(open());
        // The menu ignores a release in its first quarter second (that of the press that opened it).
        pump(300);
        if (menu == nullptr || menu->getChildComponent(index) == nullptr)
        {
            closeMenus();
            continue;
        }
        movePointerTo(menu->getChildComponent(index)->getScreenBounds().getCentre());
        pump(100);
        if (menu == nullptr)
            continue;
        setRealButton(true);
        pump(100);
        setRealButton(false);
        return true;
    }
    return false;
}} // namespace kvn::test::topbar
