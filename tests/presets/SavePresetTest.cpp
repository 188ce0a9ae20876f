/*
 * Drives the save-preset dialog of a real editor window with simulated clicks and keys, then
 * compares what a save leaves behind: the preset file, its index row, the processor's state
 * strings, the top bar's text and the browser's rows. Each test opens the dialog, fills in a name
 * and an author until Save becomes active, and clicks it. A refused or failed save must leave row,
 * state and top bar as they were, while a save whose row alone fails still counts as saved. The
 * tests share one fixture, whose window is built anew for each of them.
 */
#include "HeldDatabase.h"
#include "PresetBrowserWindow.h"

#include "toolkit/ConfigFileManager.h"

namespace
{
using namespace kvn::test;
using namespace kvn::test::browser;
using kvn::PresetManager;

class SavePresetTest : public ::testing::Test
{
protected:
    // Looked up through the window at each call, so it stays right after window.reopen(), where a
    // kept reference might not.
    kvn::SavePresetComponent& dialog() { return window.editor().savePresetComponent; }

    // What the top bar's save button does.
    void openDialog()
    {
        window.editor().dimCurtain.setVisible(true);
        dialog().setVisible(true);
    }

    // Goes through a click and key events as a user would. The ASSERT leaves only this helper, not
    // the calling test, when the click misses the field.
    void fill(juce::TextEditor& field, const juce::String& text)
    {
        ASSERT_TRUE(window.clickIntoField(field));
        window.type(text);
    }

    void fillNameAndAuthor(const juce::String& name)
    {
        fill(dialog().nameEditor, name);
        fill(dialog().authorEditor, "Tester");
        // Save becomes active some time after the typing, so the messages are pumped for up to two
        // seconds. A click before that would do nothing.
        ASSERT_TRUE(pumpUntil([this] { return ! dialog().saveButton.inactive; }, 2000));
    }

    // False as soon as either part is hidden. A test that needs both gone therefore checks the
    // curtain separately after expecting false here.
    bool dialogShows() { return dialog().isVisible() && window.editor().dimCurtain.isVisible(); }

    // The dialog still open with a message, and neither the index nor the state nor the name
    // shown in the top bar changed.
    void expectNothingSaved(const std::string& name, const std::string& shownBefore)
    {
        EXPECT_TRUE(dialogShows());
        EXPECT_TRUE(dialog().messageLabel.isVisible());
        EXPECT_FALSE(dialog().messageLabel.text.empty());
        // Demands that the name has no row at all, so this helper suits only names that were not
        // indexed before the save.
        EXPECT_TRUE(storedRows(name).empty());
        EXPECT_EQ(stringSetting(window.processor(), "preset_name"), shownBefore);
        EXPECT_EQ(window.editor().topBar.patchSelector.text, shownBefore);
    }

    BrowserWindow window;
};

// The full path of a successful save: typed fields to file, file to row, row to browser list, and
// the author to the settings.
TEST_F(SavePresetTest, ANewNameWritesTheFileAndTheRowShowsTheNameAndRemembersTheAuthor)
{
    openDialog();
    EXPECT_TRUE(dialog().saveButton.inactive);
    fillNameAndAuthor(juce::String::fromUTF8("Grüne Welle"));
    auto& category = dialog().categoryBox;
    // The middle of the square at the right end of the box, which is its forward arrow. The box
    // starts at "None", its last entry, so one step wraps round to "Sync to Track".
    window.clickAt(category, { category.getWidth() - category.getHeight() / 2, category.getHeight() / 2 });
    EXPECT_EQ(category.getText(), "Sync to Track");
    fill(dialog().commentEditor, "two words");
    saveScreenshot(window.editor(), "save_dialog_zoom8.png");
    window.clickCentre(dialog().saveButton);

    const std::string name = "Grüne Welle";
    const auto file = PresetManager::fileForName(name);
    ASSERT_TRUE(file.existsAsFile());
    EXPECT_EQ(file.getParentDirectory(), PresetManager::getPresetFolder());
    EXPECT_EQ(file.getFileName(), juce::String::fromUTF8("Grüne Welle.json"));
    const auto text = file.loadFileAsString().toStdString();
    const auto document = nlohmann::json::parse(text);
    // Parsing and dumping again must give the same bytes: the file is compact JSON with no
    // indentation and nothing after the closing brace.
    EXPECT_EQ(text, document.dump());
    const auto& strings = document["non_audio"]["string"];
    EXPECT_EQ(strings["preset_name"], name);
    EXPECT_EQ(strings["preset_author"], "Tester");
    EXPECT_EQ(strings["preset_comment"], "two words");
    EXPECT_EQ(strings["preset_category"], "Sync to Track");

    // Exactly one row, carrying the category chosen with the arrow.
    EXPECT_EQ(storedRows(name), std::vector<std::string> { "0|0|Sync to Track" });
    EXPECT_FALSE(dialogShows());
    EXPECT_FALSE(window.editor().dimCurtain.isVisible());
    EXPECT_EQ(window.editor().topBar.patchSelector.text, name);
    EXPECT_EQ(stringSetting(window.processor(), "preset_name"), name);
    EXPECT_EQ(stringSetting(window.processor(), "preset_comment"), "two words");
    EXPECT_GE(window.rowOf(name), 0);

    // The next window, after the settings are read from their file again, offers the author.
    auto& settings = kvn::QuorvaneConfigFileManager::getInstance();
    // Replaces the values in memory with those on disk; without it the next check would pass even
    // if the author had never been written to the settings file.
    settings.loadFromFile();
    EXPECT_EQ(settings.preset_author, "Tester");
    window.reopen();
    EXPECT_EQ(dialog().authorEditor.getText(), "Tester");
}

TEST_F(SavePresetTest, AnExistingNameAsksFirstAndANoChangesNothing)
{
    // Written while the window is open: a file the index does not know yet.
    const auto file = writeUserPreset(window.processor(), "Taken", "Someone");
    const auto before = file.loadFileAsString();
    const auto shown = stringSetting(window.processor(), "preset_name");
    auto& settings = kvn::QuorvaneConfigFileManager::getInstance();
    const auto authorBefore = settings.preset_author;
    // If the settings already held "Tester", the later checks for an unchanged author would prove
    // nothing.
    ASSERT_NE(authorBefore, "Tester");

    openDialog();
    fillNameAndAuthor("Taken");
    fill(dialog().commentEditor, "new words");
    window.clickCentre(dialog().saveButton);
    auto* question = waitForAlert("File already exists!");
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(messageOf(*question), "Are you sure you want to overwrite it?");
    answer(*question, "Cancel");

    EXPECT_EQ(file.loadFileAsString(), before);
    // Also shows that a declined overwrite does not index the file that was already there: "Taken"
    // still has no row.
    expectNothingSaved("Taken", shown);
    EXPECT_EQ(stringSetting(window.processor(), "preset_comment"), "");
    // Neither the settings nor their file take the author of a save that did not happen.
    EXPECT_EQ(settings.preset_author, authorBefore);
    // Read from disk again, because the object in memory and the file could differ.
    settings.loadFromFile();
    EXPECT_EQ(settings.preset_author, authorBefore);

    // No field is filled in again: the dialog kept its contents through the Cancel, so the same
    // save can be repeated and confirmed.
    window.clickCentre(dialog().saveButton);
    question = waitForAlert("File already exists!");
    ASSERT_NE(question, nullptr);
    answer(*question, "OK");
    EXPECT_TRUE(file.loadFileAsString().contains("new words"));
    // Overwriting gives the name one row, not a second beside it.
    EXPECT_EQ(storedRows("Taken").size(), 1u);
    EXPECT_FALSE(dialogShows());
    EXPECT_EQ(window.editor().topBar.patchSelector.text, "Taken");
}

// A folder that refuses new files even to the superuser: a read-only file system mounted over
// it when permissions alone do not stop the writer.
class ReadOnlyFolder
{
public:
    // The folder must exist before it can be made read-only or mounted over. Removing the write
    // permission is enough for an ordinary user; the mount is tried only if a probe file can still
    // be written. While mounted, it hides what the folder held.
    explicit ReadOnlyFolder(const juce::File& folder) : path(folder)
    {
        folder.createDirectory();
        folder.setReadOnly(true);
        if (writable())
            mounted = run({ "mount", "-t", "tmpfs", "-o", "ro,size=64k", "tmpfs", path.getFullPathName() });
    }

    ~ReadOnlyFolder()
    {
        // Unmounting comes first: while the mount is in place the path leads to it, and the
        // permission change below would not reach the real folder.
        if (mounted)
            run({ "umount", path.getFullPathName() });
        path.setReadOnly(false);
    }

    // Tries a real write instead of reading the permission bits, which the superuser is not bound
    // by.
    bool writable() const
    {
        const auto probe = path.getChildFile("probe.tmp");
        const bool made = probe.replaceWithText("x");
        probe.deleteFile();
        return made;
    }

private:
    // True only if the command started, ended within five seconds and returned 0. The stream flags
    // of 0 mean its output is not captured.
    static bool run(const juce::StringArray& command)
    {
        juce::ChildProcess process;
        return process.start(command, 0) && process.waitForProcessToFinish(5000) && process.getExitCode() == 0;
    }

    juce::File path;
    // Set only by a mount that succeeded, so the destructor does not unmount something this object
    // did not put there.
    bool mounted = false;
};

// Two ways for the write to fail: the target path is taken by a directory, and the whole folder
// refuses new files.
TEST_F(SavePresetTest, AWriteThatFailsKeepsTheDialogOpenAndChangesNothing)
{
    const auto shown = stringSetting(window.processor(), "preset_name");
    openDialog();

    // A folder standing where the file would go.
    PresetManager::fileForName("In The Way").createDirectory();
    fillNameAndAuthor("In The Way");
    window.clickCentre(dialog().saveButton);
    expectNothingSaved("In The Way", shown);

    // A local of the test body, so it is destroyed before the fixture's window, and also when the
    // test is skipped or an ASSERT returns early. The folder is then writable again for the
    // clean-up.
    const ReadOnlyFolder folder(PresetManager::getPresetFolder());
    if (folder.writable())
        GTEST_SKIP() << "no read-only folder can be made here";
    dialog().nameEditor.setText("Locked Out", true);
    // The text editor announces its change through a posted message, so the dialog hears of the
    // new name only once messages are pumped.
    pump(50);
    window.clickCentre(dialog().saveButton);
    expectNothingSaved("Locked Out", shown);
    EXPECT_FALSE(PresetManager::fileForName("Locked Out").exists());
}

TEST_F(SavePresetTest, AFileTheIndexDoesNotTakeIsToldAsSavedButNotListedAndIsListedAtTheNextOpening)
{
    // The store waits two seconds for a busy database, as a user's would; this test needs not.
    sqlite3_busy_timeout(window.editor().presetManager.db, 20);
    const auto listed = window.browser().model.rows.size();
    openDialog();
    fillNameAndAuthor("Busy Writer");

    struct Case
    {
        const char* begin;
        const char* name;
    };
    // An immediate transaction keeps other connections from writing. An exclusive one, in SQLite's
    // rollback-journal mode, also keeps them from reading, so the save meets the lock at its first
    // look at the index.
    const Case cases[] = { { "BEGIN IMMEDIATE", "Busy Writer" }, { "BEGIN EXCLUSIVE", "Locked Reader" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.begin);
        // Only the name changes for the second case; the dialog is still open and keeps the
        // author. A new name also avoids the overwrite question.
        dialog().nameEditor.setText(c.name, true);
        pump(50);
        {
            // The inner block limits the life of this lock: the row checks after it need to read
            // the database themselves.
            const kvn::test::HeldDatabase other(c.begin);
            ASSERT_TRUE(other.held);
            window.clickCentre(dialog().saveButton);

            EXPECT_TRUE(dialogShows());
            EXPECT_TRUE(dialog().messageLabel.isVisible());
            EXPECT_EQ(dialog().messageLabel.text, "Saved as a file, but it could not be added to the preset list: "
                                                  "it will be listed at the next opening of the window.");
            EXPECT_EQ(dialog().messageLabel.maxLines, 2);
            // The loop variable is a reference into the array, so comparing addresses picks out
            // the first case and one screenshot is taken.
            if (&c == cases)
                saveScreenshot(window.editor(), "save_dialog_not_listed_zoom8.png");
        }
        // The preset is saved and is the current one; only its row is missing.
        EXPECT_TRUE(PresetManager::fileForName(c.name).existsAsFile());
        EXPECT_EQ(stringSetting(window.processor(), "preset_name"), c.name);
        EXPECT_EQ(window.editor().topBar.patchSelector.text, c.name);
        EXPECT_TRUE(storedRows(c.name).empty());
        // The list is not given a row of its own for a preset the index did not take.
        EXPECT_EQ(window.browser().model.rows.size(), listed);
        EXPECT_LT(window.rowOf(c.name), 0);
    }

    // Opening the window brings the index up to date with the folder, so both files get their rows
    // now, with the untouched category "None".
    window.reopen();
    for (const auto& c : cases)
    {
        EXPECT_EQ(storedRows(c.name), std::vector<std::string> { "0|0|None" }) << c.name;
        EXPECT_GE(window.rowOf(c.name), 0) << c.name;
    }
}

// A database that cannot take rows at all (a damaged presets.db): the message says what is true,
// the preset saved as a file and not listed until the database can be used, and from there Save
// closes the dialog as Cancel does, without asking to overwrite what it has just written.
TEST_F(SavePresetTest, ADatabaseThatCannotBeUsedIsToldAsSuchAndSaveOrCancelCloses)
{
    const auto database = PresetManager::getDatabaseFile();
    const auto damaged = juce::String::repeatedString("not a database ", 400);
    // 400 times 15 characters make 6000 bytes of plain text without the header SQLite looks for,
    // so it is refused as a database. The window must be reopened to meet the file in this state.
    ASSERT_TRUE(database.replaceWithText(damaged));
    window.reopen();
    const auto listed = window.browser().model.rows.size();

    // Save is tried first, then Cancel, each with its own name, since the first pass leaves a file
    // behind that would raise the overwrite question.
    for (const bool cancel : { false, true })
    {
        SCOPED_TRACE(cancel ? "Cancel" : "Save");
        const juce::String name = cancel ? "Unlisted Two" : "Unlisted One";
        openDialog();
        fillNameAndAuthor(name);
        window.clickCentre(dialog().saveButton);

        EXPECT_TRUE(dialogShows());
        EXPECT_TRUE(dialog().messageLabel.isVisible());
        EXPECT_EQ(dialog().messageLabel.text, "Saved as a file, but the preset database cannot be used: the preset "
                                              "will not be listed until it can be.");
        if (! cancel)
            saveScreenshot(window.editor(), "save_dialog_database_unusable_zoom8.png");
        EXPECT_TRUE(PresetManager::fileForName(name.toStdString()).existsAsFile());
        EXPECT_EQ(stringSetting(window.processor(), "preset_name"), name.toStdString());
        EXPECT_EQ(window.editor().topBar.patchSelector.text, name.toStdString());
        EXPECT_EQ(window.browser().model.rows.size(), listed);

        // The second click on the same dialog. For Save the file now exists under this very name,
        // yet the dialog must just close.
        window.clickCentre(cancel ? dialog().cancelButton : dialog().saveButton);
        EXPECT_FALSE(dialog().isVisible());
        EXPECT_FALSE(window.editor().dimCurtain.isVisible());
        // Nothing was asked: no overwrite question stands open.
        EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
    }
    // The damaged file is left byte for byte as it was, neither repaired nor replaced by an empty
    // database.
    EXPECT_EQ(database.loadFileAsString(), damaged);
}

TEST_F(SavePresetTest, NamesAreRefusedWithAMessageOrSavedInsideThePresetsFolder)
{
    // Where "/tmp/x" would end up if the name were used as a path. It may exist already on this
    // machine, so only a change in its existence counts.
    const juce::File outside("/tmp/x.json");
    const bool outsideExisted = outside.exists();

    struct Case
    {
        std::string name;
        bool saved;
    };
    // Blanks make a name like any other; what cannot be a file name is refused.
    const Case cases[] = {
        { "   ", true },
        { " leading and trailing ", true },
        { std::string(241, 'a'), false },
        { "a\tb", false },
        { "line\nbreak", false },
        { "Bolero", false },
        { std::string(240, 'b'), true },
        { "../x", true },
        { "/tmp/x", true },
        { "~x", true },
        { "..", true },
        { "Ärger über Öl", true },
    };
    openDialog();
    // Supplies the author once; the loop then replaces only the name.
    fillNameAndAuthor("first");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A successful save closes the dialog, so it is opened again for each case; after a
        // refusal this changes nothing.
        openDialog();
        // Read anew in each pass, because every saved case changes the current name: after "   "
        // is saved, that is the name a later refusal must leave in place.
        const auto shown = stringSetting(window.processor(), "preset_name");
        dialog().nameEditor.setText(juce::String::fromUTF8(c.name.c_str()), true);
        pump(50);
        window.clickCentre(dialog().saveButton);

        const auto file = PresetManager::fileForName(c.name);
        if (c.saved)
        {
            EXPECT_TRUE(file.existsAsFile());
            // Names such as "../x" and ".." must come out as a plain file directly in the folder,
            // with the separators and dots not acting as a path.
            EXPECT_EQ(file.getParentDirectory(), PresetManager::getPresetFolder());
            EXPECT_EQ(storedRows(c.name).size(), 1u);
            EXPECT_FALSE(dialogShows());
            EXPECT_EQ(stringSetting(window.processor(), "preset_name"), c.name);
        }
        else if (c.name == "Bolero")
        {
            EXPECT_TRUE(dialogShows());
            EXPECT_FALSE(file.exists());
            // This name already has a row, so expectNothingSaved, which wants none, does not fit.
            // The row must still be there unchanged and alone.
            EXPECT_EQ(storedRows(c.name), std::vector<std::string> { "0|1|Sync to Track" });
        }
        else
        {
            expectNothingSaved(c.name, shown);
            EXPECT_FALSE(file.exists());
        }
    }

    // Asked directly, since an empty name keeps Save inactive and cannot be sent through the
    // button.
    EXPECT_TRUE(dialog().refusalFor({}).has_value());
    EXPECT_EQ(outside.exists(), outsideExisted);
    // Searches the whole temporary home, directories included, so a name that escaped the folder
    // would be found wherever it landed below it.
    for (const auto& json : window.shown.home.folder.findChildFiles(juce::File::findFilesAndDirectories, true, "*.json"))
        EXPECT_EQ(json.getParentDirectory(), PresetManager::getPresetFolder()) << json.getFullPathName();
}

// Keyboard and arrow behaviour of the dialog, and the rule that Save depends on the fields being
// non-empty, not on what they contain.
TEST_F(SavePresetTest, EmptyFieldsDimSaveEscapeCancelsCategoryArrowsWrapAndReturnInTheCommentSaves)
{
    openDialog();
    fill(dialog().authorEditor, "Tester");
    // The name is still empty, so neither this click nor Return in the author field may save. No
    // message appears either: an inactive Save is not a refusal.
    window.clickCentre(dialog().saveButton);
    ASSERT_TRUE(window.clickIntoField(dialog().authorEditor));
    window.pressKey(juce::KeyPress::returnKey);
    EXPECT_TRUE(dialogShows());
    EXPECT_TRUE(dialog().saveButton.inactive);
    EXPECT_FALSE(dialog().messageLabel.isVisible());

    window.pressKey(juce::KeyPress::escapeKey);
    EXPECT_FALSE(dialogShows());
    EXPECT_FALSE(window.editor().dimCurtain.isVisible());

    openDialog();
    auto& category = dialog().categoryBox;
    EXPECT_EQ(category.getSelectedId(), 10);
    EXPECT_EQ(category.getText(), "None");
    // The arrows sit in squares at both ends of the box, so half the height is the centre of one:
    // in a box 200 wide and 20 high the clicks fall at x = 10 and x = 190.
    const int h = category.getHeight();
    window.clickAt(category, { h / 2, h / 2 });
    EXPECT_EQ(category.getText(), "Other");
    window.clickAt(category, { category.getWidth() - h / 2, h / 2 });
    EXPECT_EQ(category.getText(), "None");

    // An author of blanks is an author: it enables Save as any other text does.
    dialog().nameEditor.setText("Returned", true);
    dialog().authorEditor.setText("  ", true);
    pump(50);
    EXPECT_FALSE(dialog().saveButton.inactive);
    // Typing here also leaves the keyboard focus in the comment field, which is where the Return
    // that follows must trigger the save.
    fill(dialog().commentEditor, "x");
    window.pressKey(juce::KeyPress::returnKey);
    EXPECT_FALSE(dialogShows());
    EXPECT_EQ(storedRows("Returned"), std::vector<std::string> { "0|0|None" });
    // The two blanks arrive in the state as typed, without trimming.
    EXPECT_EQ(stringSetting(window.processor(), "preset_author"), "  ");
    EXPECT_EQ(stringSetting(window.processor(), "preset_comment"), "x");
}
} // namespace
