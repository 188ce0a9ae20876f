#include "EditorWindowShot.h"
#include "toolkit/TemporaryHome.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

// Typing into the window's text fields with real X key events, in the offline host's top-level
// window on the test display, as a user types into the plug-in inside a DAW: the keys go to the
// window that holds the X focus, which a click into the window moves.
namespace kvn::e2e
{
namespace
{
constexpr int zoom = 8;

// Places in the window at zoom 8, in pixels: the top bar's save button and patch name, the save
// dialog's name and author fields, the mix knob and the browser's search box.
const std::string saveButton = "click:544,35";
const std::string patchName = "click:288,35";
const std::string nameField = "click:576,108";
const std::string authorField = "click:576,156";
const std::string mixKnob = "click:1080,236";
const std::string searchBox = "click:200,268";

std::vector<std::string> doing (const std::vector<std::string>& actions)
{
    std::vector<std::string> arguments;
    for (const auto& action : actions)
    {
        arguments.push_back ("--do");
        arguments.push_back (action);
    }
    return arguments;
}

juce::File dataFolder (const TemporaryHome& home) { return home.folder.getChildFile (".local/share/quorvane"); }

// The rows of the preset index that carry a name.
int storedRows (const TemporaryHome& home, const std::string& name)
{
    sqlite3* db = nullptr;
    int count = -1;
    const auto path = dataFolder (home).getChildFile ("presets.db").getFullPathName();
    if (sqlite3_open_v2 (path.toRawUTF8(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2 (db, "SELECT COUNT(*) FROM PRESETS WHERE NAME = ?1", -1, &statement, nullptr) == SQLITE_OK)
        {
            sqlite3_bind_text (statement, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step (statement) == SQLITE_ROW)
                count = sqlite3_column_int (statement, 0);
        }
        sqlite3_finalize (statement);
    }
    sqlite3_close (db);
    return count;
}

// The patch name in the top bar (units 11..61 by 2..7).
juce::Image patchNameArea (const juce::Image& window)
{
    return window.getClippedImage (juce::Rectangle<int> (11, 2, 50, 5) * zoom);
}

struct TypingCase
{
    const char* name;
    std::vector<std::string> actions; // up to the dialog with the typed name and author
    std::string savedName;
    std::vector<std::string> notSaved; // names typed on the way that must not be saved
};

void PrintTo (const TypingCase& typing, std::ostream* out) { *out << typing.name; }

class HostWindowTyping : public testing::TestWithParam<TypingCase>
{
};

TEST_P (HostWindowTyping, TheTypedNameAndAuthorSaveThePresetAndTheTopBarShowsIt)
{
    const auto& param = GetParam();
    TemporaryHome home;
    writeSettings (home.folder, zoom);
    const auto typed = home.folder.getChildFile ("typed.png");
    auto actions = param.actions;
    actions.insert (actions.end(), { "shot:" + typed.getFullPathName().toStdString(), "key:Return" });

    const auto saved = screenshot (home.folder.getChildFile ("saved.png"), doing (actions));
    ASSERT_EQ (saved.run.exitCode, 0) << saved.run.err;
    screenshotFolder().createDirectory();
    EXPECT_TRUE (typed.copyFileTo (screenshotFolder().getChildFile ("save_dialog_typed_" + juce::String (param.name) + "_e2e_zoom8.png")));

    const auto file = dataFolder (home).getChildFile ("presets").getChildFile (param.savedName + ".json");
    ASSERT_TRUE (file.existsAsFile()) << "nothing typed reached the name field";
    EXPECT_EQ (storedRows (home, param.savedName), 1);
    for (const auto& name : param.notSaved)
    {
        EXPECT_FALSE (dataFolder (home).getChildFile ("presets").getChildFile (name + ".json").exists()) << name;
        EXPECT_EQ (storedRows (home, name), 0) << name;
    }
    const auto document = juce::JSON::parse (file);
    EXPECT_EQ (document["non_audio"]["string"]["preset_author"].toString(), "Tess Ter");

    // The top bar shows the name as a window does that opens with that preset, not the name it
    // showed before.
    const auto loaded = screenshot (home.folder.getChildFile ("loaded.png"),
                                    { "--load-preset", file.getFullPathName().toStdString() });
    const auto plain = screenshot (home.folder.getChildFile ("plain.png"));
    ASSERT_EQ (loaded.run.exitCode, 0) << loaded.run.err;
    ASSERT_EQ (plain.run.exitCode, 0) << plain.run.err;
    EXPECT_LT (differingShare (patchNameArea (saved.picture), patchNameArea (loaded.picture)), 0.01);
    EXPECT_GT (differingShare (patchNameArea (saved.picture), patchNameArea (plain.picture)), 0.02);
}

INSTANTIATE_TEST_SUITE_P (
    Clicks, HostWindowTyping,
    testing::Values (
        // The first click into the window is the one on the save button.
        TypingCase { "first_click",
                     { saveButton, nameField, "type:Typed Preset", authorField, "type:Tess Ter" },
                     "Typed Preset", {} },
        // A knob first; then, with a name typed, a click beside the dialog (on the dimmed knob,
        // which closes the dialog), the top bar's save button again and the field again: what is
        // typed then replaces the name.
        TypingCase { "after_knob_and_top_bar",
                     { mixKnob, saveButton, nameField, "type:Draft", mixKnob, saveButton, nameField,
                       "type:Second Take", authorField, "type:Tess Ter" },
                     "Second Take", { "Draft" } }),
    [] (const testing::TestParamInfo<TypingCase>& info) { return std::string (info.param.name); });

// The rows of the browser's list (units 2..141.5 by 43.8..94 at zoom 8: 28 pixels each) whose name
// column shows text: bright pixels on the dark rows.
int rowsWithText (const juce::Image& window)
{
    constexpr int top = 40 * zoom + 30, rowHeight = 28, rows = 14;
    int withText = 0;
    for (int row = 0; row < rows; ++row)
    {
        int bright = 0;
        for (int y = top + row * rowHeight + 4; y < top + (row + 1) * rowHeight - 4; ++y)
            for (int x = 52; x < 300; ++x)
                bright += window.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;
        withText += bright > 20 ? 1 : 0;
    }
    return withText;
}

TEST (HostWindowSearch, TypingIntoTheSearchBoxFiltersTheListWhileTyping)
{
    TemporaryHome home;
    writeSettings (home.folder, zoom);
    const auto all = screenshot (home.folder.getChildFile ("all.png"), doing ({ patchName, searchBox }));
    const auto groove = screenshot (home.folder.getChildFile ("groove.png"), doing ({ patchName, searchBox, "type:groove" }));
    ASSERT_EQ (all.run.exitCode, 0) << all.run.err;
    ASSERT_EQ (groove.run.exitCode, 0) << groove.run.err;
    screenshotFolder().createDirectory();
    EXPECT_TRUE (home.folder.getChildFile ("groove.png").copyFileTo (screenshotFolder().getChildFile ("browser_search_typed_e2e_zoom8.png")));

    // Every row is filled without a search; "groove" leaves Instant, Rising and Sixteenth Groove.
    EXPECT_EQ (rowsWithText (all.picture), 14);
    EXPECT_EQ (rowsWithText (groove.picture), 3);
}
} // namespace
} // namespace kvn::e2e
