/*
 * Drives the preset browser of a shown plug-in window with simulated presses and keys, then checks
 * the outcome in the table, in the model behind it, in the processor's state and in presets.db,
 * which is read over a connection of its own. The fixture's window is open before a test body
 * runs, so tests that write preset files first call reopen(), whose new editor lists them.
 * Searches, sorts and deletions may take effect a little later, so they are awaited with pumpUntil
 * before their results are checked.
 */
#include "PresetBrowserWindow.h"

#include "engine/DocumentComparison.h"
#include "engine/ProcessorFixture.h"
#include "toolkit/Helpers.h"
#include <BinaryData.h>
#include <algorithm>
#include <functional>

namespace
{
using namespace kvn::test;
using namespace kvn::test::browser;
using kvn::PresetManager;
using kvn::PresetTableModel;

std::vector<std::string> namesOf(const std::vector<PresetMetaData>& rows)
{
    std::vector<std::string> names;
    for (const auto& row : rows)
        names.push_back(row.name);
    return names;
}

class PresetBrowserTest : public ::testing::Test
{
protected:
    kvn::PresetSection& browser() { return window.browser(); }

    BrowserWindow window;
};

TEST_F(PresetBrowserTest, OpensFromThePatchNameAndListsWhatTheSearchMatchesAsItIsTyped)
{
    writeUserPreset(window.processor(), "Night Drive", "GrooveMaker");
    writeUserPreset(window.processor(), "Groovy Bass");
    window.reopen();

    EXPECT_FALSE(browser().isVisible());
    window.openBrowser();
    // 27 presets are listed without user files, as the star test below shows, and the two written
    // above make 29.
    EXPECT_EQ(browser().model.rows.size(), 29u);
    EXPECT_TRUE(std::is_sorted(browser().model.rows.begin(), browser().model.rows.end(),
                               [](const auto& a, const auto& b) { return a.name < b.name; }));
    EXPECT_TRUE(browser().searchEditor.isEmpty());
    EXPECT_FALSE(browser().favouritesButton.getToggleState());

    // A selected row does not stay highlighted on whichever preset takes its place.
    window.clickCell("Phaser", PresetTableModel::nameColumn);
    ASSERT_EQ(browser().table.getNumSelectedRows(), 1);
    ASSERT_TRUE(window.clickIntoField(browser().searchEditor));
    window.type("groove");
    // The model may take up the search some time after the keys, so the rows are compared only
    // once it holds the whole word.
    ASSERT_TRUE(pumpUntil([this] { return browser().model.search == "groove"; }, 2000));
    EXPECT_EQ(browser().table.getNumSelectedRows(), 0);
    // Names, authors and comments match, in any case of their letters; "Groovy" does not.
    EXPECT_EQ(namesOf(browser().model.rows),
              (std::vector<std::string> { "Instant Groove", "Night Drive", "Rising Groove", "Sixteenth Groove" }));
    EXPECT_EQ(browser().table.getNumRows(), 4);
    saveScreenshot(window.editor(), "browser_zoom8.png");

    for (int i = 0; i < 6; ++i)
        window.pressKey(juce::KeyPress::backspaceKey);
    ASSERT_TRUE(pumpUntil([this] { return browser().model.search.empty(); }, 2000));
    EXPECT_EQ(browser().table.getNumRows(), 29);
}

TEST_F(PresetBrowserTest, SortsByEachColumnBothWays)
{
    // These texts tell byte order from alphabetical order: "Zed" comes before "aardvark" and
    // "Zeta" before "alpha", as std::string compares them. A sort that ignored case would fail the
    // is_sorted checks.
    writeUserPreset(window.processor(), "Zeta", "aardvark", "Key Gate");
    writeUserPreset(window.processor(), "alpha", "Zed", "Free Running");
    window.reopen();
    window.openBrowser();

    struct Case
    {
        int columnId;
        int storeSortId;
        std::function<std::string(const PresetMetaData&)> field;
    };
    // The name comes last: the browser opens in name order, so by then the list is in date order
    // and the first press has something to change.
    const Case cases[] = {
        { PresetTableModel::authorColumn, 3, [](const PresetMetaData& p) { return p.author; } },
        { PresetTableModel::categoryColumn, 7, [](const PresetMetaData& p) { return p.category; } },
        { PresetTableModel::dateColumn, 5, [](const PresetMetaData& p) { return p.date; } },
        { PresetTableModel::nameColumn, 2, [](const PresetMetaData& p) { return p.name; } },
    };

    auto& header = browser().table.getHeader();
    auto& model = browser().model;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.columnId);
        // The index counts visible columns only, as getColumnPosition expects, and the position is
        // in the header's own coordinates, which clickAt takes.
        const auto column = header.getColumnPosition(header.getIndexOfColumnId(c.columnId, true));
        const auto values = [&]
        {
            std::vector<std::string> v;
            for (const auto& row : model.rows)
                v.push_back(c.field(row));
            return v;
        };

        // Two presses a little apart, as a user's two clicks land.
        window.clickAt(header, { column.getX() + column.getWidth() / 3, column.getCentreY() });
        ASSERT_TRUE(pumpUntil([&] { return model.sortColumnId == c.storeSortId && model.ascending; }, 2000));
        const auto up = values();
        EXPECT_EQ(up.size(), 29u);
        EXPECT_TRUE(std::is_sorted(up.begin(), up.end()));
        // A column with one value in all rows would pass both order checks; different ends show
        // that there was something to sort.
        EXPECT_NE(up.front(), up.back());

        window.clickAt(header, { column.getX() + 2 * column.getWidth() / 3, column.getCentreY() });
        ASSERT_TRUE(pumpUntil([&] { return model.sortColumnId == c.storeSortId && ! model.ascending; }, 2000));
        const auto down = values();
        EXPECT_TRUE(std::is_sorted(down.begin(), down.end(), std::greater<>()));
        EXPECT_EQ(down.front(), up.back());
    }
}

TEST_F(PresetBrowserTest, StarsAreStoredFilteredOnAndKeptForTheNextWindow)
{
    window.openBrowser();
    window.clickCell("Phaser", PresetTableModel::starColumn);
    // The fields are favourite, factory and category, read straight from the database, so the star
    // is shown to be stored and not merely drawn.
    EXPECT_EQ(storedRows("Phaser"), std::vector<std::string> { "1|1|Sync to Track" });

    window.clickCentre(browser().favouritesButton);
    ASSERT_TRUE(browser().model.favouritesOnly);
    EXPECT_EQ(namesOf(browser().model.rows), std::vector<std::string> { "Phaser" });

    // Un-starred, it stays listed until the next query.
    window.clickCell("Phaser", PresetTableModel::starColumn);
    EXPECT_EQ(storedRows("Phaser"), std::vector<std::string> { "0|1|Sync to Track" });
    EXPECT_EQ(browser().table.getNumRows(), 1);
    window.clickCell("Phaser", PresetTableModel::starColumn);

    window.clickCentre(browser().favouritesButton);
    ASSERT_FALSE(browser().model.favouritesOnly);
    EXPECT_EQ(browser().table.getNumRows(), 27);

    window.reopen();
    window.openBrowser();
    const int row = window.rowOf("Phaser");
    ASSERT_GE(row, 0);
    EXPECT_TRUE(browser().model.rows[static_cast<size_t>(row)].favourite);
    // The table keeps cell components only for rows on screen; without scrolling, getCellComponent
    // could return null for a row further down.
    browser().table.scrollToEnsureRowIsOnscreen(row);
    auto* star = dynamic_cast<kvn::FavouriteIcon*>(browser().table.getCellComponent(PresetTableModel::starColumn, row));
    ASSERT_NE(star, nullptr);
    EXPECT_TRUE(star->favourite);
}

TEST_F(PresetBrowserTest, AStarTheDatabaseDidNotTakeIsTakenBackAndReported)
{
    window.openBrowser();
    // The model read its rows before this, so Bolero can still be clicked, while the store finds
    // no row to update.
    removeStoredRow("Bolero");
    window.clickCell("Bolero", PresetTableModel::starColumn);

    auto* notice = waitForAlert("Favourite Not Stored");
    ASSERT_NE(notice, nullptr);
    answer(*notice, "OK");
    const int row = window.rowOf("Bolero");
    EXPECT_FALSE(browser().model.rows[static_cast<size_t>(row)].favourite);
    auto* star = dynamic_cast<kvn::FavouriteIcon*>(browser().table.getCellComponent(PresetTableModel::starColumn, row));
    ASSERT_NE(star, nullptr);
    EXPECT_FALSE(star->favourite);
}

TEST_F(PresetBrowserTest, AClickLoadsAFactoryPresetAsADirectLoadDoes)
{
    window.openBrowser();
    window.clickCell("Haunted Mansion", PresetTableModel::nameColumn);

    auto& processor = window.processor();
    EXPECT_EQ(stringSetting(processor, "preset_name"), "Haunted Mansion");
    EXPECT_EQ(browser().nameDisplay.text, "Haunted Mansion");
    EXPECT_EQ(window.editor().topBar.patchSelector.text, "Haunted Mansion");

    // The resource's own text is the reference: after the click, the state a host would save must
    // hold the same document. getStateInformation gives it as BSON, so both sides are parsed to
    // JSON before they are compared.
    int size = 0;
    const char* data = BinaryData::getNamedResource("Haunted_Mansion_json", size);
    ASSERT_NE(data, nullptr);
    juce::MemoryBlock hostState;
    processor.getStateInformation(hostState);
    expectSameDocument(Helpers::parseJsonResource(data, static_cast<size_t>(size)),
                       nlohmann::json::from_bson(static_cast<const std::uint8_t*>(hostState.getData()),
                                                 static_cast<const std::uint8_t*>(hostState.getData()) + hostState.getSize()));

    // A second processor without an editor loads the same bytes, so equal output shows that the
    // click sets up the sound and not just the document.
    kvn::QuorvaneAudioProcessor direct;
    direct.loadStateFromBinaryData(data, static_cast<size_t>(size));
    // Renders 200 blocks of 512 samples at 48000 Hz, 102400 samples or about 2.1 seconds, which at
    // 120 beats a minute is a little over four beats. The sine's phase lives outside the loop so
    // that the input runs on across blocks. The output holds each block's left channel and then
    // its right.
    const auto render = [](kvn::QuorvaneAudioProcessor& p)
    {
        constexpr double rate = 48000.0;
        constexpr int block = 512;
        FakePlayHead head;
        p.setPlayHead(&head);
        p.prepareToPlay(rate, block);
        double phase = 0.0;
        std::vector<float> out;
        for (int b = 0; b < 200; ++b)
        {
            head.set(120.0, b * block / rate, true, rate);
            juce::AudioBuffer<float> buffer(2, block);
            fillSine(buffer, 220.0, rate, phase);
            juce::MidiBuffer midi;
            p.processBlock(buffer, midi);
            out.insert(out.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + block);
            out.insert(out.end(), buffer.getReadPointer(1), buffer.getReadPointer(1) + block);
        }
        // The play head is a local variable, so the processor must let go of it before the lambda
        // returns.
        p.setPlayHead(nullptr);
        return out;
    };
    const auto clicked = render(processor);
    const auto loaded = render(direct);
    // Floats are compared exactly: both processors must run the same arithmetic from the same
    // state. The peak check after it rules out two silent renders, which would be equal too.
    EXPECT_EQ(clicked, loaded);
    EXPECT_GT(*std::max_element(clicked.begin(), clicked.end()), 0.01f);
}

TEST_F(PresetBrowserTest, DeletingAUserPresetAsksFirstAndLeavesNothingStaleSelected)
{
    // Alpha stands before Gamma in the list, so taking it away moves Gamma up a row, and a
    // selection kept by row number would point at another preset.
    for (const auto* name : { "Alpha", "Beta", "Gamma" })
        writeUserPreset(window.processor(), name);
    window.reopen();
    window.openBrowser();

    struct Case
    {
        const char* answer; // empty: the file is gone already, so nothing is asked
        bool kept;
    };
    for (const auto& c : { Case { "OK", false }, Case { "Cancel", true }, Case { "", false } })
    {
        SCOPED_TRACE(c.answer);
        // Every round starts with Alpha on disk, in the database and in the list: the first round
        // deletes it, and adding it again after "Cancel" leaves its row as it was.
        const auto file = writeUserPreset(window.processor(), "Alpha");
        window.editor().presetManager.addOrUpdatePresetFromFile(file);
        browser().model.refresh();
        // Deleted after the refresh, so the row is still listed when its delete cell is pressed.
        if (*c.answer == 0)
            file.deleteFile();

        window.clickCell("Gamma", PresetTableModel::nameColumn);
        ASSERT_EQ(browser().table.getSelectedRow(), window.rowOf("Gamma"));
        window.clickCell("Alpha", PresetTableModel::deleteColumn);

        if (*c.answer != 0)
        {
            auto* question = waitForAlert("Delete Preset");
            ASSERT_NE(question, nullptr);
            EXPECT_EQ(messageOf(*question), "Are you sure you want to delete Preset Alpha?");
            answer(*question, c.answer);
        }
        else
        {
            EXPECT_FALSE(anyAlertShowing());
        }
        // 27 factory presets and three user files make 30; without Alpha 29 remain.
        ASSERT_TRUE(pumpUntil([&] { return (window.rowOf("Alpha") >= 0) == c.kept && browser().table.getNumRows() == (c.kept ? 30 : 29); }, 2000));
        EXPECT_EQ(file.existsAsFile(), c.kept);
        EXPECT_EQ(storedRows("Alpha").size(), c.kept ? 1u : 0u);
        EXPECT_EQ(browser().table.getNumSelectedRows(), 0);
        EXPECT_EQ(stringSetting(window.processor(), "preset_name"), "Gamma");
    }
}

TEST_F(PresetBrowserTest, ClosingTheWindowTakesAnOpenDeleteQuestionDownAndDeletesNothing)
{
    const auto file = writeUserPreset(window.processor(), "Alpha");
    window.reopen();
    window.openBrowser();
    window.clickCell("Alpha", PresetTableModel::deleteColumn);
    ASSERT_NE(waitForAlert("Delete Preset"), nullptr);

    window.reopen();
    EXPECT_TRUE(pumpUntil([] { return ! anyAlertShowing(); }, 2000));
    // Gives a late answer from the closed question time to arrive, so that a deletion it might
    // trigger would be seen by the two checks below.
    pump(100);
    EXPECT_TRUE(file.existsAsFile());
    EXPECT_EQ(storedRows("Alpha").size(), 1u);
}

TEST_F(PresetBrowserTest, ArrowsBesideTheNameStepThroughTheListInItsOrderWrapAndOpenTheBrowserOnTheRow)
{
    window.openBrowser();
    ASSERT_TRUE(window.clickIntoField(browser().searchEditor));
    window.type("riser");
    ASSERT_TRUE(pumpUntil([this] { return browser().table.getNumRows() == 2; }, 2000));
    window.clickCentre(browser().closeButton);
    ASSERT_FALSE(browser().isVisible());

    auto& name = window.editor().topBar.patchSelector;
    // The arrows are pressed half a height in from either end of the name display: at a height of
    // 24, 12 units from the left or right edge.
    const int h = name.getHeight();
    const juce::Point<int> left { h / 2, h / 2 }, right { name.getWidth() - h / 2, h / 2 };
    // With two rows the presses go: right to row 0, right to row 1, right again wraps to row 0,
    // left wraps back to row 1, left to row 0.
    struct Step
    {
        juce::Point<int> press;
        const char* shows;
    };
    // From a preset that is not listed, the right arrow starts at the first row. Each press
    // opens the browser like a press on the name, whether it was open or not.
    for (const auto& step : { Step { right, "Riser Bandpass" }, Step { right, "Riser Comb" },
                              Step { right, "Riser Bandpass" }, Step { left, "Riser Comb" },
                              Step { left, "Riser Bandpass" } })
    {
        window.clickAt(name, step.press);
        EXPECT_EQ(stringSetting(window.processor(), "preset_name"), step.shows);
        EXPECT_EQ(name.text, step.shows);
        EXPECT_TRUE(browser().isVisible());
        EXPECT_EQ(browser().table.getSelectedRow(), window.rowOf(step.shows));
        // Closed after a left press, so the last step starts from a hidden browser while the steps
        // in the middle start from an open one.
        if (step.press == left)
            window.clickCentre(browser().closeButton);
    }
}

TEST_F(PresetBrowserTest, ArrowsStepPastARowWhosePresetDoesNotLoad)
{
    for (const auto* name : { "Quokka A", "Quokka B", "Quokka C" })
        writeUserPreset(window.processor(), name);
    window.reopen();
    window.openBrowser();
    ASSERT_TRUE(window.clickIntoField(browser().searchEditor));
    window.type("quokka");
    ASSERT_TRUE(pumpUntil([this] { return browser().table.getNumRows() == 3; }, 2000));
    window.clickCentre(browser().closeButton);

    auto& name = window.editor().topBar.patchSelector;
    const int h = name.getHeight();
    const juce::Point<int> left { h / 2, h / 2 }, right { name.getWidth() - h / 2, h / 2 };
    // No listed preset is loaded yet, so this press lands on the first row and sets the start of
    // the round below.
    window.clickAt(name, right);
    ASSERT_EQ(stringSetting(window.processor(), "preset_name"), "Quokka A");

    struct Step
    {
        juce::Point<int> press;
        const char* shows;
        bool failed; // the step went to "Quokka B", which loads nothing
    };
    // The way goes on from the selected row, not from the loaded preset. From A, right selects B,
    // which fails and leaves A loaded; the next right gives C, where counting from A would meet B
    // again. Right wraps to A, left wraps to C, left fails on B, left gives A, so the second round
    // starts where the first did.
    const Step steps[] = { { right, "Quokka A", true }, { right, "Quokka C", false }, { right, "Quokka A", false },
                           { left, "Quokka C", false }, { left, "Quokka C", true },   { left, "Quokka A", false } };
    // The middle row's file goes after it was listed: deleted, or overwritten with what is no
    // preset document (which the loader refuses with a notice).
    const auto broken = PresetManager::fileForName("Quokka B");
    for (const bool malformed : { false, true })
    {
        SCOPED_TRACE(malformed ? "malformed" : "deleted");
        if (malformed)
            ASSERT_TRUE(broken.replaceWithText("{ \"non_audio\": "));
        else
            ASSERT_TRUE(broken.deleteFile());

        for (const auto& step : steps)
        {
            window.clickAt(name, step.press);
            if (step.failed)
            {
                EXPECT_EQ(browser().table.getSelectedRow(), window.rowOf("Quokka B"));
                if (malformed)
                {
                    auto* notice = waitForAlert("Invalid Preset!");
                    ASSERT_NE(notice, nullptr);
                    answer(*notice, "Ok");
                }
            }
            // After a deleted file no notice may appear at all; after a malformed one no second
            // notice may follow the answered one.
            EXPECT_FALSE(anyAlertShowing());
            EXPECT_EQ(stringSetting(window.processor(), "preset_name"), step.shows);
            EXPECT_EQ(name.text, step.shows);
        }
    }
}
} // namespace
