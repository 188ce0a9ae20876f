/*
 * Drives two dropdown controls, a left/right stepper and a theme-coloured box, on a shown editor
 * window at zoom 12. Tests build a box and select an item silently; those that need input place it
 * on the editor and send clicks or hovers through the window. Selection changes and popup lists
 * arrive through the message loop, so a test first checks the state right after the click and then
 * pumps until the result shows. The remaining tests compare menu item sizes with JUCE's plain ones
 * and read pixels from snapshots. The editor, its zoom and the settings object outlive a single
 * test, so tests have to leave them at the values the others count on.
 */
#include "toolkit/ColorThemeDropDown.h"
#include "toolkit/ColorThemeManager.h"
#include "toolkit/LeftRightDropdown.h"
#include "toolkit/MenuFeels.h"
#include "toolkit/ShownEditor.h"
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace kvn;
using namespace kvn::test;

namespace
{
class DropdownTest : public ZoomTwelveWindowTest
{
protected:
    void TearDown() override
    {
        // An open list is a window of its own, so it is dismissed and given up to a second to
        // vanish before the base fixture cleans up; otherwise the next test could find the old
        // list and take it for its own.
        juce::PopupMenu::dismissAllActiveMenus();
        pumpUntil([] { return findMenuWindow() == nullptr; }, 1000);
        ZoomTwelveWindowTest::TearDown();
    }

    // A box of 100 x 20 pixels on the window, above every section.
    template <typename Box>
    static void place(Box& box)
    {
        editor().addAndMakeVisible(box);
        box.setBounds(400, 120, 100, 20);
    }

    // x counts from the box's left edge, and y = 10 is half of its 20 pixel height. The box must
    // be a direct child of the editor, because its bounds are used as editor coordinates.
    static void clickBox(juce::Component& box, int x)
    {
        click(editor(), box.getBounds().getTopLeft() + juce::Point<int>(x, 10));
    }
};

struct StepCase
{
    int wrapAround;
    std::vector<int> ids;
    // An id from ids, or 0 when nothing is selected.
    int selected;
    int x; // 19: the left chevron, 81: the right one (of 100 x 20)
    int expected;
};

TEST_F(DropdownTest, ChevronsStepAlongTheChainOfItems)
{
    // With ids 1, 2, 3 and 1 selected, the left chevron stays at 1 when wrapAround is 0 and goes
    // to 3 when it is 1. A single item wraps onto itself, which counts as no change.
    const StepCase cases[] = {
        { 0, { 1, 2, 3 }, 1, 19, 1 }, { 0, { 1, 2, 3 }, 1, 81, 2 }, { 0, { 1, 2, 3 }, 2, 19, 1 },
        { 0, { 1, 2, 3 }, 3, 81, 3 }, { 0, { 1, 2, 3 }, 3, 19, 2 }, { 1, { 1, 2, 3 }, 1, 19, 3 },
        { 1, { 1, 2, 3 }, 3, 81, 1 }, { 1, { 1, 2, 3 }, 2, 81, 3 }, { 1, { 7 }, 7, 19, 7 },
        { 1, { 7 }, 7, 81, 7 },       { 0, { 7 }, 7, 19, 7 },       { 0, { 7 }, 7, 81, 7 },
        // Nothing selected, or no items at all: a chevron changes nothing.
        { 0, { 1, 2, 3 }, 0, 81, 0 }, { 1, { 1, 2, 3 }, 0, 19, 0 }, { 1, {}, 0, 19, 0 },
        { 0, {}, 0, 81, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "wrap " << c.wrapAround << ", " << c.ids.size() << " items, from "
                                        << c.selected << " at x " << c.x);
        // Each case gets a new box, so no items, selection or callback carry over from the one
        // before.
        LeftRightDropdown box(editor(), apvts(), "");
        box.wrapAround = c.wrapAround;
        for (const int id : c.ids)
            box.addItemAndMapIt("item " + juce::String(id), id, true);
        box.finishAddingItems();
        box.setSelectedId(c.selected, juce::dontSendNotification);
        int changes = 0;
        box.onChange = [&changes] { ++changes; };
        place(box);

        clickBox(box, c.x);
        EXPECT_EQ(box.getSelectedId(), c.expected);
        EXPECT_EQ(changes, 0) << "the change is announced asynchronously";
        EXPECT_FALSE(box.isPopupActive()) << "a chevron does not open the list";
        // An expected change ends the wait as soon as it is announced. Where none is expected
        // there is nothing to wait for, so the loop just runs briefly to let a wrong announcement
        // show up.
        if (c.expected != c.selected)
            pumpUntil([&changes] { return changes > 0; }, 1000);
        else
            pump(5);
        EXPECT_EQ(changes, c.expected != c.selected ? 1 : 0);
    }
}

// The list of a box, opened by a click at x, must come without a modal loop: the click returns
// at once and the list appears when the message loop runs.
template <typename Box>
juce::Component* openListAt(Box& box, int x)
{
    // The click goes to the top-level window with the box's own bounds as offset, so the box must
    // sit directly in that window. The result is null when the list came too early or did not
    // appear within the two seconds.
    click(*box.getTopLevelComponent(), box.getBounds().getTopLeft() + juce::Point<int>(x, 10));
    if (findMenuWindow() != nullptr)
    {
        ADD_FAILURE() << "the list opened before the click returned";
        return nullptr;
    }
    pumpUntil([] { return findMenuWindow() != nullptr; }, 2000);
    return findMenuWindow();
}

// Every item of an open list is 32 pixels high: JUCE's plain item is 22, and the window is at
// zoom 12 (x 1.47) while the settings say 8.
void expectItemsAtTheWindowsZoom(juce::Component& menu, int items)
{
    // 22 x 1.47 is 32.34, cut to 32; at the settings' zoom of 8 the factor 0.98 would give 21, so
    // the height tells which zoom was used.
    EXPECT_EQ(menu.getNumChildComponents(), items);
    for (auto* item : menu.getChildren())
        EXPECT_EQ(item->getHeight(), 32);
}

TEST_F(DropdownTest, MiddleOfTheStepperOpensTheListAsynchronouslyAtTheWindowsZoom)
{
    LeftRightDropdown box(editor(), apvts(), "Mode: ");
    box.wrapAround = 1;
    for (const int id : { 1, 2, 3 })
        box.addItemAndMapIt("item " + juce::String(id), id, true);
    box.finishAddingItems();
    box.setSelectedId(1, juce::dontSendNotification);
    place(box);

    // x = 80 is still the middle of a 100 x 20 box (the right chevron starts after 80).
    const bool picked = pickMenuRow(
        [&]() -> juce::Component* {
            shown->focus();
            auto* menu = openListAt(box, 80);
            if (menu != nullptr)
            {
                // Opening the list must not step the selection, as a click on a chevron would.
                EXPECT_EQ(box.getSelectedId(), 1);
                expectItemsAtTheWindowsZoom(*menu, 3);
            }
            return menu;
        },
        2);
    ASSERT_TRUE(picked) << "the list opens after the click returned";
    // Rows count from zero, so picking row 2 selects the third item, id 3.
    EXPECT_TRUE(pumpUntil([&box] { return box.getSelectedId() == 3; }, 2000));
    EXPECT_TRUE(pumpUntil([] { return findMenuWindow() == nullptr; }, 2000));
}

TEST_F(DropdownTest, FilterTypeBoxOpensItsListAsynchronouslyAtTheWindowsZoom)
{
    ColorThemeDropDown box(editor(), apvts());
    // Ids 10 and 200 are far from the row numbers 0 and 1, so a row mistaken for an id would fail
    // the check below.
    box.addItemAndMapIt("Ladder", 10);
    box.addItemAndMapIt("Formant", 200);
    box.setSelectedId(10, juce::dontSendNotification);
    place(box);

    const bool picked = pickMenuRow(
        [&]() -> juce::Component* {
            shown->focus();
            auto* menu = openListAt(box, 50);
            if (menu != nullptr)
                expectItemsAtTheWindowsZoom(*menu, 2);
            return menu;
        },
        1);
    ASSERT_TRUE(picked) << "the list opens after the click returned";
    EXPECT_TRUE(pumpUntil([&box] { return box.getSelectedId() == 200; }, 2000));
}

TEST_F(DropdownTest, MenuItemSizesFollowTheZoomSource)
{
    // The window's main menu follows the window (zoom 12), not the settings (8).
    EXPECT_EQ(editor().menuFeels.getZoom(), 12);

    juce::LookAndFeel_V4 plain;
    MenuFeels feels;
    int zoom = 8;
    // The source is held by address: the loop below only writes to zoom, and the next size query
    // must see the new value.
    feels.setZoomSource(&zoom);

    for (const bool separator : { false, true })
    {
        int plainWidth = 0, plainHeight = 0;
        plain.getIdealPopupMenuItemSize("Clear all modulations", separator, 0, plainWidth, plainHeight);

        // 0.1225 per pixel of zoom, truncated: 0.49 at 4, 0.98 at 8, 1.47 at 12.
        for (const auto& [z, hundredths] : { std::pair { 4, 49.0 }, std::pair { 6, 73.5 }, std::pair { 8, 98.0 },
                                             std::pair { 10, 122.5 }, std::pair { 12, 147.0 } })
        {
            zoom = z;
            int width = 0, height = 0;
            feels.getIdealPopupMenuItemSize("Clear all modulations", separator, 0, width, height);
            // Width and height are scaled separately and truncated, not rounded: a plain height of
            // 22 at zoom 6 gives 22 x 0.735 = 16.17, so 16.
            EXPECT_EQ(width, static_cast<int>(plainWidth * hundredths / 100)) << "zoom " << z;
            EXPECT_EQ(height, static_cast<int>(plainHeight * hundredths / 100)) << "zoom " << z;
        }
    }

    // Without a source the settings decide (what a new window opens with).
    feels.setZoomSource(nullptr);
    auto& settings = QuorvaneConfigFileManager::getInstance();
    settings.gui_size = 4;
    EXPECT_EQ(feels.getZoom(), 4);
    // The settings object is shared by the whole process, so this also puts back the 8 that other
    // tests rely on.
    settings.gui_size = 8;
    EXPECT_EQ(feels.getZoom(), 8);
}

// The sum of alpha over a snapshot: how much the box paints.
juce::int64 paintedAlpha(juce::Component& c)
{
    const auto image = c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f);
    juce::int64 sum = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            sum += image.getPixelAt(x, y).getAlpha();
    return sum;
}

TEST_F(DropdownTest, StepperGlowsAtEveryZoom)
{
    for (const int zoom : { 4, 6, 8, 10, 12 })
    {
        editor().guiSize = zoom;
        LeftRightDropdown glowing(editor(), apvts(), "");
        LeftRightDropdown bare(editor(), apvts(), "");
        // Without its effect this box draws the same content minus the glow, so any extra alpha in
        // the other one comes from the glow.
        bare.setComponentEffect(nullptr);
        for (auto* box : { &glowing, &bare })
        {
            box->addItemAndMapIt("SERIAL", 1, true);
            box->finishAddingItems();
            box->setSelectedId(1, juce::dontSendNotification);
            box->setBounds(0, 0, 35 * zoom, 4 * zoom);
        }
        EXPECT_GT(paintedAlpha(glowing), paintedAlpha(bare)) << "zoom " << zoom;
    }
}

TEST_F(DropdownTest, InactiveStepperHoveredInTheMiddleDrawsItsTextInTheHighlightAtAlpha66)
{
    LeftRightDropdown box(editor(), apvts(), "");
    box.addItemAndMapIt("BIPOLAR", 1, true);
    box.finishAddingItems();
    box.setSelectedId(1, juce::dontSendNotification);
    box.inactive = true;
    box.setComponentEffect(nullptr); // the glow would blend into the text's pixels
    box.setBounds(0, 0, 200, 40);
    editor().addAndMakeVisible(box);
    box.setTopLeftPosition(400, 120);
    moveMouse(editor(), box.getBounds().getCentre());

    const auto image = box.createComponentSnapshot(box.getLocalBounds(), true, 1.0f);
    const auto highlight = ColorThemeManager::getColor("Main", "Highlight");
    // Starts fully transparent, so the first drawn pixel replaces it. The scan covers x 40 to 159,
    // well inside the text area of 24 to 176 in a 200 pixel wide box, which keeps chevron pixels
    // out.
    juce::Colour strongest;
    // The text lies between the chevrons: from 12 % to 88 % of the width.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 40; x < 160; ++x)
            if (image.getPixelAt(x, y).getAlpha() > strongest.getAlpha())
                strongest = image.getPixelAt(x, y);

    EXPECT_NEAR(strongest.getAlpha(), 0x66, 2);
    // The colour channels get a wider tolerance than alpha: stored premultiplied at alpha 102 of
    // 255, one step of a channel becomes about 2.5 when read back.
    EXPECT_NEAR(strongest.getRed(), highlight.getRed(), 6);
    EXPECT_NEAR(strongest.getGreen(), highlight.getGreen(), 6);
    EXPECT_NEAR(strongest.getBlue(), highlight.getBlue(), 6);
}
} // namespace
