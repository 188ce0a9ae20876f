/*
 * Checks the process-wide colour theme store: looking a colour up by group and key, the question
 * raised for an unknown one, replacing, loading and the colour picker. The fixture puts the
 * embedded default theme in place before each test and again after it, since the store is a
 * singleton and keeps what a test did to it. It also swaps the real question for one that queues
 * the title, the message and the answer callback, so a test looks a colour up, inspects the queue
 * and then calls answerAll to accept or refuse. The last test puts the real question back and
 * needs a display.
 */
#include "DisplayLock.h"
#include "QuietX11Errors.h"
#include "toolkit/ColorThemeManager.h"
#include <BinaryData.h>
#include <gtest/gtest.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <vector>

namespace
{
// One expected colour. The channels are plain ints from 0 to 255, narrowed to bytes only when the
// comparison builds the JUCE colour.
struct ThemeColour
{
    const char* group;
    const char* key;
    int r, g, b;
};

// The default theme as the product defines it.
const ThemeColour defaultColours[] = {
    { "Border", "Background", 15, 21, 26 },
    { "Browser", "Text", 14, 206, 238 },
    { "Buttons", "Pressed", 229, 142, 12 },
    { "Buttons", "Selector Inactive", 106, 106, 106 },
    { "Buttons", "Warn", 200, 31, 31 },
    { "DropDowns", "Background", 20, 25, 30 },
    { "DropDowns", "Borders", 6, 12, 14 },
    { "Fader", "Handle", 210, 175, 78 },
    { "Knobs", "Body1", 35, 50, 57 },
    { "Knobs", "Body2", 18, 26, 30 },
    { "Knobs", "Guides", 106, 110, 110 },
    { "Knobs", "Indicator", 128, 157, 168 },
    { "Knobs", "Mod Indicator", 0, 145, 171 },
    { "Knobs", "Mod Indicator2", 227, 155, 32 },
    { "Knobs", "Outline", 13, 15, 20 },
    { "Labels", "Background", 18, 21, 23 },
    { "Labels", "Borders", 8, 8, 10 },
    { "Labels", "DisplayBackground", 19, 21, 24 },
    { "Labels", "Text", 121, 121, 122 },
    { "MSEG", "Background", 15, 17, 19 },
    { "MSEG", "Grid", 10, 49, 49 },
    { "MSEG", "Highlight", 212, 195, 80 },
    { "MSEG", "Indicator", 171, 0, 103 },
    { "MSEG", "Indicator2", 173, 42, 15 },
    { "MSEG", "Lines1", 239, 217, 111 },
    { "MSEG", "Lines2", 0, 168, 73 },
    { "MSEG", "Lines3", 255, 26, 36 },
    { "MSEG", "Lines4", 125, 70, 189 },
    { "MSEG", "LinesHighlight1", 246, 229, 164 },
    { "MSEG", "LinesHighlight2", 81, 202, 94 },
    { "MSEG", "LinesHighlight3", 250, 64, 64 },
    { "MSEG", "LinesHighlight4", 154, 109, 207 },
    { "MSEG", "Phase", 223, 33, 231 },
    { "MSEG", "Phase2", 173, 42, 15 },
    { "MSEG", "Point Inner", 126, 159, 213 },
    { "MSEG", "Point Outer", 64, 120, 149 },
    { "MSEG", "Points1", 217, 197, 99 },
    { "MSEG", "Points2", 0, 138, 49 },
    { "MSEG", "Points3", 194, 12, 20 },
    { "MSEG", "Points4", 90, 63, 133 },
    { "Main", "Background", 20, 25, 30 },
    { "Main", "Background Light", 19, 21, 24 },
    { "Main", "Borders", 8, 8, 10 },
    { "Main", "Dim Curtain", 4, 10, 14 },
    { "Main", "DisplayLabel", 38, 106, 120 },
    { "Main", "Highlight", 212, 195, 80 },
    { "Main", "Indicators", 10, 11, 11 },
    { "Main", "Shadows", 0, 0, 0 },
    { "Main", "Text", 229, 142, 12 },
    { "Menu", "Background", 32, 35, 38 },
    { "Menu", "Background Highlight", 15, 17, 19 },
    { "Menu", "Text", 150, 155, 160 },
    { "Misc", "CTM MouseOver", 255, 255, 0 },
    { "ModHandle", "Background", 9, 13, 14 },
    { "Modulation", "Handle", 0, 145, 171 },
    { "OnOffButtons", "Border", 13, 15, 20 },
    { "OnOffButtons", "Off", 83, 87, 89 },
    { "OnOffButtons", "On", 182, 160, 71 },
    { "OnOffButtons", "Pressed1", 18, 26, 30 },
    { "OnOffButtons", "Pressed2", 18, 26, 30 },
    { "OnOffButtons", "Pressed3", 18, 26, 30 },
    { "OnOffButtons", "Unpressed1", 18, 25, 30 },
    { "OnOffButtons", "Unpressed2", 35, 50, 57 },
    { "OnOffButtons", "Unpressed3", 29, 34, 39 },
    { "Selector", "Active", 20, 33, 39 },
    { "Selector", "Inactive", 14, 17, 19 },
    { "Text", "Empty", 62, 77, 85 },
    { "Top", "Background", 13, 17, 20 },
    { "Top", "Border", 255, 20, 147 },
    { "ValueDisplay", "Background", 17, 23, 29 },
    { "ValueDisplay", "Border", 2, 2, 2 },
    { "ValueDisplay", "Text", 208, 182, 67 },
};

// A question the manager has asked and that is still open. The lookup that raised it has returned
// already; the theme changes only when the answer callback is called with true.
struct Question
{
    juce::String title, message;
    std::function<void(bool)> answer;
};

class ColourTheme : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager().loadFromBinaryData(BinaryData::default_theme_json, BinaryData::default_theme_jsonSize);
        // Drops a callback left by an earlier test, which may hold a reference to that test's
        // local counter.
        manager().onThemeChanged = nullptr;
        manager().setAskUser([this](const juce::String& title, const juce::String& message,
                                    std::function<void(bool)> answer) {
            questions.push_back({ title, message, std::move(answer) });
        });
    }

    void TearDown() override
    {
        // Refuses what is still open. The manager does not repeat a question while it is open, so
        // one left unanswered could silence the same lookup in a later test.
        answerAll(false);
        manager().loadFromBinaryData(BinaryData::default_theme_json, BinaryData::default_theme_jsonSize);
    }

    void answerAll(bool ok)
    {
        // The list is moved out before the callbacks run, so a question raised by an answer lands
        // in the emptied member and does not disturb the loop.
        auto open = std::move(questions);
        questions.clear();
        for (auto& q : open)
            q.answer(ok);
    }

    // Passes the length with the pointer, so the text goes in exactly as given, the empty string
    // included.
    void loadTheme(const std::string& text) { manager().loadFromBinaryData(text.data(), text.size()); }

    static kvn::ColorThemeManager& manager() { return kvn::ColorThemeManager::getInstance(); }
    static juce::Colour get(const char* group, const char* key) { return kvn::ColorThemeManager::getColor(group, key); }

    std::vector<Question> questions;
};
} // namespace

TEST_F(ColourTheme, DefaultThemeHoldsExactlyTheProductColours)
{
    size_t count = 0;
    for (const auto& [group, colours] : manager().theme.items())
        count += colours.size();
    EXPECT_EQ(manager().theme.size(), 18u);
    // Equal totals together with the loop below prove the match both ways: each expected colour is
    // found, and the theme has no room for one that is not in the table.
    EXPECT_EQ(count, std::size(defaultColours));

    for (const auto& c : defaultColours)
        EXPECT_EQ(get(c.group, c.key), juce::Colour((juce::uint8) c.r, (juce::uint8) c.g, (juce::uint8) c.b))
            << c.group << " / " << c.key;

    // Pins the byte order and the opaque alpha with one worked value: 128, 157, 168 is 80, 9d, a8
    // in hex, behind an alpha of ff.
    EXPECT_EQ(get("Knobs", "Indicator").getARGB(), 0xff809da8u);
    // No lookup above fell back to the placeholder colour, which would have left a question here.
    EXPECT_TRUE(questions.empty());
}

// Two pinks are told apart here. Hot pink (ff69b4) is the stand-by returned while the colour does
// not exist; deep pink (255, 20, 147, or ff1493) is what accepting the question stores.
TEST_F(ColourTheme, UnknownColourAsksOnceAndOkCreatesDeepPink)
{
    EXPECT_EQ(get("Knobs", "Missing"), juce::Colours::hotpink);
    EXPECT_EQ(juce::Colours::hotpink.getARGB(), 0xffff69b4u);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].title, "Accessing Unknown Color!");
    EXPECT_EQ(questions[0].message, "Do you want to create color Knobs, Missing");

    // Asked again while the question is open: no second question.
    EXPECT_EQ(get("Knobs", "Missing"), juce::Colours::hotpink);
    EXPECT_EQ(questions.size(), 1u);

    answerAll(true);
    EXPECT_EQ(manager().theme["Knobs"]["Missing"], nlohmann::json::array({ 255, 20, 147 }));
    EXPECT_EQ(get("Knobs", "Missing").getARGB(), 0xffff1493u);
    EXPECT_TRUE(questions.empty());

    // The group is unknown as well, so accepting has to create the group and the key together.
    EXPECT_EQ(get("New Group", "Key"), juce::Colours::hotpink);
    answerAll(true);
    EXPECT_EQ(get("New Group", "Key").getARGB(), 0xffff1493u);
}

TEST_F(ColourTheme, CancelChangesNothingAndAsksAgainNextTime)
{
    loadTheme("{}"); // the empty theme: every lookup asks
    EXPECT_EQ(get("Knobs", "Indicator"), juce::Colours::hotpink);
    EXPECT_EQ(get("Main", "Text"), juce::Colours::hotpink);
    EXPECT_EQ(questions.size(), 2u);
    answerAll(false);
    // Compared with an empty object because a non-const JSON lookup with [] inserts missing keys.
    // Neither the two lookups nor the refusals may leave a group behind.
    EXPECT_EQ(manager().theme, nlohmann::json::object());

    // Refusing closes the question, so the same lookup may ask again; compare the open question in
    // the test above, which is not repeated.
    EXPECT_EQ(get("Knobs", "Indicator"), juce::Colours::hotpink);
    EXPECT_EQ(questions.size(), 1u);
}

TEST_F(ColourTheme, HasColorNeedsTheGroupAndTheKey)
{
    EXPECT_TRUE(manager().hasColor("Knobs", "Outline"));
    EXPECT_FALSE(manager().hasColor("Knobs", "Background"));    // group with other keys only
    EXPECT_FALSE(manager().hasColor("Nothing", "Background"));
    // A group that is a number or a list has no keys. The key "0" must not be taken as an index
    // into the list.
    loadTheme(R"({"Flat": 5, "List": [1, 2]})");
    EXPECT_FALSE(manager().hasColor("Flat", "Background"));
    EXPECT_FALSE(manager().hasColor("List", "0"));
    loadTheme("[1, 2, 3]");
    EXPECT_FALSE(manager().hasColor("Knobs", "Outline"));
}

TEST_F(ColourTheme, ChannelsKeepTheirLowEightBits)
{
    // Worked values: 256 keeps its low byte 0, -1 becomes 255, 20.9 is cut to 20, true counts as
    // 1, and a fourth number is ignored.
    loadTheme(R"({"G": {"wrap": [256, 20, 147], "mixed": [-1, 20.9, true], "extra": [1, 2, 3, 4]}})");
    EXPECT_EQ(get("G", "wrap"), juce::Colour(0, 20, 147));
    EXPECT_EQ(get("G", "mixed"), juce::Colour(255, 20, 1));
    EXPECT_EQ(get("G", "extra"), juce::Colour(1, 2, 3));
    EXPECT_TRUE(questions.empty());
}

TEST_F(ColourTheme, EntryThatIsNotThreeNumbersCountsAsUnknown)
{
    // Each entry exists but cannot be read as a colour. "huge" does hold three numbers, yet 1e300
    // is beyond what an integer can take, so it is refused and not wrapped like 256.
    loadTheme(R"({"G": {"text": "red", "short": [1, 2], "words": ["a", 1, 2], "object": {"r": 1},
                        "none": null, "huge": [1e300, 0, 0], "nested": [[1], 2, 3]}})");

    for (const char* key : { "text", "short", "words", "object", "none", "huge", "nested" })
        EXPECT_EQ(get("G", key), juce::Colours::hotpink) << key;

    // Seven different keys give seven questions; only a repeat of the same group and key is held
    // back.
    EXPECT_EQ(questions.size(), 7u);
    // Accepting overwrites the unreadable entry in place, so a key that is present with the wrong
    // shape is repaired too.
    answerAll(true);
    EXPECT_EQ(get("G", "short").getARGB(), 0xffff1493u);
    EXPECT_EQ(get("G", "huge").getARGB(), 0xffff1493u);
}

TEST_F(ColourTheme, SetColorReplacesOnlyExistingColoursAndNotifies)
{
    int notified = 0;
    manager().setColor("Knobs", "Outline", juce::Colour(1, 2, 3), false);
    EXPECT_EQ(get("Knobs", "Outline"), juce::Colour(1, 2, 3));
    EXPECT_EQ(manager().theme["Knobs"]["Outline"], nlohmann::json::array({ 1, 2, 3 }));

    manager().setColor("Knobs", "Unknown", juce::Colour(1, 2, 3), true); // no callback: nothing more
    manager().onThemeChanged = [&] { ++notified; };
    // The key does not exist, so nothing is stored, yet the callback still runs: the count is 1
    // although the theme is unchanged.
    manager().setColor("Knobs", "Unknown", juce::Colour(1, 2, 3), true);
    EXPECT_FALSE(manager().hasColor("Knobs", "Unknown"));
    EXPECT_EQ(notified, 1);

    // The alpha of 0x80 has no place in the stored triple of red, green and blue, so the colour
    // reads back opaque.
    manager().setColor("Main", "Text", juce::Colour(0x80102030), true);
    EXPECT_EQ(get("Main", "Text"), juce::Colour(0x10, 0x20, 0x30)); // alpha dropped
    EXPECT_EQ(notified, 2);
}

TEST_F(ColourTheme, LoadingKeepsTheThemeOnMalformedTextAndReadsUtf16)
{
    // A copy, not a reference, so that it can show whether a failed load touched the theme.
    const auto before = manager().theme;
    loadTheme("{\"Knobs\": {");
    loadTheme("");
    manager().loadFromBinaryData(nullptr, 0);
    EXPECT_EQ(manager().theme, before);

    juce::MemoryOutputStream utf16;
    // FF FE is the byte-order mark for low byte first, which is also how writeShort lays out each
    // unit. The text is plain ASCII, so one unit per character is enough.
    utf16.writeByte(char(0xff));
    utf16.writeByte(char(0xfe));
    for (auto c : juce::String(R"({"A": {"B": [1, 2, 3]}})"))
        utf16.writeShort(static_cast<short>(c));
    manager().loadFromBinaryData(utf16.getData(), utf16.getDataSize());
    EXPECT_EQ(get("A", "B"), juce::Colour(1, 2, 3));
}

TEST_F(ColourTheme, ColourPickerChangesTheColourBeingEdited)
{
    int notified = 0;
    manager().onThemeChanged = [&] { ++notified; };
    // The picker only reports that it changed, not which colour it edits. The callback takes that
    // from these two fields, so they must be set before it runs.
    manager().currentGroup = "MSEG";
    manager().currentKey = "Grid";

    juce::ColourSelector picker;
    // Set silently, so the direct call below is the one notification that gets counted.
    picker.setCurrentColour(juce::Colour(9, 8, 7), juce::dontSendNotification);
    manager().changeListenerCallback(&picker);
    EXPECT_EQ(get("MSEG", "Grid"), juce::Colour(9, 8, 7));
    EXPECT_EQ(notified, 1);

    // A source that is not a colour picker, null included, changes nothing and notifies nobody.
    manager().changeListenerCallback(nullptr);
    EXPECT_EQ(notified, 1);
}

TEST_F(ColourTheme, DefaultQuestionIsAnAsynchronousAlert)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";

    // The real question: JUCE's alert window, shown without a modal loop; the lookup returns at
    // once with the fallback colour.
    const kvn::test::DisplayLock display;
    quietX11Errors();
    // A null handler brings back the built-in question in place of the queue from SetUp.
    manager().setAskUser(nullptr);
    auto& modal = *juce::ModalComponentManager::getInstance();
    // Counted first, so the check below holds even if some other modal component is already open.
    const int before = modal.getNumModalComponents();
    EXPECT_EQ(get("Alert Test", "Colour"), juce::Colours::hotpink);
    ASSERT_EQ(modal.getNumModalComponents(), before + 1);

    // Index 0 is the front-most modal component, which is the one just opened.
    auto* alert = dynamic_cast<juce::AlertWindow*>(modal.getModalComponent(0));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getName(), "Accessing Unknown Color!");
    EXPECT_EQ(alert->getNumButtons(), 2);
    delete alert; // dismissed without an answer: the theme stays as it was
    EXPECT_FALSE(manager().hasColor("Alert Test", "Colour"));
}
