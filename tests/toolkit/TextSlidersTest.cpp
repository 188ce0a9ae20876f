/*
 * Tests the sliders that show their value as text: the wording, the hover colour, the glow behind
 * the glyphs, and the pair of sliders tied to a curve's grid parameters. Wording is read straight
 * from the slider, while colours and glow are measured on pictures taken on an open editor. The
 * pair is driven from both ends, by dragging in the window and by setting the parameters as a host
 * would, which needs the message loop to run before the result is read. Where two sliders share a
 * loop, each is taken off the editor before the next takes its place.
 */
#include "toolkit/TextSliders.h"

#include "ControlsOnShownEditor.h"
#include <gtest/gtest.h>

using namespace kvn;
using namespace kvn::test::controls;

namespace
{
using TextSlidersTest = ControlWindowTest;

TEST_F(TextSlidersTest, ValueTextsInGeneralNotationOrFixedDecimals)
{
    // General notation keeps six significant digits and drops trailing zeros, so 0.1234567 becomes
    // 0.123457 and 100.0 becomes 100.
    const struct
    {
        const char *prefix, *suffix;
        double value;
        const char* expected;
    } valueSliders[] = {
        { "", "%", 12.5, "12.5%" },
        { "", "%", 0.1234567, "0.123457%" },
        { "", "%", 100.0, "100%" },
        { "S ", " ms", 3.0, "S 3 ms" },
    };
    for (const auto& c : valueSliders)
    {
        DropdownSlider slider(*shown->editor, c.prefix, c.suffix);
        // An interval of zero turns snapping off. With a step of 1 the slider could not hold 12.5.
        slider.setRange(0.0, 100.0, 0.0);
        slider.setValue(c.value, juce::dontSendNotification);
        EXPECT_EQ(slider.getValueText(), c.expected);
    }

    // Zero decimals means general notation, not rounding to a whole number: 12.5 stays 12.5. Two
    // decimals pad 3.5 to 3.50.
    const struct
    {
        int decimals;
        double value;
        const char* expected;
    } numberSliders[] = {
        { 0, 8.0, "X 8" },
        { 0, 12.5, "X 12.5" },
        { 2, 3.5, "X 3.50" },
    };
    for (const auto& c : numberSliders)
    {
        NumberOnlySlider slider(*shown->editor, c.decimals, "X ");
        slider.setRange(0.0, 100.0, 0.0);
        slider.setValue(c.value, juce::dontSendNotification);
        EXPECT_EQ(slider.getValueText(), c.expected);
    }
}

TEST_F(TextSlidersTest, TextLightsUpUnderTheMouse)
{
    const ScopedThemeColours colours({ { "Main", "Text", juce::Colours::cyan }, { "Main", "Highlight", juce::Colours::yellow } });
    DropdownSlider value(*shown->editor, "", "%");
    NumberOnlySlider number(*shown->editor, 0, "X ");

    // The casts give both addresses the one type that a braced list in a range-based for needs.
    for (juce::Slider* slider : { static_cast<juce::Slider*>(&value), static_cast<juce::Slider*>(&number) })
    {
        slider->setRange(0.0, 100.0, 1.0);
        slider->setValue(42.0, juce::dontSendNotification);
        shown->editor->addAndMakeVisible(*slider);
        slider->setBounds(200, 200, 160, 48);

        EXPECT_TRUE(near(strongestInk(snapshotOf(*slider)), juce::Colours::cyan, 3));
        shown->moveMouse(shown->centreOf(*slider));
        EXPECT_TRUE(near(strongestInk(snapshotOf(*slider)), juce::Colours::yellow, 3));
        // Leaving the slider proves that the highlight goes off again, and it also keeps the
        // pointer away from the next slider, which is placed at the same spot and must start
        // unlit.
        shown->moveMouse(restingPoint);
        EXPECT_TRUE(near(strongestInk(snapshotOf(*slider)), juce::Colours::cyan, 3));
        EXPECT_EQ(slider->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::UpDownResizeCursor));
        shown->editor->removeChildComponent(slider);
    }
}

// What the glow adds to the text alone: its opacity in all (below one pixel of radius it only
// thickens the glyphs' edges), and the strongest pixel it shows outside the glyphs.
struct Glow
{
    int addedAlpha = 0;
    // Starts as transparent black, so the first pixel with any alpha outside the glyphs replaces
    // it.
    juce::Colour strongestOutside;
};

// Renders the slider twice and takes the difference. The snapshot contains the glow, while calling
// paint() directly draws the text alone into a cleared image of the same size.
Glow glowOf(juce::Slider& slider)
{
    const auto withGlow = snapshotOf(slider);
    juce::Image plain(juce::Image::ARGB, slider.getWidth(), slider.getHeight(), true);
    {
        juce::Graphics g(plain);
        slider.paint(g);
    }

    Glow glow;
    for (int y = 0; y < plain.getHeight(); ++y)
        for (int x = 0; x < plain.getWidth(); ++x)
        {
            const auto pixel = withGlow.getPixelAt(x, y);
            const int textAlpha = plain.getPixelAt(x, y).getAlpha();
            // A pixel with alpha 100 in the text alone and 160 in the snapshot adds 60. One
            // already opaque in the text adds nothing.
            glow.addedAlpha += pixel.getAlpha() - textAlpha;
            // Only pixels the text leaves fully clear count here, as the text's own colour would
            // mix into the others.
            if (textAlpha == 0 && pixel.getAlpha() > glow.strongestOutside.getAlpha())
                glow.strongestOutside = pixel;
        }
    return glow;
}

TEST_F(TextSlidersTest, GlowInADarkerTextColourGrowsWithTheEditorsZoom)
{
    const ScopedThemeColours colours({ { "Main", "Text", juce::Colour(229, 142, 12) } });
    // 5/9 of (229, 142, 12) is (127.2, 78.9, 6.7), cut down to whole numbers.
    const auto darker = juce::Colour(127, 78, 6);
    DropdownSlider value(*shown->editor, "", "%");
    NumberOnlySlider number(*shown->editor, 0, "X ");
    auto& settings = QuorvaneConfigFileManager::getInstance();

    for (juce::Slider* slider : { static_cast<juce::Slider*>(&value), static_cast<juce::Slider*>(&number) })
    {
        slider->setRange(0.0, 100.0, 1.0);
        slider->setValue(42.0, juce::dontSendNotification);
        shown->editor->addAndMakeVisible(*slider);

        // The same text at a fixed size, so that only the glow's radius differs between zooms.
        int previous = 0;
        // The zooms must rise, since each step is compared with the one before. The first is
        // compared with zero, so even the smallest glow has to add more than 1000.
        for (int zoom : { 4, 8, 12 })
        {
            shown->setZoom(zoom);
            // The setting holds another window's zoom; only this editor's counts.
            settings.gui_size = zoom == 4 ? 12 : 4;
            // A component is told of a resize only when its size changes. Going through 1 x 1
            // forces that at the new zoom, although the final bounds are the same in every round.
            slider->setBounds(0, 0, 1, 1);
            slider->setBounds(100, 100, 120, 40);
            const auto glow = glowOf(*slider);
            EXPECT_GT(glow.addedAlpha, previous + 1000) << "zoom " << zoom;
            previous = glow.addedAlpha;

            // Red, green and blue at 5/9 of the text colour, under alpha 0xA6.
            if (zoom > 4)
            {
                EXPECT_LE(glow.strongestOutside.getAlpha(), 0xA6);
                // Made opaque first, so that only the hue and brightness are compared. The alpha
                // has its own check above.
                EXPECT_TRUE(near(glow.strongestOutside.withAlpha(static_cast<juce::uint8>(0xFF)), darker, 8))
                    << "zoom " << zoom << ": " << glow.strongestOutside.toDisplayString(true);
            }
        }
        settings.gui_size = 8;
        shown->editor->removeChildComponent(slider);
    }
}

TEST_F(TextSlidersTest, PairSplitsItsWidthInTwoWholeHalves)
{
    DualNumberSelector pair(*shown->editor, shown->editor->apvts, "mseg1_grid");
    // Each half is the width divided by two and rounded down, and the right one ends at the right
    // edge. At 61 both are 30 wide and the spare pixel lies between them at 30; at 1 both are
    // empty.
    const struct
    {
        int width;
        juce::Rectangle<int> x, y;
    } cases[] = {
        { 61, { 0, 0, 30, 20 }, { 31, 0, 30, 20 } },
        { 60, { 0, 0, 30, 20 }, { 30, 0, 30, 20 } },
        { 1, { 0, 0, 0, 20 }, { 1, 0, 0, 20 } },
    };
    for (const auto& c : cases)
    {
        pair.setBounds(0, 0, c.width, 20);
        EXPECT_EQ(pair.sliderX.getBounds(), c.x) << c.width;
        EXPECT_EQ(pair.sliderY.getBounds(), c.y) << c.width;
    }
}

TEST_F(TextSlidersTest, PairDrivesItsCurvesGridParametersBothWays)
{
    auto& apvts = shown->editor->apvts;
    auto* gridX = apvts.getParameter("mseg2_grid_x");
    auto* gridY = apvts.getParameter("mseg2_grid_y");
    // Reads the parameter's value in its own range, such as 8, not the normalised 0 to 1.
    const auto valueOf = [&](const char* id) { return apvts.getRawParameterValue(id)->load(); };

    DualNumberSelector pair(*shown->editor, apvts, "mseg2_grid");
    shown->editor->addAndMakeVisible(pair);
    pair.setBounds(300, 300, 128, 32);
    EXPECT_EQ(pair.sliderX.getValueText(), "X 8");
    EXPECT_EQ(pair.sliderY.getValueText(), "Y 4");

    // Without a handler a drag only moves the parameter.
    const auto up = juce::Point<float>(0.0f, -100.0f);
    shown->drag(shown->centreOf(pair.sliderX), shown->centreOf(pair.sliderX) + up);
    EXPECT_GT(valueOf("mseg2_grid_x"), 8.0f);
    EXPECT_EQ(valueOf("mseg2_grid_y"), 4.0f);

    int changes = 0;
    pair.onValueChange = [&] { ++changes; };
    shown->drag(shown->centreOf(pair.sliderY), shown->centreOf(pair.sliderY) + up);
    EXPECT_GT(valueOf("mseg2_grid_y"), 4.0f);
    // A drag may report several steps, so the exact number of calls is left open.
    EXPECT_GT(changes, 0);
    // A sample from the other curves, which must keep 8 for x and 4 for y. The last letter of the
    // id selects the expected value.
    for (const char* untouched : { "mseg1_grid_x", "mseg1_grid_y", "mseg3_grid_x", "mseg4_grid_y" })
        EXPECT_EQ(valueOf(untouched), std::string(untouched).back() == 'x' ? 8.0f : 4.0f) << untouched;

    // A change from the host reaches the slider on the message thread.
    gridX->setValueNotifyingHost(gridX->convertTo0to1(3.0f));
    gridY->setValueNotifyingHost(gridY->convertTo0to1(24.0f));
    // Runs the message loop until both sliders have followed, and fails if that takes longer than
    // three seconds.
    EXPECT_TRUE(kvn::test::pumpUntil([&] { return pair.sliderX.getValue() == 3.0 && pair.sliderY.getValue() == 24.0; }, 3000));
    EXPECT_EQ(pair.sliderX.getValueText(), "X 3");
    EXPECT_EQ(pair.sliderY.getValueText(), "Y 24");

    // A prefix naming no parameter leaves the sliders free.
    DualNumberSelector unattached(*shown->editor, apvts, "mseg9_grid");
    unattached.sliderX.setValue(5.0);
    // Still the 3 set through the host above: moving the free slider to 5 has not reached the
    // curve that the first pair drives.
    EXPECT_EQ(valueOf("mseg2_grid_x"), 3.0f);
}
} // namespace
