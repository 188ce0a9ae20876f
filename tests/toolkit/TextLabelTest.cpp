/*
 * Checks the colour, placement, mouse behaviour and size of text labels and text displays by
 * picturing them on an open editor and measuring the ink. Expected sizes come from the zoom: a
 * unit is as many pixels as the zoom says, and the text is 5/13 of six units high. The tests start
 * from an editor at zoom 8 and a setting of 8. The setting is shared through a single instance, so
 * the test that changes it puts 8 back before it goes on.
 */
#include "toolkit/TextLabel.h"

#include "ControlsOnShownEditor.h"
#include "toolkit/ImgButton.h"
#include <gtest/gtest.h>

using namespace kvn;
using namespace kvn::test::controls;

namespace
{
using TextLabelTest = ControlWindowTest;

TEST_F(TextLabelTest, DimmedWinsOverWarnAndWarnOverTheTextColour)
{
    const auto text = juce::Colours::cyan;
    const auto warn = juce::Colours::red;
    const ScopedThemeColours colours({ { "Labels", "Text", text }, { "Buttons", "Warn", warn } });
    // The picture has no background behind the label, so the dimming shows as alpha 0x66 and not
    // as a blend with another colour.
    const auto dimmed = text.withAlpha(static_cast<juce::uint8>(0x66));

    // The last row sets both flags and so decides which of them wins. In the rows warn is the red
    // colour declared above, while c.warn is the flag.
    const struct
    {
        bool inactive, warn;
        juce::Colour expected;
    } cases[] = {
        { false, false, text },
        { false, true, warn },
        { true, false, dimmed },
        { true, true, dimmed },
    };

    for (const auto& c : cases)
    {
        TextLabel label("FREQ");
        label.inactive = c.inactive;
        label.warn = c.warn;
        shown->editor->addAndMakeVisible(label);
        label.setBounds(200, 200, 200, 40);
        const auto ink = strongestInk(snapshotOf(label));
        EXPECT_TRUE(near(ink, c.expected, 3)) << (c.inactive ? "inactive" : "active") << (c.warn ? ", warn" : "")
                                              << ": " << ink.toDisplayString(true);
    }
}

TEST_F(TextLabelTest, CentredOrLeftJustifiedOnOneLine)
{
    TextLabel label("GAIN");
    shown->editor->addAndMakeVisible(label);
    label.setBounds(200, 200, 300, 40);

    const auto centred = inkBounds(snapshotOf(label));
    // Compares the gap left of the ink with the gap right of it: ink from 120 to 180 in a width of
    // 300 leaves 120 on both sides.
    EXPECT_NEAR(centred.getX(), 300 - centred.getRight(), 2);
    EXPECT_NEAR(centred.getY(), 40 - centred.getBottom(), 3);

    label.leftJustified = true;
    const auto left = inkBounds(snapshotOf(label));
    EXPECT_LE(left.getX(), 3);
    // Justification may move the text sideways only, so the top of the ink has to match exactly.
    EXPECT_EQ(left.getY(), centred.getY());
}

TEST_F(TextLabelTest, ClicksPassThroughToTheControlBelow)
{
    ImgButton button(*shown->editor, "button_power_on_up_1", "button_power_on_down_1", "button_power_off_up_1",
                     "button_power_off_down_1");
    button.setClickingTogglesState(true);
    TextLabel caption("POWER");
    shown->editor->addAndMakeVisible(button);
    // Added after the button and given the same bounds, the caption lies in front of it and would
    // receive the click if it took part in hit-testing.
    shown->editor->addAndMakeVisible(caption);
    button.setBounds(200, 200, 56, 56);
    caption.setBounds(button.getBounds());

    shown->click(shown->centreOf(caption));
    EXPECT_TRUE(button.getToggleState());
}

TEST_F(TextLabelTest, DisplayTextFollowsItsOwnEditorsZoomNotTheSetting)
{
    TextDisplay display(*shown->editor, "HH");
    shown->editor->addAndMakeVisible(display);
    display.setBounds(200, 200, 400, 100);
    // At zoom 8 the text is 5/13 of six units high: 18.5 pixels.
    const int atZoom8 = inkBounds(snapshotOf(display)).getHeight();
    // Guards the comparisons below: with nothing painted, equal heights of zero would satisfy
    // them.
    EXPECT_GT(atZoom8, 10);

    // Another window's zoom command changes the setting, not this window's text.
    auto& settings = QuorvaneConfigFileManager::getInstance();
    // One zoom below and one above the editor's 8. A display reading the setting would come out at
    // half or at one and a half times the height.
    for (int otherZoom : { 4, 12 })
    {
        settings.gui_size = otherZoom;
        EXPECT_EQ(inkBounds(snapshotOf(display)).getHeight(), atZoom8) << otherZoom;
    }
    settings.gui_size = 8;

    shown->setZoom(4);
    EXPECT_NEAR(inkBounds(snapshotOf(display)).getHeight(), atZoom8 / 2.0, 1.0);
    shown->setZoom(12);
    EXPECT_NEAR(inkBounds(snapshotOf(display)).getHeight(), atZoom8 * 1.5, 1.5);
}

TEST_F(TextLabelTest, DisplayWrapsUpToItsLineCountOrEndsOneLine)
{
    const std::string comment = "A slow sweep through the ladder with the second curve opening the comb "
                                "on every bar, then a short tail that fades back to the dry signal.";
    TextDisplay oneLine(*shown->editor, comment);
    TextDisplay lines(*shown->editor, comment, juce::Justification::topLeft, 5);
    for (auto* d : { &oneLine, &lines })
    {
        shown->editor->addAndMakeVisible(*d);
        d->setBounds(200, 200, 300, 150);
    }

    const auto single = inkBounds(snapshotOf(oneLine));
    const auto wrapped = inkBounds(snapshotOf(lines));
    // About 18.5 pixels at zoom 8, where six units are 48. One line must stay below 24 pixels, and
    // the wrapped text must exceed 46, more than two lines of about 37 reach.
    const double lineHeight = 5.0 / 13.0 * 48.0;
    EXPECT_LT(single.getHeight(), 1.3 * lineHeight);
    EXPECT_GT(wrapped.getHeight(), 2.5 * lineHeight);
    EXPECT_LE(wrapped.getBottom(), 150);
    EXPECT_LE(wrapped.getY(), 4);
    EXPECT_LE(wrapped.getX(), 3);
}
} // namespace
