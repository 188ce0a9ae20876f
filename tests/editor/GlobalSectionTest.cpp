/*
 * Drives the power button, the mix knob and the curtains of an editor window with simulated mouse
 * input and parameter changes, then compares parameter values, curtain visibility and the button's
 * drawn picture. The fixture's static helpers all reach the one editor behind `shown`, so what a
 * test leaves switched off or covered stays that way until TearDown puts it back. Power changes
 * arrive from clicks and from a second thread, and the tests expect both curtains and the picture
 * to agree with the parameter afterwards.
 */
#include "TopBarWindow.h"

#include "toolkit/ControlsOnShownEditor.h"
#include <gtest/gtest.h>
#include <thread>

using namespace kvn;
using namespace kvn::test;
using namespace kvn::test::controls;
using namespace kvn::test::topbar;

namespace
{
class GlobalSectionTest : public ControlWindowTest
{
protected:
    // Ends learn mode first, then sets both parameters to full and pumps messages so the window
    // can follow before the base class tears down. This also covers tests that end with the power
    // off, as the host automation one does.
    void TearDown() override
    {
        editor().liftCurtain();
        setParameter("enabled", 1.0f);
        setParameter("dry_wet", 1.0f);
        pump(20);
        ControlWindowTest::TearDown();
    }

    static QuorvaneEditor& editor() { return *shown->editor; }
    static GlobalComponent& global() { return editor().globalComponent; }
    static QuorvaneAudioProcessor& processor() { return *shown->shown.processor; }

    // Normalised value, 0 to 1, as the host sees it; setParameter takes the same range.
    static float parameter(const char* id) { return processor().apvts.getParameter(id)->getValue(); }

    static void setParameter(const char* id, float value)
    {
        processor().apvts.getParameter(id)->setValueNotifyingHost(value);
    }

    // The picture the power button draws with the mouse away from it.
    static std::string powerPicture()
    {
        shown->moveMouse(restingPoint);
        const auto snapshot = snapshotOf(global().powerButton);
        for (const auto* name : { "button_power_on_up_3", "button_power_red_up_3" })
            if (samePixels(snapshot, editor().guiProvider.getImage(name)))
                return name;
        // Neither picture matched pixel for pixel; the odd name makes the caller's comparison fail
        // and shows up in its message.
        return "?";
    }

    static bool curtainsShowPowerOff()
    {
        return editor().disabledCurtain.isVisible() && global().overlayCurtain.isVisible();
    }

    // Not the plain opposite of curtainsShowPowerOff(): with just one of the two curtains visible
    // both return false, so a half-finished switch passes neither check.
    static bool curtainsShowPowerOn()
    {
        return !editor().disabledCurtain.isVisible() && !global().overlayCurtain.isVisible();
    }

    static void dragMixKnobUp()
    {
        const auto centre = shown->centreOf(global().mixKnob);
        // Window y grows downwards, so subtracting 60 drags upwards.
        shown->drag(centre, centre - juce::Point<float>(0.0f, 60.0f));
    }
};

TEST_F(GlobalSectionTest, ChildrenSitOnTheirLayoutRectanglesInWindowPixels)
{
    // A unit is 8 pixels here: a 64 x 72 area at (1048, 200) grown by one on every side gives the
    // knob's 80 x 88 at (1040, 192).
    expectPlacements(editor(), {
        { &global(), { 1008, 72, 144, 248 } },
        // "DryWet" grown by one unit on every side.
        { &global().mixKnob, { 1040, 192, 80, 88 } },
        { &global().mixLabel, { 1048, 272, 64, 24 } },
        { &global().powerButton, { 1048, 88, 56, 56 } },
        { &global().overlayCurtain, { 1008, 72, 144, 248 } },
        { &global().curtain, { 1008, 72, 144, 248 } },
    });
    EXPECT_EQ(global().mixLabel.text, "MIX");
}

TEST_F(GlobalSectionTest, PowerClicksToggleTheCurtainsAndTheRedPicturesAndTheButtonStaysAboveThem)
{
    int calls = 0;
    bool lastState = true;
    const auto previous = global().onPower;
    global().onPower = [&](bool on) {
        ++calls;
        lastState = on;
        // Passes the click on to the callback that was installed before, so the counter observes
        // the switch without replacing its handling.
        previous(on);
    };

    ASSERT_TRUE(curtainsShowPowerOn());
    EXPECT_EQ(powerPicture(), "button_power_on_up_3");

    shown->click(shown->centreOf(global().powerButton));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(lastState);
    EXPECT_EQ(parameter("enabled"), 0.0f);
    EXPECT_TRUE(curtainsShowPowerOff());
    EXPECT_EQ(powerPicture(), "button_power_red_up_3");

    // Switched off, the overlay takes the knob's drags; the button is still reachable.
    dragMixKnobUp();
    EXPECT_EQ(parameter("dry_wet"), 1.0f);
    shown->click(shown->centreOf(global().powerButton));
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(lastState);
    EXPECT_EQ(parameter("enabled"), 1.0f);
    EXPECT_TRUE(curtainsShowPowerOn());
    EXPECT_EQ(powerPicture(), "button_power_on_up_3");

    // The lambda refers to this test's local variables, so it must be gone before they are.
    global().onPower = previous;
}

TEST_F(GlobalSectionTest, TheMixKnobMovesDryWetWhileThePowerIsOn)
{
    // Starts well below the top so that the upward drag has room to raise the value.
    setParameter("dry_wet", 0.25f);
    dragMixKnobUp();
    EXPECT_GT(parameter("dry_wet"), 0.25f);
}

TEST_F(GlobalSectionTest, HostAutomationOfThePowerSwitchTogglesTheCurtainsAndThePictures)
{
    // The host moves "enabled" from a thread of its own; the window follows on the message thread.
    for (const float value : { 0.0f, 1.0f, 0.0f })
    {
        SCOPED_TRACE(value);
        std::thread host([value] { setParameter("enabled", value); });
        // Joining first means the parameter is already set, and the wait below is for the window
        // alone.
        host.join();
        const bool off = value < 0.5f;
        EXPECT_TRUE(pumpUntil([off] { return off ? curtainsShowPowerOff() : curtainsShowPowerOn(); }, 2000));
        EXPECT_EQ(powerPicture(), off ? "button_power_red_up_3" : "button_power_on_up_3");
    }
}

TEST_F(GlobalSectionTest, LearnModeCoversThePowerButtonAndEndingItKeepsASwitchedOffPluginBlocked)
{
    for (const bool powerOn : { true, false })
    {
        SCOPED_TRACE(powerOn);
        setParameter("enabled", powerOn ? 1.0f : 0.0f);
        pump(20);

        editor().startLearnModulation(ModSource::MSEG2);
        ASSERT_TRUE(global().curtain.isVisible());
        // The click lands on the learn curtain: it ends learn and leaves the power alone.
        shown->click(shown->centreOf(global().powerButton));
        EXPECT_FALSE(global().curtain.isVisible());
        EXPECT_EQ(parameter("enabled"), powerOn ? 1.0f : 0.0f);
        // Ending learn must lift its own curtain only: with the power off, these two have to
        // remain visible.
        EXPECT_EQ(editor().disabledCurtain.isVisible(), !powerOn);
        EXPECT_EQ(global().overlayCurtain.isVisible(), !powerOn);
    }
}
} // namespace
