/*
 * Drives a real editor window with synthetic mouse input and checks how a rotary knob and a
 * draggable source handle create, show, edit and clear modulation routings. The tests share one
 * editor and processor per suite, so routings, learn mode, open menus and the pointer position are
 * shared state that the fixture puts back after each test. Controls under test are laid on top of
 * that window and removed by their holders' destructors. Outcomes are read from the routing list,
 * the stored state, timers and menu contents, and drawing is checked by sampling pixels of
 * component snapshots. A test that edits the routing list directly asks the knob to check its
 * routings again before relying on its timer or arcs.
 */
#include "toolkit/ModulatableKnobWindow.h"
#include "toolkit/ControlsOnShownEditor.h"
#include "toolkit/DragDropTrigger.h"
#include "toolkit/XScreen.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace kvn;
using namespace kvn::test;
using namespace kvn::test::modknob;

namespace
{
// Each colour has one full channel and the other at zero, which is what lets inkAt tell the two
// arcs apart by simple channel limits.
const juce::Colour red(0xffff0000), blue(0xff0000ff);

class ModulatableKnobTest : public ::testing::Test
{
protected:
    // The editor is built once per suite and not per test, so whatever a test changes in it is
    // seen by the next one unless TearDown or the test itself undoes it.
    static void SetUpTestSuite() { shown = new ShownEditor(8); }
    static void TearDownTestSuite()
    {
        delete shown;
        // The fixture also serves a second suite through the DragDropTriggerTest alias, and gtest
        // runs this pair of functions for each suite. The pointer is therefore emptied here and
        // filled again by the next setup.
        shown = nullptr;
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        // The menu window goes away through the message loop, not inside the dismiss call, so the
        // loop is pumped until it is gone. Otherwise the next test could find this test's menu and
        // take it for its own.
        pumpUntil([] { return findMenuWindow() == nullptr; }, 1000);
        // The real pointer goes back out of the way, where no later window opens a menu.
        movePointerTo({ 1900, 1190 });
        // A failed ASSERT returns from the test early and can leave learn mode on. Lifting the
        // curtain here keeps that from reaching the next test.
        editor().liftCurtain();
        clearRoutings();
    }

    static QuorvaneEditor& editor() { return *shown->editor; }
    static QuorvaneAudioProcessor& processor() { return *shown->processor; }
    static ModulationData& routings() { return processor().modulationData; }

    static void clearRoutings()
    {
        // Deleting changes the list, so the loop takes the front entry afresh each time instead of
        // iterating. It ends because each deletion removes the entry whose source and destination
        // were just read.
        while (!routings().routings.empty())
        {
            // This reference is into the list itself. Both numbers are read out of it before
            // deleteModulation runs, and it must not be used after that call.
            const auto& first = routings().routings.front();
            routings().deleteModulation(static_cast<ModSource>(first["src"].get<int>()),
                                        static_cast<ModDestination>(first["dst"].get<int>()));
        }
    }

    inline static ShownEditor* shown = nullptr;
};

// One learn gesture: what is routed beforehand, how far the mouse is dragged, and what must be
// stored afterwards.
struct LearnCase
{
    float existing; // amount of a routing made before the gesture; NaN: none
    // Negative values drag downwards and lower the amount.
    int pixelsUp;
    // The total expected after the drag, not the change: an existing 0.5 dragged 54 px up gives
    // 0.5 + 54 / 266.67 = 0.7025.
    float amount;
    // Expected state of the was_modulated flag. An existing 0.5 with no drag leaves it off, so a
    // large amount that was already there does not count by itself.
    bool firstModulation;
};

TEST_F(ModulatableKnobTest, LearnPressTakesTheRoutingAndTheDragSetsItsAmount)
{
    // NaN marks "no routing" because 0 is a valid amount. It has to be tested with isnan, since
    // NaN compares unequal even to itself.
    const float none = std::nanf("");
    // At zoom 8 one amount is 266.67 pixels: 54 px is 0.2025, past the 0.2 that counts as a
    // first modulation; 53 px (0.19875) is not.
    const LearnCase cases[] = {
        { none, 0, 0.0f, false },        { none, 53, 0.19875f, false }, { none, 54, 0.2025f, true },
        { none, -54, -0.2025f, true },   { 0.5f, 54, 0.7025f, true },   { 0.5f, 0, 0.5f, false },
    };
    KnobOnWindow shownKnob(editor());
    auto& knob = shownKnob.knob;
    PeerMouse mouse(editor());

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "existing " << c.existing << ", " << c.pixelsUp << " px up");
        clearRoutings();
        // The flag outlasts a gesture, so without this reset a case expecting "0" would see the
        // "1" left by an earlier one.
        resetWasModulated();
        if (!std::isnan(c.existing))
            routings().createModulation(ModSource::MSEG2, ModDestination::Filter1Freq, c.existing);

        editor().startLearnModulation(ModSource::MSEG2);
        // Stops the test here, because outside learn mode the same drag would turn the knob and
        // the later checks would fail for a misleading reason.
        ASSERT_EQ(knob.learnMode, 1);
        // Screen y grows downwards, so subtracting pixelsUp moves the pointer up.
        mouse.drag(shownKnob.centre(), shownKnob.centre() - juce::Point<int>(0, c.pixelsUp));

        const auto stored = routingsInHostState(processor());
        ASSERT_EQ(stored.size(), 1u);
        // Source and destination are stored as plain numbers, here 200 for MSEG2 and 2100 for
        // Filter1Freq. Renumbering either enum value makes these two checks fail.
        EXPECT_EQ(stored[0]["src"], 200);
        EXPECT_EQ(stored[0]["dst"], 2100);
        EXPECT_FLOAT_EQ(stored[0]["amount"].get<float>(), c.amount);
        EXPECT_EQ(wasModulatedOnDisk(), c.firstModulation ? "1" : "0");
        EXPECT_EQ(QuorvaneConfigFileManager::getInstance().was_modulated, c.firstModulation);
        EXPECT_EQ(knob.learnMode, 0) << "the release ends learn mode";
        EXPECT_FALSE(editor().processingSection.filter1.curtain.isVisible());
        EXPECT_EQ(knob.getValue(), 0.5) << "the slider itself takes no part in the gesture";
        // The knob has a routing now, so its timer must be running without the test calling
        // checkIsBeingModulated.
        EXPECT_TRUE(knob.isTimerRunning());
    }
}

// Two curtains are involved: the one of learn mode, which the release lifts, and disabledCurtain,
// which must follow the power parameter alone. The parameter changes after learn mode has started,
// so the release cannot simply restore what was visible before.
TEST_F(ModulatableKnobTest, ReleaseEndingLearnLeavesASwitchedOffPluginCovered)
{
    KnobOnWindow shownKnob(editor());
    PeerMouse mouse(editor());
    auto* power = processor().apvts.getParameter("enabled");

    // Off comes first so that the loop ends with the shared processor switched on for the tests
    // that follow.
    for (const bool on : { false, true })
    {
        SCOPED_TRACE(on ? "power on" : "power off");
        editor().startLearnModulation(ModSource::MSEG1);
        // The host switches the plug-in while learn mode is on.
        power->setValueNotifyingHost(on ? 1.0f : 0.0f);
        // The curtain follows the parameter through the message loop. With on == false this waits
        // until it is visible, with on == true until it is hidden.
        pumpUntil([this, on] { return editor().disabledCurtain.isVisible() != on; }, 1000);

        mouse.move(shownKnob.centre());
        mouse.press(shownKnob.centre());
        mouse.release(shownKnob.centre());

        EXPECT_EQ(shownKnob.knob.learnMode, 0);
        EXPECT_EQ(editor().disabledCurtain.isVisible(), !on);
    }
}

TEST_F(ModulatableKnobTest, OutsideLearnModeADragTurnsTheKnobAndMakesNoRouting)
{
    KnobOnWindow shownKnob(editor());
    PeerMouse mouse(editor());

    mouse.drag(shownKnob.centre(), shownKnob.centre() - juce::Point<int>(0, 60));

    EXPECT_GT(shownKnob.knob.getValue(), 0.5);
    EXPECT_TRUE(routings().routings.empty());
    EXPECT_FALSE(shownKnob.knob.isTimerRunning());
}

// What a knob's snapshot shows at a proportion of its range on a circle around the tick centre.
enum class Ink
{
    none,
    red,
    blue,
    faintRed
};

// Turns a proportion of the knob's range into an angle, takes the pixel at that angle and radius,
// and sorts its colour into an Ink. Proportion 0 is the start angle of the rotary and 1 its end
// angle.
Ink inkAt(const juce::Image& picture, const ModulatableKnob& knob, double proportion, float radius)
{
    const auto rotary = knob.getRotaryParameters();
    const auto a = rotary.startAngleRadians
                   + static_cast<float>(proportion) * (rotary.endAngleRadians - rotary.startAngleRadians);
    const float cx = 0.5f * static_cast<float>(knob.getWidth());
    // The tick centre lies a little above the middle and shifts with the shape of the component: a
    // 100 by 80 knob gives 38 + 6 = 44. This has to match the knob's own drawing, or the samples
    // miss the arcs.
    const float cy = 0.475f * static_cast<float>(knob.getHeight())
                     + 0.3f * static_cast<float>(knob.getWidth() - knob.getHeight());
    // Rotary angles run clockwise from the top, hence sine for x and minus cosine for y: angle 0
    // is the point straight above the centre.
    const auto pixel = picture.getPixelAt(juce::roundToInt(cx + radius * std::sin(a)),
                                          juce::roundToInt(cy - radius * std::cos(a)));
    // Nearly transparent pixels, such as the soft edge of an arc, count as empty.
    if (pixel.getAlpha() < 0x30)
        return Ink::none;
    // The colour comes back with its transparency divided out, so a faint red still has a high red
    // channel. Alpha is what separates the faint twin from the full arc.
    if (pixel.getRed() > 200 && pixel.getBlue() < 60)
        return pixel.getAlpha() < 0x90 ? Ink::faintRed : Ink::red;
    if (pixel.getBlue() > 200 && pixel.getRed() < 60)
        return Ink::blue;
    // Other colours, such as those of the guide ticks, also end here, so Ink::none means "no arc
    // colour" and not "nothing drawn".
    return Ink::none;
}

// A pair of modulated values and the ink expected at chosen points of the range.
struct ArcCase
{
    float left, right;
    std::vector<std::pair<double, Ink>> expected; // proportion of the range, ink there
};

// Each arc runs from the knob's own value to a modulated value. With left 0.9 and right 0.7, red
// spans 0.5 to 0.9 and blue 0.5 to 0.7 on top of it, so 0.6 is blue, 0.8 is red and 0.95 is empty.
TEST_F(ModulatableKnobTest, ModulatedValuesShowAsArcsTheFartherOneUnderneath)
{
    // The knob stands at 0.5 of a 0..1 range; left draws in the first colour, right in the
    // second. Where the two arcs overlap, the one drawn second shows.
    const ArcCase cases[] = {
        { 0.8f, 0.8f, { { 0.65, Ink::red }, { 0.35, Ink::none }, { 0.85, Ink::none } } },
        { 0.8f, 0.2f, { { 0.65, Ink::red }, { 0.35, Ink::blue } } },
        { 0.9f, 0.7f, { { 0.6, Ink::blue }, { 0.8, Ink::red }, { 0.95, Ink::none } } },
        { 0.7f, 0.9f, { { 0.6, Ink::red }, { 0.8, Ink::blue } } },
        { 0.2f, 0.3f, { { 0.45, Ink::blue }, { 0.25, Ink::red } } },
        // Values beyond the range end at its ends.
        { 1.7f, -3.0f, { { 0.99, Ink::red }, { 0.01, Ink::blue } } },
    };
    const controls::ScopedThemeColours colours({ { "Knobs", "Mod Indicator", red }, { "Knobs", "Mod Indicator2", blue } });
    KnobOnWindow shownKnob(editor());
    auto& knob = shownKnob.knob;
    // Has to come after the theme colours are replaced, so that the knob draws in the red and blue
    // that inkAt recognises.
    knob.getColorTheme();
    std::atomic<float> left { 0.0f }, right { 0.0f };
    // The knob holds pointers to the atomics, so assigning left and right in the loop is enough
    // for the next snapshot to show new values.
    knob.displayValueLeft = &left;
    knob.displayValueRight = &right;
    routings().createModulation(ModSource::MSEG1, ModDestination::Filter1Freq, 0.3f);
    // The routing was added to the list behind the knob's back. This call makes the knob look it
    // up, and without a routing it would draw no arc.
    knob.checkIsBeingModulated();
    const float radius = 0.32f * static_cast<float>(knob.getWidth());

    for (const auto& c : cases)
    {
        left = c.left;
        right = c.right;
        const auto picture = controls::snapshotOf(knob);
        for (const auto& [proportion, ink] : c.expected)
            EXPECT_EQ(inkAt(picture, knob, proportion, radius), ink)
                << "left " << c.left << ", right " << c.right << " at " << proportion;
    }

    // Two routings into the destination show as the one sum the audio thread publishes; the arc
    // stays while either remains.
    routings().createModulation(ModSource::MSEG2, ModDestination::Filter1Freq, -0.2f);
    knob.checkIsBeingModulated();
    left = 0.8f;
    right = 0.2f;
    auto picture = controls::snapshotOf(knob);
    EXPECT_EQ(inkAt(picture, knob, 0.65, radius), Ink::red);
    EXPECT_EQ(inkAt(picture, knob, 0.35, radius), Ink::blue);
    routings().deleteModulation(ModSource::MSEG1, ModDestination::Filter1Freq);
    knob.checkIsBeingModulated();
    EXPECT_EQ(inkAt(controls::snapshotOf(knob), knob, 0.65, radius), Ink::red) << "one routing is left";

    // Without a routing to its destination the knob draws no arc, whatever the values say.
    clearRoutings();
    knob.checkIsBeingModulated();
    left = 0.8f;
    right = 0.8f;
    EXPECT_EQ(inkAt(controls::snapshotOf(knob), knob, 0.65, radius), Ink::none);
}

// Counts the repaints a component asks for; they go no farther. The component owns it.
class RepaintCounter : public juce::CachedComponentImage
{
public:
    void paint(juce::Graphics&) override {}
    // The comma expression counts the request and then returns false, which tells JUCE to drop the
    // repaint. That is also why paint can stay empty.
    bool invalidateAll() override { return ++*count, false; }
    bool invalidate(const juce::Rectangle<int>&) override { return ++*count, false; }
    void releaseResources() override {}

    // Outlives the image, which goes with its component.
    std::shared_ptr<int> count = std::make_shared<int>(0);
};

// The steps build on each other: each one is compared with the values drawn at its start, which
// are those of the step before.
TEST_F(ModulatableKnobTest, AModulatedKnobRepaintsOnlyWhenItsModulatedValuesMoveFromWhatItDrew)
{
    struct Step
    {
        const char* what;
        float left, right;
        bool repaints;
    };
    // NaN differs from itself, so a plain inequality test would ask for a repaint at each tick.
    // The last step requires the knob to treat a value that stays NaN as unchanged.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Step steps[] = {
        { "standing still", 0.3f, 0.6f, false },
        { "left moves", 0.31f, 0.6f, true },
        { "right moves", 0.31f, 0.62f, true },
        { "both stand again", 0.31f, 0.62f, false },
        { "a value the audio thread left NaN", nan, 0.62f, true },
        { "still NaN", nan, 0.62f, false },
    };
    KnobOnWindow shownKnob(editor());
    auto& knob = shownKnob.knob;
    // These equal the values of the first step, which makes "standing still" a step without any
    // change.
    std::atomic<float> left { 0.3f }, right { 0.6f };
    knob.displayValueLeft = &left;
    knob.displayValueRight = &right;
    routings().createModulation(ModSource::MSEG1, ModDestination::Filter1Freq, 0.3f);
    knob.checkIsBeingModulated();
    // With no timer running, the steps that expect no repaint would pass without testing anything.
    ASSERT_TRUE(knob.isTimerRunning());
    // Only the knob's own timer may repaint it here: the real pointer, which another test program
    // on the display may have left anywhere, goes out of the way, and its hover ends first.
    movePointerTo({ 1900, 1190 });
    pump(200);
    auto* counter = new RepaintCounter();
    const auto repaints = counter->count;
    knob.setCachedComponentImage(counter);

    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        // What the knob shows now, as the window paints it after a repaint.
        (void) controls::snapshotOf(knob);
        // Writing the atomics notifies nobody. The knob has to notice the change itself when its
        // timer ticks.
        left = step.left;
        right = step.right;
        *repaints = 0;
        // A dozen ticks of the knob's timer.
        pump(200);
        // Checks whether there were repaints, not how many: the counter swallows them, so the knob
        // may go on asking until the next snapshot draws the new values.
        EXPECT_EQ(*repaints > 0, step.repaints) << *repaints << " repaints";
    }
    // Deletes the counter, after which the knob's repaints reach the window again.
    knob.setCachedComponentImage(nullptr);
}

struct LearnArcCase
{
    ModSource source;
    bool bipolarCurve;
    // Ink on the upper side of the knob's value, where the amount points, and at the mirrored
    // place below it.
    Ink ahead, behind;
};

TEST_F(ModulatableKnobTest, LearnArcShowsTheAmountAndABipolarCurveItsMirror)
{
    // Amount 0.25 from the value 0.5: the arc reaches 0.75 of the range, a bipolar source's
    // fainter twin 0.25. Sampled between the guide ticks the arc's circle crosses.
    const LearnArcCase cases[] = {
        { ModSource::MSEG1, false, Ink::red, Ink::none },
        { ModSource::MSEG1, true, Ink::red, Ink::faintRed },
        { ModSource::Stereo, false, Ink::blue, Ink::none },
    };
    const controls::ScopedThemeColours colours({ { "Knobs", "Mod Indicator", red }, { "Knobs", "Mod Indicator2", blue } });
    // A ValueTree is a handle to shared data, so setting a property on this copy changes the
    // processor's own state.
    auto misc = processor().apvts.state.getChildWithName("misc");
    KnobOnWindow shownKnob(editor());
    auto& knob = shownKnob.knob;
    knob.getColorTheme();
    // This comes to 0.3675 of the width, outside the 0.32 at which the modulated-value arcs are
    // sampled.
    const float radius = 0.3f * static_cast<float>(knob.getWidth()) * 1.225f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "source " << (int) c.source << (c.bipolarCurve ? " bipolar" : ""));
        clearRoutings();
        misc.setProperty("mseg1_bi", c.bipolarCurve ? 1 : 0, nullptr);
        routings().createModulation(c.source, ModDestination::Filter1Freq, 0.25f);
        editor().startLearnModulation(c.source);

        const auto picture = controls::snapshotOf(knob);
        // The range has 14 steps and the half steps fall between ticks. The samples lie at about
        // 0.607 and 0.393, inside the arc and its mirror, while 4.5 steps give 0.821, past the
        // arc's end at 0.75.
        EXPECT_EQ(inkAt(picture, knob, 0.5 + 1.5 / 14.0, radius), c.ahead);
        EXPECT_EQ(inkAt(picture, knob, 0.5 - 1.5 / 14.0, radius), c.behind);
        EXPECT_EQ(inkAt(picture, knob, 0.5 + 4.5 / 14.0, radius), Ink::none) << "past the amount";
        editor().liftCurtain();
    }
    // The processor is shared, so the curve goes back to unipolar for later tests.
    misc.setProperty("mseg1_bi", 0, nullptr);
}

// A menu row reduced to what the tests compare, its id and its text.
struct MenuEntry
{
    int id;
    std::string text; // empty: a separator
    bool operator==(const MenuEntry& other) const { return id == other.id && text == other.text; }
};

// Flattens a menu into a list without showing it, so that contents and order can be compared in
// one go. Separators get id 0.
std::vector<MenuEntry> entriesOf(const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        entries.push_back({ item.isSeparator ? 0 : item.itemID, item.text.toStdString() });
    }
    return entries;
}

// Ids encode the action and the position in the source list passed in: 10000 + i edits, 20000 + i
// clears and 30000 clears all. "Clear all" and the separator before it appear from two sources on.
TEST_F(ModulatableKnobTest, MenuOffersEditAndClearPerSourceAndClearAllFromTwo)
{
    KnobOnWindow shownKnob(editor());
    const std::vector<MenuEntry> one = {
        { 10000, "Edit modulation Curve 1" }, { 0, "" }, { 20000, "Clear modulation Curve 1" } };
    const std::vector<MenuEntry> two = {
        { 10000, "Edit modulation Curve 3" }, { 10001, "Edit modulation Stereo" }, { 0, "" },
        { 20000, "Clear modulation Curve 3" }, { 20001, "Clear modulation Stereo" }, { 0, "" },
        { 30000, "Clear all modulations" } };

    EXPECT_EQ(entriesOf(shownKnob.knob.buildModulationMenu({ ModSource::MSEG1 })), one);
    EXPECT_EQ(entriesOf(shownKnob.knob.buildModulationMenu({ ModSource::MSEG3, ModSource::Stereo })), two);
}

TEST_F(ModulatableKnobTest, RightClickOpensTheMenuAsynchronouslyOnlyWhenRoutingsReachTheKnob)
{
    focusForMenus(*shown);
    KnobOnWindow shownKnob(editor());
    PeerMouse mouse(editor());

    for (const bool routed : { false, true })
    {
        SCOPED_TRACE(routed ? "routed" : "not routed");
        clearRoutings();
        if (routed)
            routings().createModulation(ModSource::MSEG1, ModDestination::Filter1Freq, 0.3f);
        // Read again in each pass, because the pass without routings says nothing about what its
        // drag does to the value.
        const double valueBefore = shownKnob.knob.getValue();

        // Drag and release follow the press directly, which works only if opening the menu does
        // not block the press until a choice is made.
        const bool menuShown = menuComesAfter(
            *shown,
            [&] {
                mouse.move(shownKnob.centre());
                mouse.press(shownKnob.centre(), true);
                mouse.dragTo(shownKnob.centre() - juce::Point<int>(0, 40));
                mouse.release(shownKnob.centre() - juce::Point<int>(0, 40));
            },
            routed);
        EXPECT_EQ(menuShown, routed);
        if (menuShown)
        {
            // The rows for one source: edit, separator, clear.
            EXPECT_EQ(findMenuWindow()->getNumChildComponents(), 3);
            EXPECT_EQ(shownKnob.knob.getValue(), valueBefore) << "the press that opened the menu turns nothing";
        }
        juce::PopupMenu::dismissAllActiveMenus();
        pumpUntil([] { return findMenuWindow() == nullptr; }, 1000);
        EXPECT_EQ(routings().routings.size(), routed ? 1u : 0u) << "a dismissed menu changes nothing";
    }
}

TEST_F(ModulatableKnobTest, ChoosingAMenuItemWithThePointerRunsItsAction)
{
    focusForMenus(*shown);
    KnobOnWindow shownKnob(editor());
    PeerMouse mouse(editor());
    routings().createModulation(ModSource::MSEG1, ModDestination::Filter1Freq, 0.3f);
    shownKnob.knob.checkIsBeingModulated();

    const auto rightClick = [&] {
        mouse.move(shownKnob.centre());
        mouse.press(shownKnob.centre(), true);
        mouse.release(shownKnob.centre());
    };
    // Rows count from 0, so row 2 is "Clear modulation" after the edit row and the separator.
    ASSERT_TRUE(pickMenuRow([&] { return menuComesAfter(*shown, rightClick, true) ? findMenuWindow() : nullptr; }, 2))
        << "the menu stays open while nothing is chosen";

    // The chosen action arrives through the message loop after the click, so its effect has to be
    // waited for.
    EXPECT_TRUE(pumpUntil([] { return routings().routings.empty(); }, 2000));
    EXPECT_FALSE(shownKnob.knob.isTimerRunning());
}

// One menu result applied to a given source list, with the routings and learn state it must leave.
struct ActionCase
{
    std::vector<ModSource> sources; // routings to the knob, in list order
    int result;
    std::vector<ModSource> remaining;
    bool learning; // learn mode on afterwards (for the first source of the list)
};

TEST_F(ModulatableKnobTest, MenuActionsClearOrEditByIdAndTheTimerRunsWhileModulated)
{
    using S = ModSource;
    const ActionCase cases[] = {
        { { S::MSEG1 }, 0, { S::MSEG1 }, false },
        { { S::MSEG1 }, 20000, {}, false },
        { { S::MSEG1, S::MSEG2 }, 20000, { S::MSEG2 }, false },
        { { S::MSEG1, S::MSEG2 }, 20001, { S::MSEG1 }, false },
        { { S::MSEG1, S::MSEG2, S::Stereo }, 30000, {}, false },
        { { S::MSEG1, S::MSEG2 }, 10001, { S::MSEG1, S::MSEG2 }, true },
        // Ids past the list (a stale menu) do nothing.
        { { S::MSEG1 }, 20001, { S::MSEG1 }, false },
        { { S::MSEG1 }, 10005, { S::MSEG1 }, false },
    };
    KnobOnWindow shownKnob(editor());
    auto& knob = shownKnob.knob;
    int changes = 0;
    knob.onModulationChange = [&changes] { ++changes; };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.sources.size() << " routings, result " << c.result);
        clearRoutings();
        // Another knob's routing stays whatever this knob's menu does.
        routings().createModulation(S::MSEG4, ModDestination::Filter2Res, 0.1f);
        for (const auto s : c.sources)
            routings().createModulation(s, ModDestination::Filter1Freq, 0.4f);
        knob.checkIsBeingModulated();
        // Zeroed after the setup, so that the count covers the menu action alone.
        changes = 0;

        knob.handleModulationMenuResult(c.result, c.sources);

        EXPECT_EQ(routings().getModulationSourcesForDestination(ModDestination::Filter1Freq), c.remaining);
        EXPECT_TRUE(routings().hasModulation(S::MSEG4, ModDestination::Filter2Res));
        EXPECT_EQ(knob.isTimerRunning(), !c.remaining.empty());
        if (knob.isTimerRunning())
            EXPECT_EQ(knob.getTimerInterval(), 16);
        EXPECT_EQ(knob.learnMode, c.learning ? 1 : 0);
        // The learning case is result 10001 with the list MSEG1, MSEG2: 10001 - 10000 = 1 picks
        // the second source.
        if (c.learning)
            EXPECT_EQ(knob.learnSource, S::MSEG2);
        const bool cleared = c.remaining.size() != c.sources.size();
        // One notification per action that cleared something, even when "clear all" removes three
        // routings. Edit, dismissal and ids past the list give none.
        EXPECT_EQ(changes, cleared ? 1 : 0);
        editor().liftCurtain();
    }
}

TEST_F(ModulatableKnobTest, RoutingsDeletedWhileTheMenuIsOpenLeaveTheChoiceHarmless)
{
    KnobOnWindow shownKnob(editor());
    routings().createModulation(ModSource::MSEG1, ModDestination::Filter1Freq, 0.4f);
    routings().createModulation(ModSource::MSEG2, ModDestination::Filter1Freq, 0.4f);
    // This copy stands for the list the open menu was built from. It keeps MSEG1 and MSEG2 while
    // the live list changes below.
    const auto sources = routings().getModulationSourcesForDestination(ModDestination::Filter1Freq);

    // The first routing goes while the menu is open; choosing "Clear modulation Curve 2" still
    // clears Curve 2's, not whatever now stands at its old position.
    routings().deleteModulation(ModSource::MSEG1, ModDestination::Filter1Freq);
    routings().createModulation(ModSource::MSEG3, ModDestination::Filter1Freq, 0.4f);
    // 20001 - 20000 = 1 is looked up in the copy and gives MSEG2. In the live list, by now MSEG2
    // and MSEG3, position 1 would be MSEG3, the routing that has to survive.
    shownKnob.knob.handleModulationMenuResult(20001, sources);

    EXPECT_EQ(routings().getModulationSourcesForDestination(ModDestination::Filter1Freq),
              std::vector<ModSource> { ModSource::MSEG3 });
    EXPECT_TRUE(shownKnob.knob.isTimerRunning());
}

// The second argument leaves the knob without the routing list. A routing does exist in the
// processor, so the checks show that the knob leaves it alone and does not merely find nothing.
TEST_F(ModulatableKnobTest, KnobWithoutRoutingListIsAnOrdinaryKnob)
{
    focusForMenus(*shown);
    KnobOnWindow shownKnob(editor(), false);
    auto& knob = shownKnob.knob;
    PeerMouse mouse(editor());
    resetWasModulated();
    std::atomic<float> display { 0.8f };
    knob.displayValueLeft = &display;
    knob.displayValueRight = &display;
    routings().createModulation(ModSource::MSEG1, ModDestination::Filter1Freq, 0.3f);

    knob.checkIsBeingModulated();
    EXPECT_FALSE(knob.isTimerRunning());

    mouse.move(shownKnob.centre());
    mouse.press(shownKnob.centre(), true);
    mouse.release(shownKnob.centre());
    // Here the wait is expected to run out, as the absence of a menu can be seen only by giving it
    // time to appear.
    EXPECT_FALSE(pumpUntil([] { return findMenuWindow() != nullptr; }, 300)) << "no menu";

    // Learn mode is set on the knob by hand, so the press and drag below run with it on although
    // there is no list to write to.
    knob.learnMode = 1;
    knob.learnSource = ModSource::MSEG2;
    mouse.drag(shownKnob.centre(), shownKnob.centre() - juce::Point<int>(0, 80));
    knob.handleModulationMenuResult(20000, { ModSource::MSEG1 });
    controls::snapshotOf(knob);

    EXPECT_EQ(routings().routings.size(), 1u) << "the learn press, the drag and the menu action are ignored";
    EXPECT_EQ(knob.getValue(), 0.5);
    EXPECT_FALSE(QuorvaneConfigFileManager::getInstance().was_modulated);
}

TEST_F(ModulatableKnobTest, MenuOpenWhenItsKnobGoesAwayClosesHarmlessly)
{
    focusForMenus(*shown);
    PeerMouse mouse(editor());
    routings().createModulation(ModSource::MSEG1, ModDestination::Filter1Freq, 0.3f);
    {
        // The inner scope destroys the knob while its menu is still open. The menu's callback then
        // runs after the knob is gone and must not touch it.
        KnobOnWindow shownKnob(editor());
        ASSERT_TRUE(menuComesAfter(
            *shown,
            [&] {
                mouse.move(shownKnob.centre());
                mouse.press(shownKnob.centre(), true);
                mouse.release(shownKnob.centre());
            },
            true));
    }
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE(pumpUntil([] { return findMenuWindow() == nullptr; }, 2000));
    EXPECT_EQ(routings().routings.size(), 1u);
}
} // namespace

namespace
{
using DragDropTriggerTest = ModulatableKnobTest;

// A source handle of curve 2 on top of the window, at its size at zoom 8.
struct TriggerOnWindow
{
    explicit TriggerOnWindow(QuorvaneEditor& window, ModulationData* data) : editor(window), trigger(window)
    {
        trigger.source = ModSource::MSEG2;
        // May be null, which is how the ring test gets a handle that draws nothing.
        trigger.modulationData = data;
        trigger.idleColour = red;
        trigger.activeColour = blue;
        editor.addAndMakeVisible(trigger);
        // At 41 by 40 pixels the middle pixel is (20, 20), the point ringTop measures from.
        trigger.setBounds(300, 300, 41, 40);
    }
    // The window does not own the handle and outlives it, so the handle is taken out before the
    // member is destroyed.
    ~TriggerOnWindow() { editor.removeChildComponent(&trigger); }

    // Bounds are relative to the editor, the same coordinates PeerMouse is given.
    juce::Point<int> centre() const { return trigger.getBounds().getCentre(); }

    QuorvaneEditor& editor;
    DragDropTrigger trigger;
};

TEST_F(DragDropTriggerTest, PressStartsLearnForItsSourceAndRightClickOffersClearsOnlyWithRoutings)
{
    focusForMenus(*shown);
    TriggerOnWindow handle(editor(), &routings());
    std::vector<ModSource> clicked;
    handle.trigger.onClick = [&clicked](ModSource s) { clicked.push_back(s); };
    PeerMouse mouse(editor());

    mouse.move(handle.centre());
    mouse.press(handle.centre());
    mouse.release(handle.centre());
    EXPECT_EQ(clicked, std::vector<ModSource> { ModSource::MSEG2 });

    for (const bool routed : { false, true })
    {
        if (routed)
            routings().createModulation(ModSource::MSEG2, ModDestination::Filter2Pan, 0.3f);
        const auto rightClick = [&] {
            mouse.press(handle.centre(), true);
            mouse.release(handle.centre());
        };
        EXPECT_EQ(menuComesAfter(*shown, rightClick, routed), routed);
        juce::PopupMenu::dismissAllActiveMenus();
        pumpUntil([] { return findMenuWindow() == nullptr; }, 1000);
    }
    // The list still holds the single entry from the left click, although two right-clicks came
    // after it.
    EXPECT_EQ(clicked.size(), 1u) << "a right-click starts no learn";
    EXPECT_EQ(routings().routings.size(), 1u) << "a dismissed menu clears nothing";
}

// Here the menu is seen from the source's side: ids count destinations, there are no edit rows,
// and "Clear all" again needs at least two.
TEST_F(DragDropTriggerTest, MenuClearsPerDestinationOrAllAndEveryKnobRechecksItsArcs)
{
    TriggerOnWindow handle(editor(), &routings());
    KnobOnWindow shownKnob(editor());
    const std::vector<ModDestination> both = { ModDestination::Filter1Freq, ModDestination::MSEG3Rate };
    EXPECT_EQ(entriesOf(handle.trigger.buildModulationMenu({ ModDestination::Filter1Freq })),
              (std::vector<MenuEntry> { { 20000, "Clear modulation Filter 1 Freq" } }));
    EXPECT_EQ(entriesOf(handle.trigger.buildModulationMenu(both)),
              (std::vector<MenuEntry> { { 20000, "Clear modulation Filter 1 Freq" },
                                        { 20001, "Clear modulation " + getModDestinationName(both[1]).toStdString() },
                                        { 0, "" },
                                        { 30000, "Clear all modulations" } }));

    struct Case
    {
        int result;
        std::vector<ModDestination> remaining;
    };
    const Case cases[] = { { 0, both }, { 20000, { both[1] } }, { 20001, { both[0] } }, { 30000, {} } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "result " << c.result);
        clearRoutings();
        for (const auto d : both)
            routings().createModulation(ModSource::MSEG2, d, 0.5f);
        // A routing of another source, which must survive whatever is cleared for MSEG2.
        routings().createModulation(ModSource::MSEG1, ModDestination::Filter2Vol, 0.5f);
        shownKnob.knob.checkIsBeingModulated();

        handle.trigger.handleModulationMenuResult(c.result, both);

        EXPECT_EQ(routings().getModulationDestinationsForSource(ModSource::MSEG2), c.remaining);
        EXPECT_TRUE(routings().hasModulation(ModSource::MSEG1, ModDestination::Filter2Vol));
        // The test does not call checkIsBeingModulated after the action, so the handle has to make
        // the knob check again. Result 20000 clears the knob's own destination and stops its
        // timer, while 20001 clears the other one and leaves it running.
        EXPECT_EQ(shownKnob.knob.isTimerRunning(), routings().hasModulation(ModSource::MSEG2, both[0]))
            << "the registered knob follows the cleared routing";
    }
}

TEST_F(DragDropTriggerTest, RingShowsWhetherTheSourceHasRoutingsAndNothingWithoutTheList)
{
    TriggerOnWindow unbound(editor(), nullptr);
    EXPECT_TRUE(controls::isBlank(controls::snapshotOf(unbound.trigger)));

    // Added after the unbound handle at the same place, so this one lies on top and receives the
    // hover below.
    TriggerOnWindow handle(editor(), &routings());
    // The ring's top, at 0.3 of the height above the centre.
    const auto ringTop = [&handle] {
        return controls::snapshotOf(handle.trigger).getPixelAt(20, 20 - 12);
    };
    EXPECT_TRUE(controls::near(ringTop(), red, 40)) << "idle without routings";
    // The snapshots differ in one condition at a time: no routing, then one routing, then the same
    // routing with the pointer over the handle.
    const auto idle = controls::snapshotOf(handle.trigger);

    routings().createModulation(ModSource::MSEG2, ModDestination::Filter1Drive, 0.5f);
    EXPECT_TRUE(controls::near(ringTop(), blue, 40)) << "active with a routing";
    const auto counted = controls::snapshotOf(handle.trigger);

    PeerMouse mouse(editor());
    mouse.move(handle.centre());
    const auto hovered = controls::snapshotOf(handle.trigger);
    // Well outside the handle, which ends near 341. This ends the hover, so the last check can
    // compare with the picture taken before it.
    mouse.move({ 700, 700 });
    EXPECT_FALSE(controls::samePixels(counted, hovered)) << "\"+\" instead of the count while hovered";
    EXPECT_FALSE(controls::samePixels(idle, counted));
    EXPECT_TRUE(controls::samePixels(controls::snapshotOf(handle.trigger), counted));
}
} // namespace
