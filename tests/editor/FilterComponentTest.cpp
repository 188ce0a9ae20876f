/*
 * Runs one shown editor window, shared by the whole suite, through mouse gestures, list choices,
 * state writes and host automation, and compares parameters, the filter tree and rendered sound
 * before and after. A slot's type travels as a property of the filter tree, while its other
 * settings travel as parameters, so the tests set and read the two by different routes. Many
 * updates reach the controls asynchronously, so a test has to pump the message loop before it
 * reads what a control shows. Because window and processor outlive each test, TearDown brings back
 * the pointer, the enabled switches and the types that the next test starts from.
 */
#include "editor/FilterComponentWindow.h"
#include "toolkit/ControlsOnShownEditor.h"
#include "toolkit/XScreen.h"
#include <gtest/gtest.h>
#include <map>

using namespace kvn;
using namespace kvn::test;
using namespace kvn::test::filterpanel;
using kvn::test::modknob::PeerMouse;

namespace
{
// The type is left out because the tests keep it as a property of the filter tree and not as a
// parameter.
const char* const slotSettings[] = { "freq", "res", "formant", "drive", "vol", "pan", "enabled" };

// Holds a single window for the suite, so what a test changes stays changed unless TearDown or the
// test itself puts it back.
class FilterComponentTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        shown = new ShownEditor(8);
        // The block size matches the 256 samples that render() passes to processBlock, and this
        // has to come before the first render.
        shown->processor->prepareToPlay(44100.0, 256);
    }
    static void TearDownTestSuite()
    {
        delete shown;
        shown = nullptr;
    }

    void SetUp() override { modknob::focusForMenus(*shown); }

    // Also runs after an ASSERT has ended a test halfway, so it assumes nothing about which menus,
    // gestures or slots are still active.
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        // Waits up to a second for the menus to go, since a list still open could take the input
        // that follows.
        pumpUntil([] { return menuWindows().empty(); }, 1000);
        // The real pointer goes back out of the way, where no later window opens a menu.
        movePointerTo({ 1900, 1190 });
        editor().liftCurtain();
        PeerMouse(editor()).release({ 700, 700 });
        for (const auto* id : { "fil1_enabled", "fil2_enabled" })
            setNormalised(processor(), id, 1.0f);
        // Comes last because it ends in refreshFromState, which brings the window in line with the
        // restored state.
        setTypes(10, 10);
    }

    // Looks the editor up on each call, so it stays valid after a test has replaced the window; a
    // reference kept across that replacement would dangle.
    static QuorvaneEditor& editor() { return *shown->editor; }
    static QuorvaneAudioProcessor& processor() { return *shown->processor; }

    // Types set in the state, then shown as a host load shows them.
    static void setTypes(int first, int second)
    {
        // The null argument is the undo manager, so these writes leave no undo step.
        filterTree(processor()).setProperty("fil1_type", first, nullptr);
        filterTree(processor()).setProperty("fil2_type", second, nullptr);
        editor().refreshFromState();
    }

    // Both slots audible: the slot under test at a middle cutoff, the other one open.
    static void setAudibleDefaults(int slotUnderTest)
    {
        for (int slot = 1; slot <= 2; ++slot)
        {
            const bool tested = slot == slotUnderTest;
            // Middle and low start values leave room for an upward drag: from 0.5 or 0.3 a knob
            // can still rise well beyond the 0.05 the drag test asks for.
            setNormalised(processor(), parameterId(slot, "freq"), tested ? 0.5f : 1.0f);
            for (const auto* setting : { "res", "formant", "drive" })
                setNormalised(processor(), parameterId(slot, setting), tested ? 0.3f : 0.0f);
            // This is about 0.786, which leaves some 0.21 of the range above it for the drag on
            // the volume knob.
            setNormalised(processor(), parameterId(slot, "vol"), 55.0f / 70.0f);
            setNormalised(processor(), parameterId(slot, "pan"), 0.5f);
        }
        // The knobs follow their parameters through their attachments' asynchronous updates.
        pump(50);
    }

    // Snapshots the seven settings of both slots, 14 values keyed by parameter id, so that one map
    // comparison shows a change in either slot.
    static std::map<std::string, float> slotParameters()
    {
        std::map<std::string, float> values;
        for (int slot = 1; slot <= 2; ++slot)
            for (const auto* setting : slotSettings)
                values[parameterId(slot, setting)] = normalised(processor(), parameterId(slot, setting));
        return values;
    }

    inline static ShownEditor* shown = nullptr;
};

// One knob of one slot, with the parameter it should move and a filter type under which it is on
// show.
struct KnobCase
{
    int slot;
    // A pointer to member names the knob without a panel, so the same entry form serves both slots
    // through panelOf.
    ModulatableKnob FilterComponent::*knob;
    const char* setting;
    int type;
};

TEST_F(FilterComponentTest, DragOnEachKnobMovesItsOwnSlotsParameterAndTheSound)
{
    std::vector<KnobCase> cases;
    for (const int slot : { 1, 2 })
    {
        cases.push_back({ slot, &FilterComponent::freqKnob, "freq", 10 });
        cases.push_back({ slot, &FilterComponent::resKnob, "res", 10 });
        // The comb knobs share the freq and res parameters with the ladder knobs but show only
        // with a comb type, hence 220 and 230 here.
        cases.push_back({ slot, &FilterComponent::combFreqKnob, "freq", 220 });
        cases.push_back({ slot, &FilterComponent::combResKnob, "res", 230 });
        cases.push_back({ slot, &FilterComponent::formantKnob, "formant", 200 });
        cases.push_back({ slot, &FilterComponent::driveKnob, "drive", 10 });
        cases.push_back({ slot, &FilterComponent::volKnob, "vol", 10 });
        cases.push_back({ slot, &FilterComponent::panKnob, "pan", 10 });
    }
    PeerMouse mouse(editor());

    for (const auto& c : cases)
    {
        const auto id = parameterId(c.slot, c.setting);
        SCOPED_TRACE(testing::Message() << id << " with type " << c.type);
        // Only the slot under test gets the case's type; the other stays at 10.
        setTypes(c.slot == 1 ? c.type : 10, c.slot == 2 ? c.type : 10);
        setAudibleDefaults(c.slot);
        auto& knob = panelOf(editor(), c.slot).*c.knob;
        // A hidden knob would not receive the drag, and the test would then fail for a misleading
        // reason.
        ASSERT_TRUE(knob.isShowing());
        // Taken after setAudibleDefaults has pumped the loop, so late knob updates from the setup
        // are not counted as effects of the drag.
        const auto before = slotParameters();
        const auto soundBefore = render(processor());

        const auto from = centreInWindow(editor(), knob);
        // Window coordinates grow downwards, so subtracting 40 from y drags up.
        mouse.drag(from, from - juce::Point<int>(0, 40));

        auto expected = before;
        const auto after = slotParameters();
        EXPECT_GT(after.at(id), before.at(id) + 0.05f) << "dragging up raises the knob's own parameter";
        // Takes over the one value that may differ; the map comparison below then fails if any of
        // the other 13 moved, even slightly.
        expected[id] = after.at(id);
        EXPECT_EQ(after, expected) << "no other parameter of either slot moves";
        // render() repeats the same noise from a reset processor, so a difference comes from the
        // changed parameter and not from the input.
        EXPECT_GT(rmsDifference(render(processor()), soundBefore), 1e-4) << "the change is heard";
    }
}

struct TypeCase
{
    int slot;
    int type;
    // Exactly one of the three is true in each case, naming the group of controls the type brings
    // up.
    bool ladder, comb, formant;
};

TEST_F(FilterComponentTest, TypeChoiceSetsTheTreeShowsItsControlsAndIsHeard)
{
    const TypeCase cases[] = {
        { 1, 200, false, false, true }, { 2, 200, false, false, true }, { 1, 230, false, true, false },
        { 2, 220, false, true, false }, { 1, 90, true, false, false },  { 2, 130, true, false, false },
        { 1, 40, true, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << ", type " << c.type);
        // Starting from 10, which no case uses, makes every choice a real change; a combo box
        // sends no notification when the selected id stays the same.
        setTypes(10, 10);
        setAudibleDefaults(c.slot);
        const auto ladderSound = render(processor());
        auto& panel = panelOf(editor(), c.slot);

        // What the box does with a choice from its list.
        panel.typeBox.setSelectedId(c.type, juce::sendNotificationAsync);
        // The notification is asynchronous, so the tree holds the new type only once the loop has
        // run. The assertion stops the test here because the visibility checks below depend on it.
        const auto key = juce::Identifier("fil" + std::to_string(c.slot) + "_type");
        ASSERT_TRUE(pumpUntil([&] { return (int) filterTree(processor())[key] == c.type; }, 1000));

        // The choice must not leak into the other slot, which setTypes left at 10.
        EXPECT_EQ((int) filterTree(processor())[juce::Identifier(c.slot == 1 ? "fil2_type" : "fil1_type")], 10);
        EXPECT_EQ(panel.freqKnob.isVisible(), c.ladder);
        EXPECT_EQ(panel.resKnob.isVisible(), c.ladder);
        EXPECT_EQ(panel.combFreqKnob.isVisible(), c.comb);
        EXPECT_EQ(panel.combResKnob.isVisible(), c.comb);
        // Ladder and comb knobs share these two labels, so they disappear only with the formant
        // type.
        EXPECT_EQ(panel.freqLabel.isVisible(), !c.formant);
        EXPECT_EQ(panel.resLabel.isVisible(), !c.formant);
        EXPECT_EQ(panel.formantKnob.isVisible(), c.formant);
        EXPECT_EQ(panel.formantLabel.isVisible(), c.formant);

        // The image starts out transparent and paint() is called directly, which leaves out the
        // child controls. Whatever is drawn is therefore the panel's own overlay.
        juce::Image painted(juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
        {
            // The inner scope ends the drawing context before the pixels are examined.
            juce::Graphics g(painted);
            panel.paint(g);
        }
        EXPECT_EQ(controls::isBlank(painted), !c.formant) << "the formant overlay shows exactly with the formant type";

        EXPECT_GT(rmsDifference(render(processor()), ladderSound), 1e-4) << "the new type is heard";
    }
}

TEST_F(FilterComponentTest, TypeListOpensFromTheBoxAndAChoiceInASubmenuIsTaken)
{
    setTypes(10, 10);
    auto& panel = panelOf(editor(), 2);
    PeerMouse mouse(editor());
    const auto boxCentre = centreInWindow(editor(), panel.typeBox);

    // Opens the list from the box and picks COMB - in its submenu with the real pointer and button.
    // Says false when a list closed by itself on the way: under load the window manager can hand
    // the focus on for a moment, which closes a process's popup menus.
    const auto chooseCombMinus = [&] {
        if (! modknob::menuComesAfter(
                *shown,
                [&] {
                    mouse.move(boxCentre);
                    mouse.press(boxCentre);
                    mouse.release(boxCentre);
                },
                true))
            return false;
        EXPECT_EQ(menuWindows().size(), 1u);
        // A menu window can be deleted whenever messages are pumped. The safe pointer turns null
        // then, which is why it is tested again after the waits.
        const juce::Component::SafePointer<juce::Component> root(menuWindows().front());
        // LOW PASS, BAND PASS, HIGH PASS, separator, NOTCH, AllPass, separator, FORMANT, COMB.
        EXPECT_EQ(root->getNumChildComponents(), 9);

        pump(300); // the list ignores a release in its first quarter second
        if (root == nullptr || root->getNumChildComponents() != 9)
            return false;
        // Index 8 is the ninth entry, COMB, with the two separators counted as entries.
        const auto combEntry = root->getChildComponent(8)->getScreenBounds();
        movePointerTo(combEntry.getCentre());
        if (! pumpUntil([] { return menuWindows().size() == 2; }, 2000))
        {
            // If the root list is gone, the attempt was merely interrupted and may be repeated. If
            // it is still there, the submenu really failed to open, and the recorded failure also
            // ends the retry loop.
            EXPECT_TRUE(root == nullptr) << "COMB opens its submenu";
            return false;
        }
        // The submenu is the last window in the list because menuWindows() puts the root first.
        const juce::Component::SafePointer<juce::Component> comb(menuWindows().back());
        EXPECT_EQ(comb->getNumChildComponents(), 2);
        if (comb->getNumChildComponents() != 2)
            return false;
        const auto minus = comb->getChildComponent(1)->getScreenBounds().getCentre();
        // Along the submenu first, as a hand goes, so that the pointer never crosses another entry.
        movePointerTo({ comb->getScreenX() + 4, combEntry.getCentreY() });
        pump(100);
        movePointerTo(minus);
        pump(200);
        // Without this check the real button could be pressed on whatever lies under a submenu
        // that has closed.
        if (comb == nullptr)
            return false;
        setRealButton(true);
        pump(100);
        setRealButton(false);
        return true;
    };
    bool chosen = false;
    // Only interrupted attempts are repeated; HasFailure() stops the loop so that a later success
    // cannot follow a failed expectation unnoticed.
    for (int attempt = 0; attempt < 5 && ! chosen && ! HasFailure(); ++attempt)
    {
        chosen = chooseCombMinus();
        // Clears what an interrupted attempt left open, so that the next one again finds a single
        // root list.
        if (! chosen)
            closeMenus();
    }
    ASSERT_TRUE(chosen) << "the list closed by itself at each of five attempts";

    // 230 is the id behind the second submenu entry, COMB -, and it arrives in the tree some time
    // after the button is released.
    EXPECT_TRUE(pumpUntil([] { return (int) filterTree(processor())["fil2_type"] == 230; }, 2000));
    EXPECT_TRUE(pumpUntil([&panel] { return panel.combFreqKnob.isVisible(); }, 1000));
    EXPECT_FALSE(panel.freqKnob.isVisible());
    EXPECT_EQ(panel.typeBox.getText(), "COMB -");
}

TEST_F(FilterComponentTest, RefreshShowsAnUnknownTypeWithoutWritingIt)
{
    for (const int unknown : { 0, 999, -3 })
    {
        SCOPED_TRACE(unknown);
        setTypes(unknown, 200);
        // Gives a delayed notification from the box time to run; without the wait, a write back to
        // the tree could come after the checks and be missed.
        pump(100);
        EXPECT_EQ((int) filterTree(processor())["fil1_type"], unknown) << "showing a type never writes it";
        EXPECT_EQ((int) filterTree(processor())["fil2_type"], 200);
        auto& panel = panelOf(editor(), 1);
        // Zero is what a combo box returns when nothing is selected, so this also holds for the
        // case where the stored type is itself 0.
        EXPECT_EQ(panel.typeBox.getSelectedId(), 0) << "no item of the list is selected";
        EXPECT_TRUE(panel.typeBox.getText().isEmpty());
        EXPECT_TRUE(panel.freqKnob.isVisible()) << "any id but formant and comb shows the ladder knobs";
        EXPECT_FALSE(panel.formantKnob.isVisible());
    }
}

TEST_F(FilterComponentTest, WindowOpenedOnAStateWithAnUnknownTypeLeavesTheStateAlone)
{
    auto& p = processor();
    // The processor has to forget its editor before the editor is destroyed; createEditorIfNeeded
    // would otherwise hand back the old pointer instead of building a new window.
    p.editorBeingDeleted(shown->editor.get());
    shown->editor.reset();
    // Both properties are written while no editor exists, so the new window meets them as it is
    // built and not through a later refresh.
    filterTree(p).setProperty("fil1_type", 777, nullptr);
    // Text without digits converts to the integer 0, so this covers a property of the wrong kind
    // as well as an unknown number.
    filterTree(p).setProperty("fil2_type", "not a number", nullptr);

    shown->editor.reset(dynamic_cast<QuorvaneEditor*>(p.createEditorIfNeeded()));
    editor().addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    editor().setVisible(true);
    pumpUntil([] { return editor().isShowing(); }, 2000);
    pump(200);

    // Comparing as var, without a cast to int, also reveals a value that was rewritten in another
    // form, such as the text replaced by 0.
    EXPECT_EQ(filterTree(p)["fil1_type"], juce::var(777));
    EXPECT_EQ(filterTree(p)["fil2_type"], juce::var("not a number"));
    EXPECT_TRUE(panelOf(editor(), 2).freqKnob.isVisible());
}

TEST_F(FilterComponentTest, ValueTextsOfTheKnobs)
{
    auto& panel = panelOf(editor(), 2);
    // The values -54.91 and -54.8 enclose the point where the text changes from -inf to a number.
    const std::pair<double, const char*> volume[] = {
        { -55.0, "-inf dB" }, { -54.91, "-inf dB" }, { -54.8, "-54.80 dB" }, { 0.0, "0.00 dB" }, { 15.0, "15.00 dB" } };
    for (const auto& [value, text] : volume)
        EXPECT_EQ(panel.volKnob.getTextFromValue(value), text) << value;

    // The texts fit a seven-character window sliding over ---A---I---O---E---U--- by the value
    // times 16, rounded. For example, 0.03125 gives 0.5, rounded up to 1 and --A---I, while 0.9
    // gives 14.4, so 14 and -E---U-. The pair 0.031 and 0.03125 checks the first rounding edge.
    const std::pair<double, const char*> vowels[] = {
        { 0.0, "---A---" },     { 0.031, "---A---" }, { 0.03125, "--A---I" }, { 0.1, "-A---I-" },
        { 0.25, "---I---" },    { 0.5, "---O---" },   { 0.75, "---E---" },    { 0.9, "-E---U-" },
        { 0.96875, "---U---" }, { 1.0, "---U---" },
    };
    for (const auto& [value, text] : vowels)
        EXPECT_EQ(panel.formantKnob.getTextFromValue(value), text) << value;

    EXPECT_EQ(panel.freqKnob.getTextFromValue(440.0), "440.0 Hz");
    EXPECT_EQ(panel.combFreqKnob.getTextFromValue(440.0), "440.0 Hz");
    for (auto* knob : { &panel.resKnob, &panel.combResKnob, &panel.driveKnob, &panel.panKnob })
        EXPECT_EQ(knob->getTextFromValue(0.5), "0.50");
}

TEST_F(FilterComponentTest, PowerButtonAndHostAutomationDimWhatStopsActing)
{
    PeerMouse mouse(editor());
    for (const int slot : { 1, 2 })
    {
        SCOPED_TRACE(testing::Message() << "slot " << slot);
        auto& panel = panelOf(editor(), slot);
        // Checks both sides of the rule: the type box and the filter and drive controls follow the
        // power state, while volume and pan must stay undimmed in either state.
        const auto expectDimmed = [&panel](bool dimmed) {
            for (auto* knob : { &panel.freqKnob, &panel.resKnob, &panel.combFreqKnob, &panel.combResKnob,
                                &panel.formantKnob, &panel.driveKnob })
                EXPECT_EQ(knob->inactive, dimmed);
            for (auto* label : { &panel.freqLabel, &panel.resLabel, &panel.formantLabel, &panel.driveLabel })
                EXPECT_EQ(label->inactive, dimmed);
            EXPECT_EQ(panel.typeBox.inactive, dimmed);
            EXPECT_FALSE(panel.volKnob.inactive);
            EXPECT_FALSE(panel.panKnob.inactive);
            EXPECT_FALSE(panel.volLabel.inactive);
            EXPECT_FALSE(panel.panLabel.inactive);
        };
        const auto enabled = parameterId(slot, "enabled");
        const auto button = centreInWindow(editor(), panel.powerButton);
        // The button's place is given in editor coordinates, x 16 for slot 1 and 512 for slot 2,
        // and converted to the panel's own before comparing.
        EXPECT_EQ(panel.powerButton.getBounds(),
                  panel.getLocalArea(&editor(), juce::Rectangle<int>(slot == 1 ? 16 : 512, 88, 56, 56)));

        mouse.move(button);
        mouse.press(button);
        mouse.release(button);
        // Read without pumping: a click must have changed the parameter and the dimming by the
        // time the release returns, unlike the automation below.
        EXPECT_EQ(normalised(processor(), enabled), 0.0f);
        expectDimmed(true);

        mouse.press(button);
        mouse.release(button);
        EXPECT_EQ(normalised(processor(), enabled), 1.0f);
        expectDimmed(false);

        // Host automation reaches the button through its attachment, asynchronously.
        setNormalised(processor(), enabled, 0.0f);
        // Waits for the toggle state first, because the dimming is only expected once the
        // attachment has updated the button.
        EXPECT_TRUE(pumpUntil([&panel] { return !panel.powerButton.getToggleState(); }, 1000));
        expectDimmed(true);
        setNormalised(processor(), enabled, 1.0f);
        EXPECT_TRUE(pumpUntil([&panel] { return panel.powerButton.getToggleState(); }, 1000));
        expectDimmed(false);
    }
}

// A drag distance and whether a drag that long should be recorded as the first modulation.
struct LearnCase
{
    int pixelsUp;
    bool firstModulation;
};

TEST_F(FilterComponentTest, LearnGestureOnTheFirstCutoffKnobStoresTheRoutingAndTheFirstModulation)
{
    // With 8 * 33.333333 pixels for an amount of 1, 53 pixels give 0.19875 and 54 give 0.2025. The
    // two cases thus lie one pixel apart on either side of an amount of 0.2.
    const LearnCase cases[] = { { 53, false }, { 54, true } };
    auto& knob = panelOf(editor(), 1).freqKnob;
    PeerMouse mouse(editor());

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.pixelsUp << " px");
        // The flag and the routing both outlast a case, so each case clears them; otherwise the
        // second could pass or fail on what the first had stored.
        modknob::resetWasModulated();
        processor().modulationData.deleteModulation(ModSource::MSEG1, ModDestination::Filter1Freq);
        // Kept to show that a learn drag sets the routing's amount and leaves the knob's own value
        // alone.
        const double value = knob.getValue();

        editor().startLearnModulation(ModSource::MSEG1);
        ASSERT_TRUE(panelOf(editor(), 1).curtain.isVisible());
        const auto from = centreInWindow(editor(), knob);
        mouse.drag(from, from - juce::Point<int>(0, c.pixelsUp));

        const auto stored = modknob::routingsInHostState(processor());
        ASSERT_EQ(stored.size(), 1u);
        // The host state names both ends by number: 100 for MSEG1 and 2100 for Filter1Freq.
        EXPECT_EQ(stored[0]["src"], 100);
        EXPECT_EQ(stored[0]["dst"], 2100);
        EXPECT_NEAR(stored[0]["amount"].get<double>(), c.pixelsUp / (8 * 33.333333), 1e-6);
        EXPECT_EQ(modknob::wasModulatedOnDisk(), c.firstModulation ? "1" : "0");
        EXPECT_FALSE(panelOf(editor(), 1).curtain.isVisible()) << "the release ends learn mode";
        EXPECT_EQ(knob.getValue(), value);
        EXPECT_TRUE(knob.isTimerRunning());
    }
    // TearDown does not remove routings, so the test deletes its own and then has the knob look
    // again at whether it is modulated.
    processor().modulationData.deleteModulation(ModSource::MSEG1, ModDestination::Filter1Freq);
    knob.checkIsBeingModulated();
}
} // namespace
