/*
 * Puts image buttons into a shown editor window, drives them with mouse events and identifies what
 * they draw by comparing snapshots with the editor's own images. A test loads reference pictures
 * under short names, places a button, moves or presses the mouse, and has the snapshot translated
 * back into a short name that the case tables can state. The tests work on the fixture's window
 * through shown, so the mouse helper releases and parks the pointer before it returns. References
 * belong to the zoom at which they were fetched and have to be fetched again after a zoom change.
 */
#include "toolkit/ImgButton.h"

#include "ControlsOnShownEditor.h"
#include <gtest/gtest.h>
#include <map>
#include <string>

using namespace kvn;
using namespace kvn::test::controls;

namespace
{
// Where the pointer is when the snapshot is taken; pressed also means over the button's centre,
// since the pointer moves there before the press.
enum class Mouse
{
    away,
    over,
    pressed
};

// Used for failure messages only, to name the case that broke.
const char* toText(Mouse m)
{
    return m == Mouse::away ? "away" : m == Mouse::over ? "over" : "pressed";
}

class ImgButtonTest : public ControlWindowTest
{
protected:
    // The pictures of a state each, at the editor's zoom, by a short name.
    static std::map<std::string, juce::Image> picturesOf(const std::map<std::string, std::string>& names)
    {
        std::map<std::string, juce::Image> pictures;
        // The images come from the editor's provider at its present zoom, so a map kept across
        // setZoom() would no longer match what a button draws.
        for (const auto& [shortName, imageName] : names)
            pictures[shortName] = shown->editor->guiProvider.getImage(imageName);
        return pictures;
    }

    // Which of the pictures the button shows now: "" when it draws nothing, "?" when it matches
    // none or more than one.
    static std::string shownPicture(ImgButton& button, const std::map<std::string, juce::Image>& pictures)
    {
        const auto snapshot = snapshotOf(button);
        // Blank is tested before the comparison, so that a button drawing nothing is told apart
        // from one drawing a picture that is not in the map.
        if (isBlank(snapshot))
            return "";

        std::string found = "?";
        for (const auto& [name, picture] : pictures)
            if (samePixels(snapshot, picture))
                found = (found == "?") ? name : "?";
        return found;
    }

    // Shows the button in the window with the mouse where the case says, and tells which
    // picture it draws then.
    static std::string pictureUnderMouse(ImgButton& button, juce::Rectangle<int> bounds, Mouse mouse,
                                         const std::map<std::string, juce::Image>& pictures)
    {
        // The button needs its parent and bounds before its centre is asked for, as the mouse
        // position is derived from both.
        shown->editor->addAndMakeVisible(button);
        button.setBounds(bounds);
        const auto centre = shown->centreOf(button);
        shown->moveMouse(mouse == Mouse::away ? restingPoint : centre);
        if (mouse == Mouse::pressed)
            shown->pressMouse(centre);

        // The snapshot has to come before the release below, or a pressed case would show the up
        // picture.
        const auto shownName = shownPicture(button, pictures);
        // Sent for unpressed cases too: the next case builds a new button at the same place and
        // must start with no mouse button held and no hover.
        shown->releaseMouse(restingPoint);
        shown->moveMouse(restingPoint);
        return shownName;
    }

};

// Short names are those the expected columns use; the values are image names for the provider.
const std::map<std::string, std::string> powerPictures {
    { "on_up", "button_power_on_up_1" },     { "on_down", "button_power_on_down_1" },
    { "off_up", "button_power_off_up_1" },   { "off_down", "button_power_off_down_1" },
    { "hover", "button_power_hover_1" },
};

TEST_F(ImgButtonTest, ShowsThePictureOfItsToggleStatePressAndHover)
{
    const auto pictures = picturesOf(powerPictures);
    // The table below can only tell the states apart if their pictures differ.
    for (const auto& [a, pa] : pictures)
        for (const auto& [b, pb] : pictures)
            ASSERT_TRUE(a == b || !samePixels(pa, pb)) << a << " and " << b;

    struct Case
    {
        bool on;
        Mouse mouse;
        bool withHover;
        const char* expected;
    };
    // Hover replaces only the up pictures, and only when the button has one: over with hover gives
    // "hover" whether on or off, while a press still gives the down picture of the toggle state.
    // Without hover, over looks the same as away.
    const Case cases[] = {
        { false, Mouse::away, false, "off_up" },  { false, Mouse::over, false, "off_up" },
        { false, Mouse::pressed, false, "off_down" }, { true, Mouse::away, false, "on_up" },
        { true, Mouse::over, false, "on_up" },    { true, Mouse::pressed, false, "on_down" },
        { false, Mouse::away, true, "off_up" },   { false, Mouse::over, true, "hover" },
        { false, Mouse::pressed, true, "off_down" }, { true, Mouse::away, true, "on_up" },
        { true, Mouse::over, true, "hover" },     { true, Mouse::pressed, true, "on_down" },
    };

    for (const auto& c : cases)
    {
        // The constructor takes the pictures as on up, on down, off up, off down; swapping two
        // names would still compile and show the wrong state.
        ImgButton button(*shown->editor, "button_power_on_up_1", "button_power_on_down_1", "button_power_off_up_1",
                         "button_power_off_down_1");
        // Hover takes two settings, the picture's name and the flag; the cases without hover leave
        // both at their defaults.
        if (c.withHover)
        {
            button.hoverName = "button_power_hover_1";
            button.hasHover = true;
        }
        // Sets the state without notifying listeners, so the case depends on the state alone and
        // not on a click.
        button.setToggleState(c.on, juce::dontSendNotification);
        EXPECT_EQ(pictureUnderMouse(button, { 200, 200, 56, 56 }, c.mouse, pictures), c.expected)
            << (c.on ? "on, " : "off, ") << toText(c.mouse) << (c.withHover ? ", with hover" : "");
    }
}

// A brush button ignores its up pictures. On, it shows on_down wherever the mouse is; off, it
// shows off_down until the mouse is over it and then hover, which a press does not change.
TEST_F(ImgButtonTest, BrushButtonShowsItsOnPictureWhilePressedOrNot)
{
    // Distinct up and down pictures show which of the two the brush button uses.
    const auto pictures = picturesOf({ { "on_up", "button_triangle_wave_on_1" },
                                       { "on_down", "button_free_wave_on_1" },
                                       { "off_up", "button_triangle_wave_off_1" },
                                       { "off_down", "button_free_wave_off_1" },
                                       { "hover", "button_free_wave_hover_1" } });
    const struct
    {
        bool on;
        Mouse mouse;
        const char* expected;
    } cases[] = {
        { true, Mouse::away, "on_down" },   { true, Mouse::over, "on_down" }, { true, Mouse::pressed, "on_down" },
        { false, Mouse::away, "off_down" }, { false, Mouse::over, "hover" },  { false, Mouse::pressed, "hover" },
    };

    for (const auto& c : cases)
    {
        BrushImgButton button(*shown->editor, "button_triangle_wave_on_1", "button_free_wave_on_1",
                              "button_triangle_wave_off_1", "button_free_wave_off_1");
        button.hoverName = "button_free_wave_hover_1";
        button.hasHover = true;
        button.setToggleState(c.on, juce::dontSendNotification);
        // 144 x 56 is the 18 x 7 unit size of a wave button in the layout at zoom 8.
        EXPECT_EQ(pictureUnderMouse(button, { 300, 200, 144, 56 }, c.mouse, pictures), c.expected)
            << (c.on ? "on, " : "off, ") << toText(c.mouse);
    }
}

TEST_F(ImgButtonTest, FiresAndTogglesOnThePressNotTheRelease)
{
    ImgButton button(*shown->editor, "button_power_on_up_1", "button_power_on_down_1", "button_power_off_up_1",
                     "button_power_off_down_1");
    // Without this a click would leave the toggle state alone, and the checks on getToggleState()
    // below would fail.
    button.setClickingTogglesState(true);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    shown->editor->addAndMakeVisible(button);
    button.setBounds(200, 200, 56, 56);

    const auto centre = shown->centreOf(button);
    shown->moveMouse(centre);
    shown->pressMouse(centre);
    EXPECT_TRUE(button.getToggleState());
    EXPECT_EQ(clicks, 1);
    // The mouse is still held and the press has already toggled the button, so the picture is the
    // down one of the on state, not of the off state.
    EXPECT_EQ(shownPicture(button, picturesOf(powerPictures)), "on_down");

    // Released inside the button, which is where a default juce::Button would fire; an unchanged
    // count and state show that the release adds no second click.
    shown->releaseMouse(centre);
    EXPECT_TRUE(button.getToggleState());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button.getName(), "ImgButton");
}

TEST_F(ImgButtonTest, ReloadsItsPicturesAtTheEditorsZoomOnTheNextLayout)
{
    ImgButton button(*shown->editor, "logo_on", "logo_on", "logo_off", "logo_off");
    shown->editor->addAndMakeVisible(button);
    button.setBounds(shown->editor->guiProvider.getBounds("Logo", false));
    // The logo is 5 units wide, so 40 pixels establish that the window starts at zoom 8.
    ASSERT_EQ(button.getWidth(), 40);
    EXPECT_EQ(shownPicture(button, picturesOf({ { "off", "logo_off" } })), "off");

    // The settings' zoom belongs to whichever window opens next; only the editor's own counts.
    QuorvaneConfigFileManager::getInstance().gui_size = 8;
    // The zooms go down, up and down again and leave out 8, so a button still using its first
    // pictures or the settings' zoom would fail.
    for (int zoom : { 4, 12, 6 })
    {
        // The zoom is set before the bounds, because the new layout is what makes the button fetch
        // its pictures again.
        shown->setZoom(zoom);
        button.setBounds(shown->editor->guiProvider.getBounds("Logo", false));
        const auto picture = shown->editor->guiProvider.getImage("logo_off");
        // Checks the reference itself first: an image left at the old scale would make the
        // comparison below meaningless.
        ASSERT_EQ(picture.getWidth(), 5 * zoom) << zoom;
        EXPECT_TRUE(samePixels(snapshotOf(button), picture)) << "zoom " << zoom;
    }
}

TEST_F(ImgButtonTest, StateWithoutAPictureDrawsNothing)
{
    // "button_stereo_on_1" is a layout entry with no picture of its own.
    ImgButton button(*shown->editor, "button_stereo_on_1", "button_stereo_on_1", "button_stereo_off_1",
                     "button_stereo_off_1");
    shown->editor->addAndMakeVisible(button);
    button.setBounds(200, 200, 56, 56);

    // The off state must draw something first; otherwise the blank result after toggling could
    // come from a button that never draws.
    EXPECT_FALSE(isBlank(snapshotOf(button)));
    button.setToggleState(true, juce::dontSendNotification);
    EXPECT_TRUE(isBlank(snapshotOf(button)));
}
} // namespace
