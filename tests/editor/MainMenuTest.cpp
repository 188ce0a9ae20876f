/*
 * Drives the editor's main menu and compares the window, the processor state and the settings file
 * with what a choice should leave behind. A test either builds the juce::PopupMenu and reads its
 * rows, hands an id straight to MainMenu, or opens the real popup and sends it input. Fixture
 * tests reach their window through the static `shown`, and TearDown puts back what a choice may
 * have changed; tests that close a window make their own ShownEditor. Answers from a real popup or
 * alert box arrive through the message loop, so it is pumped before their effect is asserted.
 */
#include "editor/MainMenu.h"

#include "EditorWindowFixture.h"
#include "TopBarWindow.h"
#include "toolkit/AboutSection.h"
#include "toolkit/ControlsOnShownEditor.h"
#include <BinaryData.h>
#include <gtest/gtest.h>
#include <vector>

using namespace kvn;
using namespace kvn::test;
using namespace kvn::test::controls;
using namespace kvn::test::topbar;
using kvn::test::window::framesOf;

namespace
{
struct Row
{
    int id; // 0 for a separator or a submenu
    juce::String text;
    bool separator = false;
};

// Flattens one level of the menu; a submenu appears as a single row and is not entered. It also
// expects every row to be enabled and unticked, because the current zoom is marked in the text
// with " *" and not with a tick.
std::vector<Row> rowsOf(const juce::PopupMenu& menu)
{
    std::vector<Row> rows;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        EXPECT_TRUE(item.isEnabled) << item.text;
        EXPECT_FALSE(item.isTicked) << item.text;
        rows.push_back({ item.itemID, item.text, item.isSeparator });
    }
    return rows;
}

// The pointer belongs to the item inside `menu`, so it is valid only while that menu lives. Null
// means that no row has exactly this text, or that the row has no submenu.
const juce::PopupMenu* zoomSubMenu(const juce::PopupMenu& menu)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().text == "Zoom")
            return it.getItem().subMenu.get();
    return nullptr;
}

// EXPECT_EQ on two vectors of Row needs this, and GoogleTest finds PrintTo below by argument
// lookup to print the rows that differ.
bool operator==(const Row& a, const Row& b)
{
    return a.id == b.id && a.text == b.text && a.separator == b.separator;
}

void PrintTo(const Row& row, std::ostream* os)
{
    *os << (row.separator ? juce::String("---") : juce::String(row.id) + " \"" + row.text + "\"");
}

class MainMenuTest : public ControlWindowTest
{
protected:
    void TearDown() override
    {
        // Popups go first, while the editor they were opened from is still there, and the base
        // class tears down last.
        closeMenus();
        // Resets only the value in memory; the settings file keeps what the test wrote.
        QuorvaneConfigFileManager::getInstance().gui_size = 8;
        editor().guidedTour.setVisible(false);
        editor().aboutSectionWindow.reset();
        ControlWindowTest::TearDown();
    }

    static QuorvaneEditor& editor() { return *shown->editor; }
    static QuorvaneAudioProcessor& processor() { return *shown->shown.processor; }
    // Skips the popup and runs the action before returning, so a test can assert on the next line
    // without pumping.
    static void choose(int id) { MainMenu(editor()).handleResult(id); }

    static nlohmann::json initialPreset()
    {
        // The embedded data is passed as a begin and end pair, so parsing depends on its stated
        // size and not on a terminator.
        auto document = nlohmann::json::parse(BinaryData::init_patch_json,
                                              BinaryData::init_patch_json + BinaryData::init_patch_jsonSize);
        // A date would differ from run to run, so it is taken out before whole documents are
        // compared.
        document["non_audio"]["string"].erase("preset_date");
        return document;
    }

    // A state far from the initial preset: parameters, trees and a routing.
    static void moveAwayFromTheInitialPreset()
    {
        auto& apvts = processor().apvts;
        // 0.3 is a normalised position between 0 and 1, not a value in the parameter's own unit.
        for (const auto* id : { "fil1_freq", "dry_wet", "fil2_pan", "mseg3_rate" })
            apvts.getParameter(id)->setValueNotifyingHost(0.3f);
        apvts.state.getChildWithName("misc").setProperty("routing", 1, nullptr);
        apvts.state.getChildWithName("filter").setProperty("fil1_type", 200, nullptr);
        apvts.state.getChildWithName("string").setProperty("preset_name", "SOMETHING ELSE", nullptr);
        processor().modulationData.createModulation(ModSource::MSEG2, ModDestination::Filter1Freq, 0.5f);
        editor().refreshFromState();
        // Without a real difference here, a later comparison with the initial preset would pass
        // even if Init Preset did nothing. A failed ASSERT leaves only this helper; the calling
        // test runs on.
        ASSERT_NE(stateDocument(processor()), initialPreset());
    }
};

TEST_F(MainMenuTest, ItemsAndTheMarkOnTheCurrentZoom)
{
    const std::vector<Row> top = {
        { 0, "Zoom" }, { 0, "", true }, { 3000, "Init Preset" }, { 0, "", true }, { 5000, "Show Manual" },
        { 5100, "Show Tutorial" }, { 0, "", true }, { 6000, "About" },
    };
    const char* texts[] = { "100%", "150%", "200%", "250%", "300%" };
    // A zoom id is 100 plus the size, and each size step is worth 25%: size 8 gives id 108 and
    // "200%", size 12 gives id 112 and "300%".
    const int sizes[] = { 4, 6, 8, 10, 12 };

    for (const int current : sizes)
    {
        SCOPED_TRACE(current);
        // Only the field is set and the window is not resized, which is enough because the mark
        // follows guiSize. The top level must stay the same for each size.
        editor().guiSize = current;
        const auto menu = MainMenu(editor()).build();
        EXPECT_EQ(rowsOf(menu), top);

        std::vector<Row> expected;
        for (int i = 0; i < 5; ++i)
            expected.push_back({ 100 + sizes[i], juce::String(texts[i]) + (sizes[i] == current ? " *" : "") });
        const auto* zoom = zoomSubMenu(menu);
        ASSERT_NE(zoom, nullptr);
        EXPECT_EQ(rowsOf(*zoom), expected);
    }
    // Put back by hand, since the fixture's TearDown resets the settings' gui_size but not this
    // field.
    editor().guiSize = 8;
}

TEST_F(MainMenuTest, ZoomTo300ResizesRefreshesAndSavesSoANewWindowOpensAt300)
{
    // Written to the tree without a refresh, so the new name can reach the patch selector only if
    // the zoom itself refreshes the sections.
    processor().apvts.state.getChildWithName("string").setProperty("preset_name", "RENAMED", nullptr);
    const auto position = editor().getPosition();
    choose(MainMenu::zoom300);

    EXPECT_EQ(editor().guiSize, 12);
    // The window measures 144 by 96 units of guiSize: 12 * 144 = 1728 and 12 * 96 = 1152.
    EXPECT_EQ(editor().getBounds().getWidth(), 1728);
    EXPECT_EQ(editor().getBounds().getHeight(), 1152);
    EXPECT_EQ(editor().getPosition(), position);
    EXPECT_EQ(editor().topBar.getWidth(), 1728) << "every section is placed again";
    EXPECT_EQ(editor().topBar.patchSelector.text, "RENAMED") << "the sections are refreshed";
    EXPECT_TRUE(settingsFileText().contains("<gui_size data=\"12\"/>")) << settingsFileText();

    auto& settings = QuorvaneConfigFileManager::getInstance();
    // The value in memory is spoilt first, so a new window of width 1728 can only have got its
    // size from the file.
    settings.gui_size = 8;
    settings.loadFromFile();
    QuorvaneAudioProcessor another;
    std::unique_ptr<juce::AudioProcessorEditor> window(another.createEditorIfNeeded());
    EXPECT_EQ(window->getWidth(), 1728);
    EXPECT_EQ(window->getHeight(), 1152);
    // The processor has to forget its editor before the unique_ptr deletes it. `window` is
    // declared after `another` and is therefore destroyed before it.
    another.editorBeingDeleted(window.get());
}

TEST_F(MainMenuTest, ChoosingTheCurrentZoomKeepsTheSizeAndStillSaves)
{
    // With the old file gone, the text found below must have been written by this choice.
    QuorvaneConfigFileManager::getSettingsFile().deleteFile();
    choose(MainMenu::zoom200);
    EXPECT_EQ(editor().getWidth(), 1152);
    EXPECT_TRUE(settingsFileText().contains("<gui_size data=\"8\"/>"));
}

TEST_F(MainMenuTest, InitPresetGivesExactlyTheInitialPresetsState)
{
    moveAwayFromTheInitialPreset();
    choose(MainMenu::initPreset);
    pump(50);
    EXPECT_EQ(stateDocument(processor()), initialPreset());
    EXPECT_EQ(editor().topBar.patchSelector.text, "INIT PATCH");
}

TEST_F(MainMenuTest, DismissalAndIdsNoItemOffersChangeNothing)
{
    moveAwayFromTheInitialPreset();
    // Writes the settings file once, so there is known content to compare with, and fixes the
    // width at 8 * 144 = 1152.
    choose(MainMenu::zoom200);
    const auto document = stateDocument(processor());
    const auto settings = settingsFileText();
    RecordingOpener opener;

    // 0 is what a dismissed JUCE popup returns. The others are near misses: 105 and 111 fall
    // between the zoom ids 104 to 112, which go in steps of two, while 2999 and 5001 sit next to
    // Init Preset and Show Manual.
    for (const int id : { 0, -1, 7, 100, 105, 111, 113, 2999, 5001, 99999 })
    {
        SCOPED_TRACE(id);
        choose(id);
        pump(20);
        EXPECT_EQ(stateDocument(processor()), document);
        EXPECT_EQ(settingsFileText(), settings);
        EXPECT_EQ(editor().getWidth(), 1152);
        EXPECT_FALSE(editor().guidedTour.isVisible());
        EXPECT_TRUE(editor().aboutSectionWindow == nullptr);
        EXPECT_TRUE(opener.opened.empty());
    }
}

TEST_F(MainMenuTest, TheMenuOpensFromItsButtonAndCarriesOutTheChoice)
{
    moveAwayFromTheInitialPreset();
    int rows = 0;
    // Row 2, counted from 0 with separators included, is Init Preset. The lambda runs when the
    // menu is to be opened and notes its number of child components, which must equal the eight
    // top-level rows.
    const bool picked = pickMenuRow(
        [&rows] {
            shown->shown.focus();
            auto* menu = openMainMenu(editor());
            rows = menu != nullptr ? menu->getNumChildComponents() : 0;
            return menu;
        },
        2);
    ASSERT_TRUE(picked);
    EXPECT_EQ(rows, 8);
    EXPECT_TRUE(pumpUntil([] { return stateDocument(processor()) == initialPreset(); }, 2000));
}

TEST_F(MainMenuTest, ShowManualHandsTheManualFileToTheOpener)
{
    RecordingOpener opener;
    choose(MainMenu::showManual);
    ASSERT_EQ(opener.opened.size(), 1u);
    // The opener receives a URL in text form, so it is turned back into a file before the paths
    // are compared.
    EXPECT_EQ(juce::URL(opener.opened[0]).getLocalFile(), juce::File("/usr/lib/vst3/QuorvaneManual.pdf"));
}

TEST_F(MainMenuTest, ShowTutorialShowsTheTourAndLeavesTheSettingAlone)
{
    auto& settings = QuorvaneConfigFileManager::getInstance();
    // Saving first brings the file in line with memory, so any later difference in its text would
    // come from showing the tour.
    settings.saveDataToFile();
    const auto before = settingsFileText();
    ASSERT_FALSE(editor().guidedTour.isVisible());

    choose(MainMenu::showTutorial);
    EXPECT_TRUE(editor().guidedTour.isVisible());
    EXPECT_TRUE(settings.tour_taken);
    EXPECT_EQ(settingsFileText(), before);
}

TEST_F(MainMenuTest, AboutOpensTheAboutWindowThroughTheEditor)
{
    choose(MainMenu::about);
    // The second choice meets a window that is already open and must leave one open, not toggle it
    // away.
    choose(MainMenu::about);
    EXPECT_TRUE(editor().aboutSectionWindow != nullptr);
}

// What the driver of the window's own context answers, asked on the render thread.
struct DriverAnswers
{
    juce::String vendor, renderer, version;
    float widestLine = 0.0f;
};

// OpenGL calls need the context to be current, which holds on its render thread. The final `true`
// blocks until the lambda has run, so it may fill the local `answers` by reference.
DriverAnswers askTheDriver(QuorvaneEditor& editor)
{
    using namespace juce::gl;
    DriverAnswers answers;
    editor.openGLContext.executeOnGLThread(
        [&answers](juce::OpenGLContext&) {
            const auto text = [](GLenum name) {
                return juce::String::fromUTF8(reinterpret_cast<const char*>(glGetString(name)));
            };
            answers.vendor = text(GL_VENDOR);
            answers.renderer = text(GL_RENDERER);
            answers.version = text(GL_VERSION);
            // The query fills in the narrowest and the widest line. If it fails, the zeros stay
            // and the widest line counts as 0.
            GLfloat widths[2] = { 0.0f, 0.0f };
            glGetFloatv(GL_LINE_WIDTH_RANGE, widths);
            answers.widestLine = widths[1];
        },
        true);
    return answers;
}

TEST_F(MainMenuTest, TheDriverBoxShowsWhatTheWindowsContextSaysOfItsDriver)
{
    ASSERT_TRUE(pumpUntil([] { return framesOf(editor()) > 0; }, 5000)) << "the window has rendered with its context";
    const auto driver = askTheDriver(editor());
    for (const auto* text : { &driver.vendor, &driver.renderer, &driver.version })
        EXPECT_TRUE(text->isNotEmpty());
    // A widest line of 1.0 gives FakeAA, while 3.0 or more gives Lines; the limit itself belongs
    // to Lines.
    const auto mode = driver.widestLine < 3.0f ? "1 (FakeAA)" : "0 (Lines)";

    // Asked twice: the second box replaces the first.
    choose(MainMenu::openGLDriver);
    choose(MainMenu::openGLDriver);
    auto* box = findAlertWindow();
    ASSERT_NE(box, nullptr);
    // findAlertWindow hands back a single box, so the desktop is searched to show that the first
    // one has really gone.
    int boxes = 0;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        boxes += dynamic_cast<juce::AlertWindow*>(juce::Desktop::getInstance().getComponent(i)) != nullptr ? 1 : 0;
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(box->getName(), "OpenGL driver");
    EXPECT_EQ(box->getDescription(), "OpenGL driver. Vendor: " + driver.vendor + "\nRenderer: " + driver.renderer
                                         + "\nVersion: " + driver.version + "\nLine mode: " + mode);
    EXPECT_EQ(box->getNumButtons(), 1);

    pressAlertButton(*box, "Ok");
    EXPECT_TRUE(pumpUntil([] { return findAlertWindow() == nullptr; }, 2000));
}

TEST(MainMenuAfterTheWindow, TheDriverBoxGoesWithTheWindowAndIsNotShownAfterIt)
{
    ShownEditor shown(8);
    ASSERT_TRUE(pumpUntil([&] { return framesOf(*shown.editor) > 0; }, 5000));
    // Turns null when the editor is deleted, which is how handleResultFor can tell that the window
    // has gone.
    const juce::Component::SafePointer<QuorvaneEditor> window(shown.editor.get());

    MainMenu::handleResultFor(window, MainMenu::openGLDriver);
    ASSERT_NE(findAlertWindow(), nullptr);
    shown.processor->editorBeingDeleted(shown.editor.get());
    shown.editor.reset();
    pump(100);
    EXPECT_EQ(findAlertWindow(), nullptr) << "the box about a closed window closes with it";

    MainMenu::handleResultFor(window, MainMenu::openGLDriver);
    pump(100);
    EXPECT_EQ(findAlertWindow(), nullptr) << "an answer after the window has gone shows nothing";
}

// The menu's answer can arrive after its window has gone: it must then do nothing.
TEST(MainMenuAfterTheWindow, AChoiceArrivingAfterTheEditorIsGoneDoesNothing)
{
    struct Case
    {
        const char* what;
        bool chooseFirst;
        bool closeWindow;
        const char* expectedName;
    };
    const Case cases[] = {
        { "Init Preset chosen, window kept", true, false, "INIT PATCH" },
        { "Init Preset chosen, window closed before the answer came", true, true, "KEPT" },
        { "window closed while the menu is open, Init Preset chosen after", false, true, "KEPT" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ShownEditor shown(8);
        // The processor outlives the editor inside `shown`, so its state can still be read after
        // the window is closed.
        auto& processor = *shown.processor;
        processor.apvts.state.getChildWithName("string").setProperty("preset_name", "KEPT", nullptr);
        // The popup deletes itself when it closes, so it is held by a pointer that turns null
        // rather than dangling.
        const juce::Component::SafePointer<juce::Component> menu(openMainMenu(*shown.editor));
        ASSERT_NE(menu, nullptr);

        // Down twice passes the zoom submenu and the separator. Return posts the answer, which the
        // message loop delivers later; the window is closed before or after the choice, and before
        // the loop runs again (a menu whose window lost the focus closes by itself).
        const auto chooseInitPreset = [&menu] {
            // This leaves only the lambda; the rest of the case still runs and reports its own
            // result.
            ASSERT_NE(menu, nullptr);
            menu->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
            menu->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
            menu->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        };
        if (c.chooseFirst)
            chooseInitPreset();
        if (c.closeWindow)
        {
            processor.editorBeingDeleted(shown.editor.get());
            shown.editor.reset();
        }
        if (!c.chooseFirst)
            chooseInitPreset();

        EXPECT_TRUE(pumpUntil([] { return findMenuWindow() == nullptr; }, 2000));
        // The menu can vanish before its answer is delivered. Without this wait, "KEPT" could be
        // read simply because nothing had happened yet.
        pump(100);
        EXPECT_EQ(processor.apvts.state.getChildWithName("string")["preset_name"].toString(), c.expectedName);
    }
}
} // namespace
