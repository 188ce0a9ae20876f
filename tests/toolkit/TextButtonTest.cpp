/*
 * Puts text buttons on the editor of an open window, pictures them and compares pixels with theme
 * colours chosen for the test. The colours are set before a button is made and held in a local
 * until the test ends. Hover and press go through the window at the button's centre, not as calls
 * on the button, and a new picture is taken after them to see the reaction. Comparisons of painted
 * colours allow a small difference per colour, while the clear corners of the bare text must have
 * an alpha of exactly zero.
 */
#include "toolkit/TextButton.h"

#include "ControlsOnShownEditor.h"
#include <gtest/gtest.h>

using namespace kvn;
using namespace kvn::test::controls;

namespace
{
using TextButtonTest = ControlWindowTest;

// The colours lie far apart, so a sampled pixel tells which theme entry painted it.
const juce::Colour border = juce::Colours::red;
const juce::Colour body = juce::Colours::lime;
const juce::Colour pressedBody = juce::Colours::blue;
const juce::Colour onText = juce::Colours::white;
const juce::Colour offText = juce::Colours::magenta;

ScopedThemeColours bigButtonColours()
{
    // Built in the return statement, so the object is constructed directly in the caller's
    // variable, without a copy or a move.
    return ScopedThemeColours({ { "OnOffButtons", "Border", border },
                                { "OnOffButtons", "Unpressed1", body },
                                { "OnOffButtons", "Pressed1", pressedBody },
                                { "Main", "Text", onText },
                                { "OnOffButtons", "Off", offText } });
}

TEST_F(TextButtonTest, BigButtonBodyIsInsetByItsBorderWithRoundedCorners)
{
    const auto colours = bigButtonColours();
    // The text is empty because glyphs would cover the sampled middle of the body.
    BigTextButton button("");
    shown->editor->addAndMakeVisible(button);
    button.setBounds(200, 200, 100, 40);

    // At 100 x 40 the body is (1, 1, 98, 38) with corners of 5.6 and a border 2 wide centred on
    // its edge: the border covers the outer two pixels on every side and the body the rest,
    // but for the corners, which are cut round.
    const auto transparent = juce::Colours::transparentBlack;
    // The corner samples follow from the top left arc, centred on (6.6, 6.6) with the border
    // between radii 4.6 and 6.6. The middle of pixel (1, 1) is 7.2 away and stays clear, that of
    // (2, 2) is 5.8 away and shows border, that of (4, 4) is 3.0 away and shows body.
    const struct
    {
        int x, y;
        juce::Colour expected;
    } pixels[] = {
        { 50, 20, body },         { 2, 20, body },          { 97, 20, body },   { 50, 2, body },
        { 50, 37, body },         { 7, 7, body },           { 4, 4, body },     { 0, 20, border },
        { 1, 20, border },        { 98, 20, border },       { 50, 0, border },  { 50, 1, border },
        { 50, 38, border },       { 50, 39, border },       { 2, 2, border },   { 97, 37, border },
        { 0, 0, transparent },    { 1, 1, transparent },    { 99, 0, transparent }, { 98, 38, transparent },
    };

    const auto snapshot = snapshotOf(button);
    for (const auto& p : pixels)
        EXPECT_TRUE(near(snapshot.getPixelAt(p.x, p.y), p.expected, 8))
            << "(" << p.x << ", " << p.y << ") is " << snapshot.getPixelAt(p.x, p.y).toDisplayString(true)
            << ", expected " << p.expected.toDisplayString(true);

    // Pressed through the window, only the body changes.
    shown->moveMouse(shown->centreOf(button));
    shown->pressMouse(shown->centreOf(button));
    // Pictured before any release, while the button is still held down.
    const auto pressed = snapshotOf(button);
    EXPECT_TRUE(near(pressed.getPixelAt(50, 20), pressedBody, 8));
    EXPECT_TRUE(near(pressed.getPixelAt(50, 0), border, 8));
}

TEST_F(TextButtonTest, BigButtonTextFollowsToggleStateAndDimsWhenInactive)
{
    const auto colours = bigButtonColours();
    const struct
    {
        bool on, inactive;
        juce::Colour text;
    } cases[] = {
        { true, false, onText },
        { false, false, offText },
        { true, true, onText },
        { false, true, offText },
    };

    for (const auto& c : cases)
    {
        BigTextButton button("WMW");
        button.setToggleState(c.on, juce::dontSendNotification);
        button.inactive = c.inactive;
        shown->editor->addAndMakeVisible(button);
        button.setBounds(200, 200, 120, 40);

        // Inactive text is 40 % of its colour over the body.
        const auto alpha = static_cast<juce::uint8>(c.inactive ? 0x66 : 0xFF);
        // Trims 4 pixels from each side, and with them the 2 pixel border and the round corners,
        // so that the red border cannot pass for the text's ink.
        const auto inside = snapshotOf(button).getClippedImage({ 4, 4, 112, 32 });
        // White at 40 % over lime (0, 255, 0) gives (102, 255, 102), and magenta gives (102, 153,
        // 102).
        EXPECT_TRUE(near(strongestInk(inside, body), body.overlaidWith(c.text.withAlpha(alpha)), 3))
            << (c.on ? "on" : "off") << (c.inactive ? ", inactive" : "");
    }
}

TEST_F(TextButtonTest, TextButtonIsBareTextThatLightsUpUnderTheMouse)
{
    const ScopedThemeColours colours(
        { { "Knobs", "Mod Indicator", juce::Colours::cyan }, { "Main", "Highlight", juce::Colours::yellow } });
    TextButton button("NEXT");
    EXPECT_EQ(button.getName(), "NEXT");
    shown->editor->addAndMakeVisible(button);
    button.setBounds(200, 200, 160, 40);

    const auto resting = snapshotOf(button);
    EXPECT_TRUE(near(strongestInk(resting), juce::Colours::cyan, 3));
    // No background: the corners stay clear.
    EXPECT_EQ(resting.getPixelAt(0, 0).getAlpha(), 0);
    // The far corner of a 160 x 40 picture, whose last pixel is (159, 39).
    EXPECT_EQ(resting.getPixelAt(159, 39).getAlpha(), 0);

    shown->moveMouse(shown->centreOf(button));
    EXPECT_TRUE(near(strongestInk(snapshotOf(button)), juce::Colours::yellow, 3));
}
} // namespace
