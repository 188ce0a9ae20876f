#pragma once

#include "toolkit/ShownEditor.h"
#include <sqlite3.h>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <nlohmann/json.hpp>
#include <functional>
#include <string>
#include <vector>

// The shown editor of a real processor at zoom 8 in a temporary HOME, worked as a user works
// it: presses and keys go through the window's peer, alert windows are answered by pressing
// their buttons through their own peers.
namespace kvn::test::browser
{
class BrowserWindow
{
public:
    BrowserWindow() : shown(8) {}

    QuorvaneEditor& editor() { return *shown.editor; }
    QuorvaneAudioProcessor& processor() { return *shown.processor; }
    PresetSection& browser() { return shown.editor->presetSection; }

    // Closes the window and opens a new one on the same processor, as a host does when the
    // user closes and reopens the plug-in's window.
    void reopen()
    {
        shown.processor->editorBeingDeleted(shown.editor.get());
        shown.editor.reset();
        shown.editor.reset(dynamic_cast<QuorvaneEditor*>(shown.processor->createEditorIfNeeded()));
        shown.editor->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
        shown.editor->setVisible(true);
        pumpUntil([this] { return shown.editor->isShowing(); }, 2000);
        shown.focus();
    }

    // A press and release at a point of a component of the window. Each press lies a second
    // after the one before, so that no two are taken for a double click, and its release 50 ms
    // after it, so that it is not taken for a drag either.
    void clickAt(const juce::Component& c, juce::Point<int> local)
    {
        const auto at = editor().getLocalPoint(&c, local).toFloat();
        send(at, {}, 1000);
        send(at, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 1000);
        send(at, {}, 50);
        pump(20);
    }

    void clickCentre(const juce::Component& c) { clickAt(c, c.getLocalBounds().getCentre()); }

    // Clicks into a text field until it holds the keyboard focus: a press gives it the focus
    // only while the window is the active one, and another program may have taken that.
    bool clickIntoField(juce::TextEditor& field)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            clickCentre(field);
            if (pumpUntil([&field] { return field.hasKeyboardFocus(false); }, 500))
                return true;
            shown.focus();
        }
        return false;
    }

    // A text typed into the focused field, key by key.
    void type(const juce::String& text)
    {
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            editor().getPeer()->handleKeyPress(juce::KeyPress(static_cast<int>(*p), {}, *p));
        pump(50);
    }

    void pressKey(int keyCode)
    {
        editor().getPeer()->handleKeyPress(juce::KeyPress(keyCode));
        pump(50);
    }

    // Opens the browser as a press on the name in the top bar does.
    void openBrowser()
    {
        clickCentre(editor().topBar.patchSelector);
        ASSERT_TRUE(browser().isVisible());
    }

    // The row of a preset in the browser's list, or -1.
    int rowOf(const std::string& name)
    {
        const auto& rows = browser().model.rows;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].name == name)
                return static_cast<int>(i);
        return -1;
    }

    // A press in a cell of the browser's table, scrolled into view first as the user would.
    void clickCell(const std::string& name, int columnId)
    {
        const int row = rowOf(name);
        ASSERT_GE(row, 0) << name;
        auto& table = browser().table;
        table.scrollToEnsureRowIsOnscreen(row);
        pump(20);
        const auto cell = table.getCellPosition(columnId, row, true);
        clickAt(table, cell.getCentre());
    }

    ShownEditor shown;

private:
    void send(juce::Point<float> at, juce::ModifierKeys modifiers, int millisecondsLater)
    {
        eventTime += millisecondsLater;
        juce::ModifierKeys::currentModifiers = modifiers;
        editor().getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, modifiers,
                                             juce::MouseInputSource::defaultPressure,
                                             juce::MouseInputSource::defaultOrientation, eventTime);
    }

    juce::int64 eventTime = juce::Time::currentTimeMillis();
};

// The alert window on the desktop with that title, once it shows.
inline juce::AlertWindow* waitForAlert(const juce::String& title, int timeoutMs = 2000)
{
    juce::AlertWindow* found = nullptr;
    pumpUntil(
        [&]
        {
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents() && found == nullptr; ++i)
                if (auto* alert = dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i));
                    alert != nullptr && alert->getName() == title && alert->isShowing())
                    found = alert;
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

// The message an alert window shows (its accessible description is its title, ". " and the message).
inline juce::String messageOf(const juce::AlertWindow& alert)
{
    return alert.getDescription().fromFirstOccurrenceOf(alert.getName() + ". ", false, false);
}

inline bool anyAlertShowing()
{
    return findAlertWindow() != nullptr;
}

// Presses the alert's button of that text through the alert's own window and waits until the
// alert has gone and its answer has been delivered.
inline void answer(juce::AlertWindow& alert, const juce::String& buttonText)
{
    juce::Component* button = nullptr;
    for (auto* child : alert.getChildren())
        if (auto* b = dynamic_cast<juce::Button*>(child); b != nullptr && b->getButtonText() == buttonText)
            button = b;
    ASSERT_NE(button, nullptr) << buttonText;
    const juce::Component::SafePointer<juce::Component> window(&alert);
    click(alert, alert.getLocalPoint(button, button->getLocalBounds().getCentre()));
    ASSERT_TRUE(pumpUntil([&] { return window == nullptr; }, 2000));
    pump(50);
}

// Runs one statement with a name bound as ?1 on presets.db, opened apart from the store, and
// hands each result row to eachRow.
inline void runOnDatabase(const char* sql, const std::string& name, int openFlags,
                          const std::function<void(sqlite3_stmt*)>& eachRow = {})
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(PresetManager::getDatabaseFile().getFullPathName().toRawUTF8(), &db, openFlags, nullptr) == SQLITE_OK)
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        sqlite3_bind_text(statement, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(statement) == SQLITE_ROW)
            if (eachRow)
                eachRow(statement);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
}

// The rows of that name, as "FAVOURITE|FACTORY|CATEGORY".
inline std::vector<std::string> storedRows(const std::string& name)
{
    std::vector<std::string> rows;
    runOnDatabase("SELECT FAVOURITE, FACTORY, CATEGORY FROM PRESETS WHERE NAME = ?1", name, SQLITE_OPEN_READONLY,
                  [&rows](sqlite3_stmt* row)
                  {
                      const auto* category = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
                      rows.push_back(std::to_string(sqlite3_column_int(row, 0)) + "|"
                                     + std::to_string(sqlite3_column_int(row, 1)) + "|"
                                     + (category != nullptr ? category : ""));
                  });
    return rows;
}

// Removes a row behind the window's back, as another window of the plug-in may.
inline void removeStoredRow(const std::string& name)
{
    runOnDatabase("DELETE FROM PRESETS WHERE NAME = ?1", name, SQLITE_OPEN_READWRITE);
}

// A user preset file as a save writes it: the processor's current document under a name.
inline juce::File writeUserPreset(QuorvaneAudioProcessor& processor, const std::string& name,
                                  const std::string& author = "Tester", const std::string& category = "Other")
{
    nlohmann::json document;
    processor.apvtsToJson(document);
    auto& strings = document["non_audio"]["string"];
    strings["preset_name"] = name;
    strings["preset_author"] = author;
    strings["preset_category"] = category;
    const auto file = PresetManager::fileForName(name);
    file.getParentDirectory().createDirectory();
    const auto text = document.dump();
    file.replaceWithData(text.data(), text.size());
    return file;
}

inline std::string stringSetting(QuorvaneAudioProcessor& processor, const char* key)
{
    return processor.apvts.state.getChildWithName("string").getProperty(key).toString().toStdString();
}

// Where the test programs keep their pictures: <build>/screenshots.
inline void saveScreenshot(const juce::Component& window, const juce::String& name)
{
    pump(200);
    const auto picture = captureScreenArea(window.getScreenBounds());
    ASSERT_TRUE(picture.isValid());
    const auto file = juce::File::getSpecialLocation(juce::File::currentExecutableFile)
                          .getParentDirectory()
                          .getParentDirectory()
                          .getChildFile("screenshots")
                          .getChildFile(name);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk());
    juce::PNGImageFormat().writeImageToStream(picture, out);
}
} // namespace kvn::test::browser
