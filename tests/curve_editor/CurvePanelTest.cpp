/*
 * Drives the curve panels of an editor window with simulated mouse input and loaded host states,
 * and checks that controls, stored settings, drawing surface and generator agree. A click or drag
 * goes through a control into miscTree or a parameter and also reaches the surface, the curve data
 * or the generator; a loaded state travels the other way, into the controls. Some of this arrives
 * later through the message loop, so the tests pump or wait before they look. Changes made
 * directly in the processor are followed by recheckKnobs or refreshFromState, so that the panels
 * take them up.
 */
#include "CurveEditorFixture.h"
#include "CurvePanelWindow.h"
#include <map>

using namespace kvn;
using namespace kvn::test;
using namespace kvn::test::panels;

namespace
{
using CurvePanel = PanelWindowTest;

std::vector<BrushImgButton*> brushButtons(MSEGTopBarComponent& bar)
{
    return { &bar.freeButton, &bar.triangleButton, &bar.squareButton, &bar.pulseButton,
             &bar.sawToothButton, &bar.rampButton, &bar.triangularButton };
}

// The brush ids of the buttons that are on.
std::vector<int> buttonsOn(MSEGTopBarComponent& bar)
{
    // Gathered from each button's own toggle, so comparing with a one-element list proves both
    // that the right button is on and that the others are off.
    std::vector<int> on;
    for (auto* button : brushButtons(bar))
        if (button->getToggleState())
            on.push_back(button->brushMode);
    return on;
}

// Looks at direct children only, since the tests ask which component a bubble was added to.
// Returns null when none is visible.
juce::BubbleComponent* shownBubble(juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* bubble = dynamic_cast<juce::BubbleComponent*>(child); bubble != nullptr && bubble->isVisible())
            return bubble;
    return nullptr;
}

// Presses a knob through the window and says whether its value bubble opened in `parent`.
bool bubbleOpensIn(QuorvaneEditor& editor, juce::Component& knob, juce::Component& parent)
{
    const auto at = centreOf(editor, knob);
    pump(30);
    // The pointer first arrives with the button up and is then pressed, as a real mouse would do
    // it.
    sendMouse(editor, at, false);
    sendMouse(editor, at, true);
    const bool opened = pumpUntil([&] { return shownBubble(parent) != nullptr; }, 1000);
    // Released whether or not the bubble came, so that the next gesture does not start with the
    // button held down.
    sendMouse(editor, at, false);
    pump(30);
    return opened;
}
} // namespace

TEST_F(CurvePanel, BrushButtonsAreOneRadioGroupReportingEveryClickAndTheBrushSurvivesAZoom)
{
    auto& p = panel(1);
    std::vector<int> reported;
    // The original callback is wrapped, not dropped: it still carries the click to the state and
    // the surface, which the checks below rely on.
    const auto store = p.topBar.onBrushChange;
    p.topBar.onBrushChange = [&](BrushMode brush)
    {
        reported.push_back(brush);
        store(brush);
    };

    EXPECT_EQ(buttonsOn(p.topBar), std::vector<int>({ 10 }));
    clickOn(editor(), p.topBar.pulseButton);
    EXPECT_EQ(buttonsOn(p.topBar), std::vector<int>({ 40 }));
    clickOn(editor(), p.topBar.pulseButton);
    EXPECT_EQ(buttonsOn(p.topBar), std::vector<int>({ 40 })) << "the button that is on stays on";
    // The second click changes no toggle and is reported all the same.
    EXPECT_EQ(reported, std::vector<int>({ 40, 40 }));

    EXPECT_EQ(miscInt(processor(), "mseg1_brush"), 40);
    EXPECT_EQ(p.surface.mode.load(), 40);
    EXPECT_EQ(p.surface.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::CrosshairCursor));
    {
        // The lock lives in a block of its own because a SpinLock is not re-entrant: if a later
        // click or zoom took it on this thread while it was held, the thread would spin forever.
        const juce::SpinLock::ScopedLockType lock(processor().msegData[0].lock);
        EXPECT_EQ(processor().msegData[0].brushMode, BrushMode::Pulse);
    }
    EXPECT_EQ(buttonsOn(panel(2).topBar), std::vector<int>({ 10 })) << "each panel is its own group";

    zoomTo(editor(), 12);
    EXPECT_EQ(buttonsOn(p.topBar), std::vector<int>({ 40 }));
    // The button is 18 units wide, and a zoom of 12 makes that 216 pixels.
    EXPECT_EQ(p.topBar.pulseButton.getWidth(), 18 * 12);

    // A state whose brush no button stands for lights none and leaves the surface's brush; a
    // zoom after it still lights the brush the surface draws with.
    QuorvaneAudioProcessor other;
    other.miscTree.setProperty("mseg1_brush", 25, nullptr);
    // The state is made by a second processor, so the one under test receives it only by loading,
    // as it would from a host.
    setHostState(processor(), hostState(other));
    pump(100);
    EXPECT_EQ(buttonsOn(p.topBar), std::vector<int>({ 40 }));
    zoomTo(editor(), 8);
    EXPECT_EQ(buttonsOn(p.topBar), std::vector<int>({ 40 }));
    EXPECT_EQ(p.surface.mode.load(), 40);
    EXPECT_EQ(p.surface.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::CrosshairCursor));
    {
        const juce::SpinLock::ScopedLockType lock(processor().msegData[0].lock);
        EXPECT_EQ(processor().msegData[0].brushMode, BrushMode::Pulse) << "the curve redraws with the brush shown";
    }

    clickOn(editor(), p.topBar.freeButton);
    EXPECT_EQ(miscInt(processor(), "mseg1_brush"), 10);
    EXPECT_EQ(p.surface.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));
    // The replacement refers to reported and store, which are locals of this test, so the panel
    // must not keep it after the test returns.
    p.topBar.onBrushChange = store;
}

TEST_F(CurvePanel, TimeModeSwapsTheSpeedKnobsAndTheBubblesReadTheirValues)
{
    auto& side = panel(1).sideBar;
    EXPECT_TRUE(side.beatKnob.isVisible()) << "the stored default is BEAT";
    EXPECT_FALSE(side.rateKnob.isVisible());

    struct Step
    {
        int timeMode;
        bool rateShows;
    };
    // The right chevron wraps round: BEAT, TRIPLET, HZ, BEAT.
    for (const Step step : { Step { 40, false }, Step { 10, true }, Step { 20, false } })
    {
        // The ids do not follow the order of the list: BEAT is 20, TRIPLET 40 and HZ 10, so the
        // three steps store 40, 10 and 20.
        stepBox(editor(), side.timeModeBox, true);
        EXPECT_TRUE(pumpUntil([&] { return miscInt(processor(), "mseg1_timemode") == step.timeMode; }, 1000));
        EXPECT_EQ(side.rateKnob.isVisible(), step.rateShows) << step.timeMode;
        // Exactly one of the two speed knobs shows at a time; BEAT and TRIPLET share the beat
        // knob.
        EXPECT_EQ(side.beatKnob.isVisible(), !step.rateShows) << step.timeMode;
    }

    EXPECT_EQ(side.rateKnob.getTextFromValue(side.rateKnob.getValue()), "1.000 Hz");
    EXPECT_EQ(side.beatKnob.getTextFromValue(side.beatKnob.getValue()), "4/4");
    EXPECT_EQ(side.scaleKnob.getTextFromValue(side.scaleKnob.getValue()), "1.00 x");
    EXPECT_TRUE(bubbleOpensIn(editor(), side.beatKnob, panel(1))) << "speed bubbles live in the panel";
    EXPECT_TRUE(bubbleOpensIn(editor(), side.scaleKnob, side)) << "the scale bubble lives in the side bar";

    EXPECT_EQ(side.beatKnob.numGuides, 16);
    EXPECT_EQ(side.rateKnob.numGuides, 15);
    EXPECT_EQ(side.scaleKnob.numGuides, 15);

    // A note is named only close to a whole number from 1 to 16: 6.95 and 7.09 both read as note
    // 7, while 7.2 is too far off and gives no text. Values outside that range, such as 0.5 and
    // 16.2, give none either.
    const std::pair<double, const char*> notes[] = { { 1, "64/4" }, { 6.95, "4/4" }, { 7.09, "4/4" }, { 7.2, "" },
                                                     { 10, "3/8" }, { 16, "1/32" }, { 0.5, "" }, { 16.2, "" } };
    for (const auto& [value, text] : notes)
        EXPECT_EQ(MSEGSideComponent::noteValueText(value), juce::String(text)) << value;
}

TEST_F(CurvePanel, RunModePolarityRandomAndGridReachTheCurve)
{
    auto& p = panel(1);
    auto& generator = processor().msegs[0];

    // The polarity ring: UNIPOLAR, BIPOLAR, UNIPOLAR.
    for (const int polarity : { 1, 2 })
    {
        stepBox(editor(), p.polarityBox, true);
        EXPECT_TRUE(pumpUntil([&] { return miscInt(processor(), "mseg1_bi") == polarity; }, 1000));
        // The surface and the generator each hold their own flag, so both are compared with the
        // stored id, where 1 means bipolar.
        EXPECT_EQ(p.surface.bipolar.load(), polarity == 1);
        EXPECT_EQ(generator.bipolar.load(), polarity == 1);
    }

    // Left of SYNC TO TRACK is KEY ONESHOT, then KEY GATE, KEY TRIG LEGATO, KEY TRIG.
    for (const int run : { 60, 50, 40, 30 })
    {
        stepBox(editor(), p.runModeBox, false);
        EXPECT_TRUE(pumpUntil([&] { return miscInt(processor(), "mseg1_run") == run; }, 1000)) << run;
    }
    EXPECT_EQ(generator.runMode.load(), 30);

    // With the random switch on, a note redraws the curve (curve 1 must be in use to run).
    clickOn(editor(), p.sideBar.randomButton);
    EXPECT_GT(processor().apvts.getRawParameterValue("mseg1_rand")->load(), 0.5f);
    // Added before processing starts, since an unrouted curve would not run and the note would
    // leave it unchanged.
    processor().modulationData.createOrEditModulation(ModSource::MSEG1, ModDestination::Filter1Freq, 0.25f);
    // Copies the coordinates out, so the list taken before the note is not touched by the redraw.
    auto pointsOf = [this]
    {
        std::vector<std::pair<float, float>> xy;
        for (const auto& point : test::curve::curveOf(processor().msegData[0]).points)
            xy.emplace_back(point.x, point.y);
        return xy;
    };
    const auto before = pointsOf();
    processor().prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> block(2, 512);
    block.clear();
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f), 0);
    // Cleared right before the block, so a true value afterwards can only come from processing
    // this note.
    generator.curveChanged = false;
    processor().processBlock(block, midi);
    EXPECT_TRUE(generator.curveChanged.load()) << "the curve was redrawn";
    EXPECT_NE(pointsOf(), before);
    processor().releaseResources();

    // Dragging the grid's X number up raises the columns, and the surface asks for a frame.
    dragUp(editor(), p.gridSelector.sliderX, 100);
    const auto columns = (int) processor().apvts.getRawParameterValue("mseg1_grid_x")->load();
    EXPECT_GT(columns, 8);
    // The surface is compared with the parameter instead of a fixed number, because how far a drag
    // of 100 moves the value is not what is tested.
    EXPECT_EQ(p.surface.gridX.load(), columns);
}

TEST_F(CurvePanel, SyncSpeedWarningFollowsTheRunModeTheRoutingsAndTheMouse)
{
    auto& p = panel(1);
    auto& routings = processor().modulationData;
    // Counts as warned only when the label and the box both show it.
    auto warned = [&p] { return p.runModeLabel.warn && p.runModeBox.warn; };
    EXPECT_FALSE(warned());

    // A speed routing while the curve follows the track: warned, the tooltip pops up at once.
    routings.createOrEditModulation(ModSource::MSEG2, ModDestination::MSEG1Rate, 0.5f);
    // The routing was made in the processor, without any action in the window, so the editor is
    // told to look at its knobs again.
    recheckKnobs(editor());
    EXPECT_TRUE(warned());
    EXPECT_TRUE(p.warningTooltip.isVisible());

    // The middle of the surface serves as a resting place for the pointer, away from the box and
    // the knobs.
    const auto outside = centreOf(editor(), p.surface);
    moveMouse(editor(), centreOf(editor(), p.runModeBox));
    moveMouse(editor(), outside);
    EXPECT_FALSE(p.warningTooltip.isVisible()) << "leaving the run-mode box hides it";
    moveMouse(editor(), centreOf(editor(), p.runModeBox));
    EXPECT_TRUE(p.warningTooltip.isVisible()) << "entering shows it again";
    moveMouse(editor(), outside);

    // Leaving the beat knob, or the rate knob in HZ, hides it as well.
    for (auto* speedKnob : { &p.sideBar.beatKnob, &p.sideBar.rateKnob })
    {
        // BEAT is showing at first, so the beat knob needs no step; one step to the left then
        // wraps round to HZ and brings up the rate knob.
        if (! speedKnob->isVisible())
            stepBox(editor(), p.sideBar.timeModeBox, false);
        ASSERT_TRUE(pumpUntil([&] { return speedKnob->isShowing(); }, 1000));
        const auto onKnob = centreOf(editor(), *speedKnob);
        moveMouse(editor(), onKnob);
        // Makes sure the knob itself is under the pointer. If something covered it, moving away
        // would not be a leave of the knob and the next check would prove nothing.
        ASSERT_EQ(editor().getComponentAt(onKnob), speedKnob);
        // Brings the tooltip back while the pointer rests on the knob, so that there is something
        // to hide on leaving.
        recheckKnobs(editor());
        ASSERT_TRUE(p.warningTooltip.isVisible());
        moveMouse(editor(), outside);
        EXPECT_FALSE(p.warningTooltip.isVisible()) << (speedKnob == &p.sideBar.rateKnob ? "rate knob" : "beat knob");
    }

    // Another run mode clears it; choosing SYNC TO TRACK again warns at once.
    stepBox(editor(), p.runModeBox, true);
    EXPECT_TRUE(pumpUntil([&] { return !warned(); }, 1000));
    EXPECT_FALSE(p.warningTooltip.isVisible());
    stepBox(editor(), p.runModeBox, false);
    EXPECT_TRUE(pumpUntil([&] { return warned() && p.warningTooltip.isVisible(); }, 1000));

    // Removing the last speed routing clears it.
    routings.deleteModulation(ModSource::MSEG2, ModDestination::MSEG1Rate);
    recheckKnobs(editor());
    EXPECT_FALSE(warned());
    EXPECT_FALSE(p.warningTooltip.isVisible());

    // A state that has both, loaded while curve 1 shows.
    routings.createOrEditModulation(ModSource::MSEG3, ModDestination::MSEG1Rate, 0.3f);
    // Saved while the run mode is SYNC TO TRACK and the routing exists, before the fresh state
    // below wipes both.
    const auto warningState = hostState(processor());
    setHostState(processor(), *freshState);
    pump(50);
    EXPECT_FALSE(warned());
    setHostState(processor(), warningState);
    EXPECT_TRUE(pumpUntil([&] { return warned() && p.warningTooltip.isVisible(); }, 1000));
}

TEST_F(CurvePanel, TheSmoothingSliderAndEachSideKnobDragTheirOwnCurvesParameter)
{
    struct Row
    {
        int curve;
        int timeMode;
        const char* control; // also the parameter's name after "mseg<N>_"
    };
    // The time mode in each row makes its control visible: rate needs 10, beat 20 or 40, and
    // smooth and scale show in any. Curves 1 and 3 both appear, to catch a panel bound to another
    // curve's parameters.
    const Row rows[] = { { 1, 20, "smooth" }, { 1, 10, "rate" }, { 1, 20, "beat" }, { 1, 40, "beat" },
                         { 1, 20, "scale" },  { 3, 40, "smooth" }, { 3, 10, "rate" }, { 3, 20, "beat" },
                         { 3, 10, "scale" } };
    const char* const names[] = { "smooth", "rate", "beat", "scale" };
    // A snapshot of 16 values, four controls for each of four curves, keyed by parameter id.
    auto values = [this, &names]
    {
        std::map<juce::String, float> v;
        for (int curve = 1; curve <= 4; ++curve)
            for (const char* name : names)
            {
                const auto id = "mseg" + juce::String(curve) + "_" + name;
                v[id] = processor().apvts.getRawParameterValue(id)->load();
            }
        return v;
    };

    for (const auto& row : rows)
    {
        const auto id = "mseg" + juce::String(row.curve) + "_" + row.control;
        SCOPED_TRACE(id + " in time mode " + juce::String(row.timeMode));
        // Starts each row afresh, so no value or time mode is carried over from the row before.
        setHostState(processor(), *freshState);
        pump(50);
        auto& p = panel(row.curve);
        // A hidden panel cannot be dragged, so its curve is selected first through its selector.
        if (! p.isVisible())
            clickOn(editor(), editor().modulationSection.curveSelectors[(size_t) row.curve - 1], 0.5f, 0.25f);
        processor().miscTree.setProperty("mseg" + juce::String(row.curve) + "_timemode", row.timeMode, nullptr);
        // The time mode was written straight into the tree; the refresh makes the panel swap its
        // speed knobs to match.
        editor().refreshFromState();
        pump(30);

        const std::string control = row.control;
        // The cast gives the whole conditional the type Component&, to which the knobs convert;
        // the slider and the knobs need not share a type otherwise.
        juce::Component& c = control == "smooth" ? static_cast<juce::Component&>(p.smoothSlider)
                             : control == "rate" ? p.sideBar.rateKnob
                             : control == "beat" ? p.sideBar.beatKnob
                                                 : p.sideBar.scaleKnob;
        ASSERT_TRUE(c.isShowing());
        auto expected = values();
        const float before = expected[id];

        dragUp(editor(), c, 60);
        pump(30);

        auto after = values();
        EXPECT_GT(after[id], before);
        // Only the dragged entry is taken over from the new values, so comparing the whole maps
        // shows that the other 15 stayed put.
        expected[id] = after[id];
        EXPECT_EQ(after, expected) << "no other parameter moved";
    }
}

namespace
{
// Filled by position, so { 30, 20, 1, 10 } means brush 30, run mode 20, bipolar and HZ.
struct PanelSettings
{
    int brush, run, polarity, timeMode;
};

// What each panel must show of the settings a state gave it.
void expectPanelShows(MSEGComponent& p, const PanelSettings& s, int curve)
{
    SCOPED_TRACE("curve " + std::to_string(curve));
    const auto* brushButton = p.topBar.buttonFor(s.brush);
    // A brush without a button leaves the panel on 10, the brush it had before, so 25 is expected
    // to show as 10.
    EXPECT_EQ(buttonsOn(p.topBar), std::vector<int>({ brushButton != nullptr ? s.brush : 10 }));
    EXPECT_EQ(p.surface.mode.load(), brushButton != nullptr ? s.brush : 10);
    // Run modes are the tens from 10 to 60. Unlike the brush, an unknown one such as 35 does not
    // keep the former choice: the box shows nothing selected, id 0.
    const bool runKnown = s.run >= 10 && s.run <= 60 && s.run % 10 == 0;
    EXPECT_EQ(p.runModeBox.getSelectedId(), runKnown ? s.run : 0);
    EXPECT_EQ(p.polarityBox.getSelectedId(), s.polarity);
    EXPECT_EQ(p.surface.bipolar.load(), s.polarity == 1);
    EXPECT_EQ(p.sideBar.timeModeBox.getSelectedId(), s.timeMode);
    EXPECT_EQ(p.sideBar.rateKnob.isVisible(), s.timeMode == 10);
    EXPECT_EQ(p.sideBar.beatKnob.isVisible(), s.timeMode != 10);
}
} // namespace

TEST_F(CurvePanel, AHostStateLoadedWhileTheWindowIsOpenUpdatesEveryPanel)
{
    // Curve 3 is warned (sync to track with a speed routing); curve 4 holds a brush and a run
    // mode no control offers, which must select nothing and never be written back.
    const PanelSettings settings[4] = { { 30, 20, 1, 10 }, { 50, 60, 1, 40 }, { 70, 10, 1, 10 }, { 25, 35, 1, 40 } };
    QuorvaneAudioProcessor other;
    for (int k = 0; k < 4; ++k)
    {
        const auto prefix = "mseg" + juce::String(k + 1) + "_";
        other.miscTree.setProperty(prefix + "brush", settings[k].brush, nullptr);
        other.miscTree.setProperty(prefix + "run", settings[k].run, nullptr);
        other.miscTree.setProperty(prefix + "bi", settings[k].polarity, nullptr);
        other.miscTree.setProperty(prefix + "timemode", settings[k].timeMode, nullptr);
    }
    // Goes to curve 3 alone, whose run mode 10 is SYNC TO TRACK. Curve 1 has neither that mode nor
    // a speed routing, so it must stay unwarned.
    other.modulationData.createOrEditModulation(ModSource::MSEG1, ModDestination::MSEG3Rate, 0.4f);

    setHostState(processor(), hostState(other));
    pump(100);
    // The panels are checked without being selected first, so hidden ones must have taken up the
    // state too.
    for (int k = 0; k < 4; ++k)
        expectPanelShows(panel(k + 1), settings[k], k + 1);
    EXPECT_TRUE(panel(3).isWarning());
    EXPECT_FALSE(panel(1).isWarning());
    // The box shows no selection for 35, and the stored value must survive that; writing the empty
    // choice back would lose the setting.
    EXPECT_EQ(miscInt(processor(), "mseg4_run"), 35) << "a refresh never writes the state";
    EXPECT_EQ(miscInt(processor(), "mseg4_brush"), 25);
}
