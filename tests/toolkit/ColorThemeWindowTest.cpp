/*
 * Drives the theme window inside a real editor with mouse events and checks both ends: the value
 * in the shared theme store and the colour the editor then paints. One editor serves the whole
 * suite, while the window is opened for each test and closed after it, with the default theme
 * loaded again. The colour "Knobs", "Mod Indicator" is the usual probe, because the tour's next
 * button draws its text in it, so a snapshot of that button shows whether a change reached the
 * editor. Hovering, picking, the saturation fader, saving and the closing of the save dialog are
 * each followed this way. Waits go through pumpUntil where the effect arrives later than the
 * click.
 */
#include "toolkit/ColorThemeWindow.h"

#include "presets/JsonFileSaver.h"
#include "toolkit/ColorThemeManager.h"
#include "toolkit/ScreenshotFile.h"
#include "toolkit/ShownEditor.h"
#include <BinaryData.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace kvn::test::themewindow
{
// The save dialog on the desktop, if one is open.
inline juce::FileChooserDialogBox* findSaveDialog()
{
    // The dialog is a top-level window and not a child of the theme window, so it is found by its
    // type among the desktop's components.
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* dialog = dynamic_cast<juce::FileChooserDialogBox*>(desktop.getComponent(i)))
            return dialog;
    return nullptr;
}

// Searches depth first and returns the first match, or null. The parent itself is not tested, and
// without a predicate the first child of the type is taken.
template <typename Child>
Child* findChild(juce::Component& parent, const std::function<bool(Child&)>& matches = [](Child&) { return true; })
{
    for (auto* c : parent.getChildren())
    {
        if (auto* typed = dynamic_cast<Child*>(c); typed != nullptr && matches(*typed))
            return typed;
        if (auto* found = findChild<Child>(*c, matches))
            return found;
    }
    return nullptr;
}

// Compares channel by channel and ignores alpha. With a tolerance of 3, red 100 matches 103 but
// not 104.
inline bool sameColour(juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance
        && std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

// The strongest text colour a button draws (text buttons paint nothing but their text).
inline juce::Colour inkOf(juce::Component& button)
{
    // Smoothed text has half-transparent edges, so the pixel with the highest alpha comes closest
    // to the true text colour. If the button draws nothing, the result stays transparent black.
    const auto picture = button.createComponentSnapshot(button.getLocalBounds(), true, 1.0f);
    juce::Colour strongest;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            if (const auto p = picture.getPixelAt(x, y); p.getAlpha() > strongest.getAlpha())
                strongest = p;
    return strongest;
}

// A shown editor at zoom 8 whose theme window is open; the tour is shown too, since its buttons
// take their colours through the editor's theme cascade. The default theme is back afterwards.
class ThemeWindowTest : public ::testing::Test
{
protected:
    // Building an editor once keeps the suite quick, but it means a test must leave the editor as
    // it found it; TearDown sees to that.
    static void SetUpTestSuite() { shown = std::make_unique<ShownEditor>(8); }
    static void TearDownTestSuite() { shown.reset(); }

    void SetUp() override
    {
        editor().guidedTour.restartTour();
        editor().openColorThemeManager();
        pump(30);
        // A fatal failure here keeps the test body from running, so the tests may use list()
        // without checking it for null.
        ASSERT_NE(list(), nullptr);
    }

    void TearDown() override
    {
        // Takes the pointer to the left edge, clear of the swatches, while the window still
        // exists, so that a hovered swatch gives its colour back before the theme is reloaded.
        if (editor().colorThemeWindow != nullptr)
            moveMouse(window(), { 5, 790 });
        editor().colorThemeWindow.reset();
        auto& theme = ColorThemeManager::getInstance();
        theme.loadFromBinaryData(BinaryData::default_theme_json, static_cast<size_t>(BinaryData::default_theme_jsonSize));
        // A snapshot taken by the adjustment panel describes the theme of the finished test.
        // Marked invalid, it cannot serve as the base for adjustments in the next one.
        theme.snapshotValid = false;
        editor().getColorTheme();
        editor().guidedTour.setVisible(false);
    }

    static QuorvaneEditor& editor() { return *shown->editor; }
    static ColorThemeWindow& window() { return *editor().colorThemeWindow; }
    // Null when no window is open or when it shows other content. window() has no such check and
    // may be called only while the window exists.
    static ColorThemeListSelector* list()
    {
        return editor().colorThemeWindow == nullptr
                   ? nullptr
                   : dynamic_cast<ColorThemeListSelector*>(window().getContentComponent());
    }

    // Returns a reference into the open window's rows, which ends with that window. A missing row
    // throws with its name, so the test fails there and not on a null pointer.
    static ColorThemeListEntry& entry(const std::string& group, const std::string& key)
    {
        for (auto& e : list()->entries)
            if (e->group == group && e->key == key)
                return *e;
        throw std::runtime_error("no row " + group + " " + key);
    }

    // A point of a child of the theme window, in the window (its peer's coordinates).
    static juce::Point<int> at(juce::Component& child, juce::Point<int> local)
    {
        return window().getLocalPoint(&child, local);
    }
    static juce::Point<int> centreOf(juce::Component& child) { return at(child, child.getLocalBounds().getCentre()); }

    static juce::Colour themeColour(const std::string& group, const std::string& key)
    {
        return ColorThemeManager::getColor(group, key);
    }

    // Held for the suite and not by a fixture object, since googletest makes a new fixture for
    // each test.
    static inline std::unique_ptr<ShownEditor> shown;
    const juce::Colour yellow { 255, 255, 0 };
};
} // namespace kvn::test::themewindow

namespace
{
using namespace kvn;
using namespace kvn::test;
using namespace kvn::test::themewindow;

TEST_F(ThemeWindowTest, ListsEveryColourOfTheThemeAndScrollsByAtMostSixtyThreeRows)
{
    EXPECT_EQ(window().getName(), "Quorvane Colour Theme Manager");
    EXPECT_EQ(window().getWidth(), 600);
    EXPECT_EQ(window().getHeight(), 800);
    // The 72 colours of the default theme, one row each.
    ASSERT_EQ(list()->count, 72);
    ASSERT_EQ(list()->entries.size(), 72u);
    // Rows follow the order of the JSON object, which sorts its keys, so "Border" comes first and
    // "ValueDisplay" last.
    EXPECT_EQ(list()->entries.front()->group + ": " + list()->entries.front()->key, "Border: Background");
    EXPECT_EQ(list()->entries.back()->group + ": " + list()->entries.back()->key, "ValueDisplay: Text");
    EXPECT_EQ(list()->topBar.title, "ColorThemeManager");
    EXPECT_FALSE(list()->picker.isVisible());
    EXPECT_FALSE(list()->hslPanel.isVisible());
    EXPECT_TRUE(screenshots::saveScreenshot(list()->createComponentSnapshot(list()->getLocalBounds()), "theme_editor_list.png"));

    // Wheel turns through the window: the rows move up by at most 63 rows, and back.
    const int r = static_cast<int>(0.05 * list()->getHeight());
    const auto first = [&] { return list()->entries.front()->getY(); };
    // Two row heights are kept free at the top. With a list 800 high, r would be 40 and the first
    // row would start at 80.
    EXPECT_EQ(first(), 2 * r);
    const auto wheel = [&](float deltaY) {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        // Sent through the window's peer, so the event takes JUCE's normal route to whatever lies
        // under that point.
        window().getPeer()->handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse,
                                             centreOf(*list()).toFloat(), juce::Time::currentTimeMillis(), details);
    };
    for (int i = 0; i < 10; ++i)
        wheel(-1.0f);
    // One turn moves the scroll by 0.3, as the 0.7 below shows. Ten turns would make 3.0, so this
    // proves the limit at 1.
    EXPECT_FLOAT_EQ(list()->scroll, 1.0f);
    // Full scroll is 63 rows: with r at 40 the first row goes from 80 to -2440.
    EXPECT_EQ(first(), 2 * r - 63 * r);
    wheel(1.0f);
    EXPECT_FLOAT_EQ(list()->scroll, 0.7f);
    for (int i = 0; i < 10; ++i)
        wheel(1.0f);
    EXPECT_EQ(first(), 2 * r);
}

TEST_F(ThemeWindowTest, HoveringASwatchPaintsItsColourYellowInTheEditorAndLeavingRestoresIt)
{
    auto& row = entry("Knobs", "Mod Indicator");
    const auto original = themeColour("Knobs", "Mod Indicator");
    auto& next = editor().guidedTour.nextButton;
    // Makes sure first that the button really draws in this colour; otherwise the repaint checks
    // below would prove nothing.
    ASSERT_TRUE(sameColour(inkOf(next), original, 3));

    moveMouse(window(), centreOf(row.swatch));
    EXPECT_EQ(themeColour("Knobs", "Mod Indicator"), yellow);
    EXPECT_TRUE(sameColour(inkOf(next), yellow, 3)) << "the editor repainted";

    // A point in the same row but off the swatch: leaving the swatch is enough, the pointer need
    // not leave the row.
    moveMouse(window(), at(row, { 10, row.getHeight() / 2 }));
    EXPECT_EQ(themeColour("Knobs", "Mod Indicator"), original);
    EXPECT_TRUE(sameColour(inkOf(next), original, 3));
}

TEST_F(ThemeWindowTest, ASwatchThatGoesAwayWhileHoveredPutsItsColourBack)
{
    const auto original = themeColour("Knobs", "Mod Indicator");
    // Both ways destroy the hovered swatch without the pointer leaving it, so no mouse exit can be
    // relied on to restore the colour.
    const struct
    {
        const char* how;
        std::function<void()> goAway;
    } cases[] = {
        { "the window opened again", [] { editor().openColorThemeManager(); } },
        { "the window destroyed with its editor", [] { editor().colorThemeWindow.reset(); } },
    };

    for (const auto& c : cases)
    {
        if (editor().colorThemeWindow == nullptr)
            editor().openColorThemeManager();
        // The row is looked up again for each case, since rows found earlier went with their
        // window.
        moveMouse(window(), centreOf(entry("Knobs", "Mod Indicator").swatch));
        ASSERT_EQ(themeColour("Knobs", "Mod Indicator"), yellow) << c.how;

        c.goAway();
        EXPECT_EQ(themeColour("Knobs", "Mod Indicator"), original) << c.how;
        EXPECT_TRUE(sameColour(inkOf(editor().guidedTour.nextButton), original, 3)) << c.how;
    }
    editor().openColorThemeManager();
}

TEST_F(ThemeWindowTest, ThePickedColourGoesIntoTheThemeAndTheOpenEditorRepaints)
{
    auto& row = entry("Knobs", "Mod Indicator");
    const auto original = themeColour("Knobs", "Mod Indicator");
    auto& picker = list()->picker;

    // The pointer is moved first because a real click comes after a hover, which has already
    // turned the stored colour yellow. The picker must start from the original and not from that
    // yellow.
    moveMouse(window(), centreOf(row.swatch));
    click(window(), centreOf(row.swatch));
    pump(30);
    ASSERT_TRUE(picker.isShowing());
    EXPECT_EQ(list()->topBar.title, "Edit: Knobs Mod Indicator");
    EXPECT_EQ(picker.getCurrentColour(), original);
    EXPECT_EQ(themeColour("Knobs", "Mod Indicator"), original) << "the click put the colour back";

    // A click in the picker's colour field picks another colour of the same hue.
    juce::Component* field = nullptr;
    // The picker does not name its parts, so the child with the largest area is taken to be the
    // colour field.
    for (auto* c : picker.getChildren())
        if (field == nullptr || c->getBounds().getWidth() * c->getHeight() > field->getWidth() * field->getHeight())
            field = c;
    ASSERT_NE(field, nullptr);
    click(window(), at(*field, { field->getWidth() / 4, field->getHeight() / 4 }));
    // The picker reports its changes asynchronously, so the theme does not follow within the click
    // itself.
    ASSERT_TRUE(pumpUntil([&] { return themeColour("Knobs", "Mod Indicator") != original; }, 2000));
    const auto picked = picker.getCurrentColour();
    EXPECT_EQ(themeColour("Knobs", "Mod Indicator"), picked);
    EXPECT_TRUE(sameColour(inkOf(editor().guidedTour.nextButton), picked, 3)) << "the editor repainted";
    EXPECT_TRUE(screenshots::saveScreenshot(list()->createComponentSnapshot(list()->getLocalBounds()), "theme_editor_picker.png"));

    // Closed and opened again from its row, the picker shows the new colour and keeps it.
    click(window(), centreOf(list()->topBar.closeButton));
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(list()->topBar.title, "ColorThemeManager");
    // The row is still the same object, as closing the picker does not rebuild the list. The hover
    // turns the colour yellow once more, and the click must bring back the picked colour, not the
    // first one.
    moveMouse(window(), centreOf(row.swatch));
    click(window(), centreOf(row.swatch));
    pump(30);
    EXPECT_TRUE(picker.isShowing());
    EXPECT_EQ(picker.getCurrentColour(), picked);
    EXPECT_EQ(themeColour("Knobs", "Mod Indicator"), picked);
}

TEST_F(ThemeWindowTest, SaturationZeroTurnsTheWholeThemeGreyAndOneRestoresIt)
{
    auto& bar = list()->topBar;
    click(window(), centreOf(bar.closeButton));
    EXPECT_FALSE(list()->picker.isVisible()) << "with no overlay open, closing does nothing";

    click(window(), centreOf(bar.editButton));
    auto& panel = list()->hslPanel;
    ASSERT_TRUE(panel.isShowing());
    auto& theme = ColorThemeManager::getInstance();
    ASSERT_TRUE(theme.snapshotValid);
    // A copy, because the adjustments below rewrite the theme and this is what they are measured
    // against.
    const auto snapshot = theme.snapshot;
    EXPECT_EQ(snapshot, theme.theme);

    // Pressed at its left end, the saturation fader goes to 0.
    click(window(), at(panel.saturationFader, { 1, panel.saturationFader.getHeight() / 2 }));
    ASSERT_TRUE(pumpUntil([&] { return panel.saturationFader.getValue() == 0.0; }, 1000));
    pump(30);
    int colours = 0;
    // Equal red, green and blue mean grey. All entries are visited and counted, so a skipped group
    // would show up as a total below 72.
    for (const auto& group : theme.theme.items())
        for (const auto& entry : group.value().items())
        {
            const auto c = themeColour(group.key(), entry.key());
            EXPECT_TRUE(c.getRed() == c.getGreen() && c.getGreen() == c.getBlue())
                << group.key() << " " << entry.key() << " " << c.toDisplayString(false);
            ++colours;
        }
    EXPECT_EQ(colours, 72);
    const auto ink = inkOf(editor().guidedTour.nextButton);
    EXPECT_TRUE(ink.getRed() == ink.getGreen() && ink.getGreen() == ink.getBlue()) << "the editor repainted";
    EXPECT_TRUE(screenshots::saveScreenshot(list()->createComponentSnapshot(list()->getLocalBounds()), "theme_editor_adjustment.png"));

    // Grey has no hue left, so the old colours can come back only if they are worked out from the
    // snapshot and not from the current theme.
    panel.saturationFader.setValue(1.0, juce::sendNotificationSync);
    for (const auto& group : snapshot.items())
        for (const auto& entry : group.value().items())
        {
            juce::Colour before;
            ASSERT_TRUE(ColorThemeManager::readColour(entry.value(), before));
            // The way through hue, saturation and lightness rounds, so a channel may differ by 1.
            EXPECT_TRUE(sameColour(themeColour(group.key(), entry.key()), before, 1))
                << group.key() << " " << entry.key();
        }

    click(window(), centreOf(bar.closeButton));
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(ThemeWindowTest, SavedThemeParsesAndLoadsBackAsTheSameTheme)
{
    const auto documents = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("Documents");
    // The dialog is expected to start in this folder, so the folder has to exist. One that is
    // there already passes too.
    ASSERT_TRUE(documents.createDirectory());
    auto& theme = ColorThemeManager::getInstance();
    // Makes the theme differ from the default, so that loading the file back later can be told
    // from the default simply being in place.
    theme.setColor("Knobs", "Indicator", juce::Colour(1, 2, 3), true);
    const auto saved = theme.theme;

    click(window(), centreOf(list()->topBar.saveButton));
    // The dialog does not open within the click, so it has to be waited for.
    ASSERT_TRUE(pumpUntil([] { return findSaveDialog() != nullptr; }, 2000));
    auto* dialog = findSaveDialog();
    auto* browser = findChild<juce::FileBrowserComponent>(*dialog);
    ASSERT_NE(browser, nullptr);
    // The dialog starts in the documents folder, with an absolute file.
    EXPECT_EQ(browser->getRoot(), documents);
    EXPECT_EQ(browser->getSelectedFile(0), documents.getChildFile("Preset.json"));

    // Typed without an extension; the file looked for below has ".json" added.
    browser->setFileName("my theme");
    auto* saveButton = findChild<juce::TextButton>(
        *dialog, [](juce::TextButton& b) { return b.getButtonText().equalsIgnoreCase("save"); });
    ASSERT_NE(saveButton, nullptr);
    click(*dialog, dialog->getLocalPoint(saveButton, saveButton->getLocalBounds().getCentre()));
    const auto file = documents.getChildFile("my theme.json");
    ASSERT_TRUE(pumpUntil([&] { return file.existsAsFile(); }, 2000));
    EXPECT_EQ(findSaveDialog(), nullptr);

    const auto text = file.loadFileAsString();
    EXPECT_EQ(nlohmann::json::parse(text.toStdString()), saved);
    theme.loadFromBinaryData(BinaryData::default_theme_json, static_cast<size_t>(BinaryData::default_theme_jsonSize));
    // Proves the reload really went back to the default before the saved text is loaded.
    ASSERT_NE(theme.theme, saved);
    // A named string keeps the bytes alive while both the pointer and the length are taken from
    // it.
    const auto bytes = text.toStdString();
    theme.loadFromBinaryData(bytes.data(), bytes.size());
    EXPECT_EQ(theme.theme, saved);
    EXPECT_EQ(themeColour("Knobs", "Indicator"), juce::Colour(1, 2, 3));
}

TEST_F(ThemeWindowTest, AnOpenSaveDialogGoesWithItsWindowOrItsPluginInstance)
{
    click(window(), centreOf(list()->topBar.saveButton));
    ASSERT_TRUE(pumpUntil([] { return findSaveDialog() != nullptr; }, 2000));
    // As when the editor that owns the window goes.
    editor().colorThemeWindow.reset();
    EXPECT_EQ(findSaveDialog(), nullptr);
    // The chooser belongs to the shared saver and not to the window, so the window's end must
    // release it there as well.
    EXPECT_EQ(JsonFileSaver::getInstance().fileChooser, nullptr);

    // A dialog that a plug-in instance opened goes with that instance, and only with it.
    auto processor = std::make_unique<QuorvaneAudioProcessor>();
    QuorvaneAudioProcessor other;
    // The second argument marks whose dialog this is. It is compared with the pointer given to
    // discardChooserOf, so another instance's cleanup leaves the dialog open.
    JsonFileSaver::getInstance().saveWithFileChooser(nlohmann::json::object(), processor.get());
    ASSERT_TRUE(pumpUntil([] { return findSaveDialog() != nullptr; }, 2000));
    JsonFileSaver::getInstance().discardChooserOf(&other);
    EXPECT_NE(findSaveDialog(), nullptr);
    // The destructor of the owning instance closes the dialog; nothing else is called here.
    processor.reset();
    EXPECT_EQ(findSaveDialog(), nullptr);
    editor().openColorThemeManager();
}
} // namespace
