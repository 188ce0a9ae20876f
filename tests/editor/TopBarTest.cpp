/*
 * Drives the top bar of a shown editor with clicks and refreshes, then compares its controls with
 * the "routing" and "preset_name" properties of the processor's state. Tests of the fixture reach
 * one window through the static shown pointer, so TearDown has to put back what a test changed.
 * State travels to the controls through refreshFromState, and clicks travel the other way, so the
 * tests run the message loop before they look. The last test handles a window of its own, because
 * it is about the moment of opening.
 */
#include "TopBarWindow.h"

#include "toolkit/ControlsOnShownEditor.h"
#include <gtest/gtest.h>

using namespace kvn;
using namespace kvn::test;
using namespace kvn::test::controls;
using namespace kvn::test::topbar;

namespace
{
class TopBarTest : public ControlWindowTest
{
protected:
    // The base class goes last, since the other steps still reach the editor and the processor
    // through shown.
    void TearDown() override
    {
        closeMenus();
        editor().liftCurtain();
        setRouting(TopBar::serialRouting);
        ControlWindowTest::TearDown();
    }

    static QuorvaneEditor& editor() { return *shown->editor; }
    static TopBar& topBar() { return editor().topBar; }
    static QuorvaneAudioProcessor& processor() { return *shown->shown.processor; }
    // A ValueTree is a handle on shared data, so setting a property on the returned copy writes
    // into the state itself. It is looked up anew on each call.
    static juce::ValueTree misc() { return processor().apvts.state.getChildWithName("misc"); }

    // A routing the state holds, shown by a refresh as a loaded state is.
    static void setRouting(const juce::var& routing)
    {
        misc().setProperty("routing", routing, nullptr);
        editor().refreshFromState();
        pump(20);
    }

    // Counts x from the left edge of the box and keeps y at 15, half of its height of 30. An x of
    // 265 is past 280 - 30 = 250 and so lies on the right chevron.
    static juce::Point<float> inRoutingBox(float x)
    {
        return shown->inWindow(topBar().routingBox, { 0, 0 }) + juce::Point<float>(x, 15.0f);
    }
};

TEST_F(TopBarTest, ChildrenSitOnTheirLayoutRectanglesInWindowPixels)
{
    expectPlacements(editor(), {
        { &topBar(), { 0, 0, 1152, 72 } },
        { &topBar().curtain, { 0, 0, 1152, 72 } },
        { &topBar().saveButton, { 512, 8, 64, 56 } },
        // Float rectangles with their edges rounded to the nearest pixel.
        { &topBar().patchSelector, { 88, 16, 400, 38 } },
        { &topBar().menuButton, { 1088, 8, 56, 56 } },
        { &topBar().routingBox, { 592, 20, 280, 30 } },
        { &topBar().logoButton, { 24, 8, 40, 48 } },
        { &topBar().titleLabel, { 888, 22, 204, 28 } },
    });
    EXPECT_EQ(topBar().titleLabel.text, "QUORVANE");
}

TEST_F(TopBarTest, ChevronsOfTheRoutingBoxWriteTheRoutingAndWrapAround)
{
    struct Case
    {
        int from;
        float x; // the left chevron is the first 30 pixels of the 280 x 30 box, the right the last 30
        int expected;
    };
    // With two routings both chevrons lead to the other one: right from 2 wraps to 1, and left
    // from 1 wraps to 2.
    const Case cases[] = { { 1, 265.0f, 2 }, { 2, 265.0f, 1 }, { 1, 10.0f, 2 }, { 2, 10.0f, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " at x " << c.x);
        setRouting(c.from);
        shown->click(inRoutingBox(c.x));
        // Only the state is waited for; the processor's mode and the text of the box must already
        // agree once it has changed.
        EXPECT_TRUE(pumpUntil([&c] { return static_cast<int>(misc()["routing"]) == c.expected; }, 1000));
        EXPECT_EQ(processor().routingMode.load(), c.expected);
        EXPECT_EQ(topBar().routingBox.getText(), c.expected == TopBar::serialRouting ? "SERIAL" : "PARALLEL");
    }
}

TEST_F(TopBarTest, TheRoutingListOffersParallelThenSerial)
{
    // Starting from parallel gives the final wait its meaning: the state could hold serial
    // beforehand otherwise.
    setRouting(TopBar::parallelRouting);
    int rows = 0;
    const bool picked = pickMenuRow(
        [&rows] {
            shown->shown.focus();
            // An x of 140 is the middle of the box, clear of both chevrons, so the click opens the
            // list instead of stepping the routing.
            shown->click(inRoutingBox(140.0f));
            pumpUntil([] { return findMenuWindow() != nullptr; }, 2000);
            auto* list = findMenuWindow();
            // The rows are counted while the list is open, because picking one closes it. Without
            // a list the count stays 0.
            rows = list != nullptr ? list->getNumChildComponents() : 0;
            return list;
        },
        1);
    ASSERT_TRUE(picked);
    EXPECT_EQ(rows, 2);
    EXPECT_TRUE(pumpUntil([] { return static_cast<int>(misc()["routing"]) == TopBar::serialRouting; }, 2000));
}

TEST_F(TopBarTest, RefreshShowsTheStateAndWritesNothingBack)
{
    struct Case
    {
        // A var keeps the type of the value, which lets a case put text where a number is usual.
        juce::var routing;
        int shownId;
        const char* name;
    };
    const Case cases[] = {
        { 1, 1, "A" }, { 2, 2, "B" },
        // Values the box does not offer (a hand-edited preset) leave it without a selection.
        { 0, 0, "C" }, { 7, 0, "D" }, { -3, 0, "" }, { "serial", 0, "E" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.routing.toString());
        processor().apvts.state.getChildWithName("string").setProperty("preset_name", c.name, nullptr);
        setRouting(c.routing);
        // Leaves time for a late write from the box to reach the state before the comparison.
        pump(50);
        EXPECT_EQ(topBar().routingBox.getSelectedId(), c.shownId);
        // The type is compared too, so a value rewritten as the same number in text form would
        // fail.
        EXPECT_TRUE(misc()["routing"].equalsWithSameType(c.routing)) << misc()["routing"].toString();
        EXPECT_EQ(topBar().patchSelector.text, c.name);
    }
}

TEST_F(TopBarTest, PatchNameReadsPatchUntilTheFirstRefresh)
{
    processor().apvts.state.getChildWithName("string").setProperty("preset_name", "NIGHT DRIVE", nullptr);
    // A second bar on the same state, built after the name was set, so "patch" proves that
    // construction alone does not read it.
    TopBar fresh(editor(), processor().apvts, processor());
    EXPECT_EQ(fresh.patchSelector.text, "patch");
    fresh.APVTSToGUI(processor().apvts);
    EXPECT_EQ(fresh.patchSelector.text, "NIGHT DRIVE");
}

TEST_F(TopBarTest, SaveButtonShowsTheDimCurtainWithTheDialogAndTheCurtainClosesBoth)
{
    shown->click(shown->centreOf(topBar().saveButton));
    EXPECT_TRUE(editor().dimCurtain.isVisible());
    EXPECT_TRUE(editor().savePresetComponent.isVisible());

    // This point is far below the bar, which ends at 72 pixels, and has to miss the dialog to land
    // on the dim curtain.
    shown->click({ 40.0f, 700.0f });
    EXPECT_FALSE(editor().dimCurtain.isVisible());
    EXPECT_FALSE(editor().savePresetComponent.isVisible());
}

TEST_F(TopBarTest, LogoOpensTheProductPageOnce)
{
    RecordingOpener opener;
    shown->click(shown->centreOf(topBar().logoButton));
    // Asserted, because reading opened[0] from an empty list would be undefined.
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], "https://www.sollumbra.com/quorvane");
}

TEST_F(TopBarTest, LearnModeCoversTheWholeBarAndAClickOnItOnlyEndsLearn)
{
    RecordingOpener opener;
    for (auto* child : std::initializer_list<juce::Component*> { &topBar().routingBox, &topBar().logoButton,
                                                                 &topBar().saveButton, &topBar().menuButton })
    {
        // Learn mode is started again for each child, since the click of the previous round ended
        // it.
        editor().startLearnModulation(ModSource::MSEG1);
        // The centre of the routing box is at 140, and 125 more gives 265 on the right chevron,
        // where a click that got through would change the routing.
        shown->click(shown->centreOf(*child) + juce::Point<float>(child == &topBar().routingBox ? 125.0f : 0.0f, 0));
        EXPECT_FALSE(topBar().curtain.isVisible());
        pump(50);
    }
    EXPECT_EQ(static_cast<int>(misc()["routing"]), TopBar::serialRouting);
    EXPECT_TRUE(opener.opened.empty());
    EXPECT_FALSE(editor().savePresetComponent.isVisible());
    EXPECT_EQ(findMenuWindow(), nullptr);
}
} // namespace

namespace
{
// A window opened on a state whose routing the box does not offer leaves the state as it was.
TEST(TopBarOpening, AWindowOpenedOnAnUnknownRoutingKeepsItInTheState)
{
    ShownEditor shown(8);
    auto& processor = *shown.processor;
    // The processor has to forget the old editor before it is destroyed; createEditorIfNeeded
    // would otherwise hand back the one it still remembers.
    processor.editorBeingDeleted(shown.editor.get());
    shown.editor.reset();

    auto misc = processor.apvts.state.getChildWithName("misc");
    // Written while no window exists, so only the opening that follows can disturb the value.
    misc.setProperty("routing", 7, nullptr);
    shown.editor.reset(dynamic_cast<QuorvaneEditor*>(processor.createEditorIfNeeded()));
    shown.editor->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    shown.editor->setVisible(true);
    pump(200);

    // The box has no entry for 7 and shows no selection, and that empty selection must not be
    // written back as a routing.
    EXPECT_EQ(static_cast<int>(misc["routing"]), 7);
    EXPECT_EQ(shown.editor->topBar.routingBox.getSelectedId(), 0);
}
} // namespace
