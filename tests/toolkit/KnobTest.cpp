/*
 * Checks what a knob paints: the filmstrip frame for its value, the ring of guide ticks, the
 * dimmed inactive look and the value bubble. Most tests build a knob on the fixture's editor, set
 * the editor's guiSize, give the knob bounds, call getImages() and compare a snapshot with the
 * strip pixel by pixel. That order matters, since the strip is picked by the zoom in force when it
 * is loaded. Tick tests sample single points computed from the ring's geometry. The last test
 * reads the real screen instead of a snapshot, and so allows for small colour differences and for
 * a delay.
 */
#include "toolkit/ColorThemeManager.h"
#include "toolkit/Knob.h"
#include "toolkit/ShownEditor.h"
#include "toolkit/XScreen.h"
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <set>
#include <vector>

using namespace kvn;
using namespace kvn::test;

namespace
{
// Frames are stacked vertically, so a frame's height is the strip's height divided by this, and
// frame n starts at row n times that height.
constexpr int framesPerStrip = 240;

juce::Image snapshot(juce::Component& c)
{
    // A scale of 1 keeps one image pixel per component pixel, which the exact comparisons rely on.
    return c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f);
}

juce::Image stripFor(QuorvaneEditor& editor, bool big)
{
    // Returns the strip for the editor's zoom at the time of the call; after a change of guiSize
    // it has to be fetched again.
    return editor.guiProvider.getImage(big ? "knob_stripe_big" : "knob_stripe_small");
}

// Of the opaque pixels of one frame of strip (those consider() accepts), how many the picture
// shows where the frame is drawn at (margin, margin), each channel within tolerance (room for a
// GL compositor's rounding).
struct FrameMatch
{
    // Counts instead of a yes or no, so that callers can demand a full match or a share of it.
    // They should also check opaque, because zero of zero would pass as a full match.
    int opaque = 0, matching = 0;
};

FrameMatch compareFrame(const juce::Image& picture, const juce::Image& strip, int frame, int margin, int tolerance,
                        const std::function<bool(int x, int y)>& consider = nullptr)
{
    const int width = strip.getWidth();
    const int height = strip.getHeight() / framesPerStrip;
    FrameMatch match;

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto expected = strip.getPixelAt(x, frame * height + y);
            // Translucent pixels are skipped because what is behind the knob shows through them.
            // consider() gets coordinates within the frame, not within the strip.
            if (expected.getAlpha() != 255 || (consider && !consider(x, y)))
                continue;
            const auto shown = picture.getPixelAt(margin + x, margin + y);
            ++match.opaque;
            // The channels are 8-bit values promoted to int before the subtraction, so a negative
            // difference does not wrap around.
            if (std::abs(shown.getRed() - expected.getRed()) <= tolerance
                && std::abs(shown.getGreen() - expected.getGreen()) <= tolerance
                && std::abs(shown.getBlue() - expected.getBlue()) <= tolerance)
                ++match.matching;
        }
    return match;
}

// The frames of strip whose every opaque pixel the picture shows exactly at (margin, margin).
std::vector<int> framesShown(const juce::Image& picture, const juce::Image& strip, int margin)
{
    // Both images are opened once for the whole search, as getPixelAt() would open them anew for
    // each pixel of 240 frames. The picture must cover the margin plus one frame.
    const juce::Image::BitmapData shown(picture, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData frames(strip, juce::Image::BitmapData::readOnly);
    const int width = strip.getWidth();
    const int height = strip.getHeight() / framesPerStrip;
    std::vector<int> matching;

    const auto showsFrame = [&](int frame) {
        int opaque = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto expected = frames.getPixelColour(x, frame * height + y);
                if (expected.getAlpha() != 255)
                    continue;
                // The first differing pixel rules the frame out, which keeps the search through
                // the whole strip short.
                if (shown.getPixelColour(margin + x, margin + y) != expected)
                    return false;
                ++opaque;
            }
        // A frame without opaque pixels would otherwise count as shown in any picture.
        return opaque > 0;
    };

    // The search goes on after a match, so a test expecting one frame also fails if a second frame
    // looks identical.
    for (int frame = 0; frame < framesPerStrip; ++frame)
        if (showsFrame(frame))
            matching.push_back(frame);
    return matching;
}

// Knob bounds of a layout rectangle grown by one unit on every side, as the sections place them.
juce::Rectangle<int> knobBounds(bool big, int zoom)
{
    // A big picture is 11 x 12 units and a small one 8 x 9; one unit on both sides makes 13 x 14
    // and 10 x 11. At zoom 8 a big knob is therefore 104 x 112 pixels.
    return big ? juce::Rectangle<int>(13 * zoom, 14 * zoom) : juce::Rectangle<int>(10 * zoom, 11 * zoom);
}

using KnobTest = ZoomTwelveWindowTest;

struct FrameCase
{
    bool big;
    double proportion;
    int frame;
};

// Maps a value to a frame by truncating proportion x 240: 0.0042 gives 1.008 and so frame 1,
// 0.9999 gives 239.976 and so 239. A proportion of 1 gives 240, one past the strip, and has to be
// held at 239.
TEST_F(KnobTest, ShowsTheFrameOfItsValueUnscaledOneUnitInside)
{
    // Truncation, not rounding: 0.004 x 240 = 0.96 is still frame 0; 0.9999 and 1 both the last.
    const FrameCase cases[] = {
        { true, 0.0, 0 },        { true, 0.004, 0 },   { true, 0.0042, 1 },   { true, 0.5, 120 },
        { true, 0.9999, 239 },   { true, 1.0, 239 },   { false, 0.0, 0 },     { false, 0.9999, 239 },
        { false, 1.0, 239 },
    };
    editor().guiSize = 8;

    for (const auto& c : cases)
    {
        Knob knob(editor(), c.big);
        knob.setBounds(knobBounds(c.big, 8));
        // Called after guiSize is set, so that the knob loads the same zoom 8 strip that the
        // comparison uses.
        knob.getImages();
        knob.setRange(0.0, 1.0);
        knob.setValue(c.proportion, juce::dontSendNotification);

        // The margin of 8 pixels is one unit at this zoom. A picture that was scaled or shifted
        // would match no frame and give an empty list.
        EXPECT_EQ(framesShown(snapshot(knob), stripFor(editor(), c.big), 8), std::vector<int> { c.frame })
            << (c.big ? "big" : "small") << " knob at proportion " << c.proportion;
    }
}

TEST_F(KnobTest, SkewedParameterRangeReachesBothEndFrames)
{
    auto* frequency = apvts().getParameter("fil1_freq");
    editor().guiSize = 8;
    Knob knob(editor(), true);
    knob.setBounds(knobBounds(true, 8));
    knob.getImages();
    // The attachment gives the knob the parameter's own range. Declared after the knob, it is
    // destroyed first, while the slider it refers to still exists.
    juce::AudioProcessorValueTreeState::SliderAttachment attachment(apvts(), "fil1_freq", knob);

    for (const auto& [normalised, frame] : { std::pair { 0.0f, 0 }, std::pair { 1.0f, 239 } })
    {
        // Nothing is pumped between this and the snapshot, so the change must reach the knob at
        // once on this thread.
        frequency->setValueNotifyingHost(normalised);
        EXPECT_EQ(framesShown(snapshot(knob), stripFor(editor(), true), 8), std::vector<int> { frame })
            << "normalised " << normalised;
    }
}

TEST_F(KnobTest, ZoomChangeSwapsTheFilmstripAndTheMargin)
{
    for (const bool big : { true, false })
    {
        Knob knob(editor(), big);
        knob.setRange(0.0, 1.0);
        // Set once, before the zoom loop: half of 240 is frame 120, and the value must survive the
        // changes of strip.
        knob.setValue(0.5, juce::dontSendNotification);

        for (const int zoom : { 4, 6, 8, 10, 12 })
        {
            // What the owner's resized() does after a zoom change.
            editor().guiSize = zoom;
            knob.setBounds(knobBounds(big, zoom));
            knob.getImages();

            const auto strip = stripFor(editor(), big);
            ASSERT_TRUE(strip.isValid());
            // A frame is 12 units high on a big knob and 9 on a small one; at zoom 12 the big
            // strip is 240 x 144 = 34560 pixels high.
            EXPECT_EQ(strip.getHeight(), framesPerStrip * (big ? 12 : 9) * zoom);
            EXPECT_EQ(framesShown(snapshot(knob), strip, zoom), std::vector<int> { 120 })
                << (big ? "big" : "small") << " knob at zoom " << zoom;
        }
    }
}

// Geometry of the tick ring on a big 400 x 400 knob: centre (200, 190), ticks from radius 138
// to 168 (minor ones to 156), 6 pixels thick; angles clockwise from twelve o'clock.
struct TickRing
{
    static constexpr float pi = juce::MathConstants<float>::pi;
    // The ring runs 270 degrees clockwise from lower left to lower right; proportion 0.5 falls on
    // 2 pi, which is twelve o'clock.
    static constexpr float start = 1.25f * pi, end = 2.75f * pi;
    // Lies between 138 and 156, where both kinds of tick have ink; the outer radius lies beyond
    // 156 and short of 168, where minor ticks have ended.
    static constexpr float inner = 147.0f; // reached by major and minor ticks
    static constexpr float outer = 163.5f; // reached by major ticks only

    static juce::Point<int> at(float proportion, float radius)
    {
        // Sine goes with x and minus cosine with y because the angle starts at twelve o'clock and
        // y grows downwards: at(0.5, 147) is the point (200, 43).
        const float a = start + proportion * (end - start);
        return { juce::roundToInt(200.0f + radius * std::sin(a)), juce::roundToInt(190.0f - radius * std::cos(a)) };
    }
};

// Tick positions are proportions of the range, from 0 at the start of the ring to 1 at its end.
struct GuideCase
{
    int guides;
    std::vector<double> majors, minors;
};

// Cuts the range into count intervals, which gives count + 1 positions with both ends included,
// and returns those that keep() accepts, in rising order.
std::vector<double> steps(int count, const std::function<bool(int)>& keep)
{
    std::vector<double> positions;
    for (int i = 0; i <= count; ++i)
        if (keep(i))
            positions.push_back(static_cast<double>(i) / count);
    return positions;
}

TEST_F(KnobTest, GuideTicksFallOnTheirPositionsOfTheRange)
{
    const GuideCase cases[] = {
        // Seven mirrored pairs and the middle tick.
        { 15, steps(14, [](int) { return true; }), {} },
        // Eight mirrored pairs, nothing at twelve o'clock.
        { 16, steps(15, [](int) { return true; }), {} },
        // Majors at quarters, minors at the other twelve sixteenths.
        { 5, steps(16, [](int i) { return i % 4 == 0; }), steps(16, [](int i) { return i % 4 != 0; }) },
    };
    const auto guides = ColorThemeManager::getColor("Knobs", "Guides");

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.guides << " guides");
        // Checks the table before the drawing. Up to 8 guides, three minors go between
        // neighbouring majors: 5 guides make 4 x 5 - 3 = 17 ticks, 5 major and 12 minor. Above 8
        // there is one tick per guide.
        ASSERT_EQ(c.majors.size() + c.minors.size(), c.guides <= 8 ? static_cast<size_t>(4 * c.guides - 3)
                                                                   : static_cast<size_t>(c.guides));
        Knob knob(editor(), true);
        knob.numGuides = c.guides;
        knob.setBounds(0, 0, 400, 400);
        const auto image = snapshot(knob);
        // The snapshot is transparent where nothing was painted, so alpha alone tells whether a
        // tick covers a point.
        const auto alphaAt = [&](juce::Point<int> p) { return image.getPixelAt(p.x, p.y).getAlpha(); };

        for (const double u : c.majors)
        {
            const auto p = TickRing::at(static_cast<float>(u), TickRing::outer);
            EXPECT_GT(alphaAt(p), 200) << "major tick at " << u;
            const auto colour = image.getPixelAt(p.x, p.y);
            EXPECT_NEAR(colour.getRed(), guides.getRed(), 2) << "major tick at " << u;
            EXPECT_NEAR(colour.getGreen(), guides.getGreen(), 2) << "major tick at " << u;
            EXPECT_NEAR(colour.getBlue(), guides.getBlue(), 2) << "major tick at " << u;
            EXPECT_GT(alphaAt(TickRing::at(static_cast<float>(u), TickRing::inner)), 200) << "major tick at " << u;
        }
        for (const double u : c.minors)
        {
            EXPECT_GT(alphaAt(TickRing::at(static_cast<float>(u), TickRing::inner)), 200) << "minor tick at " << u;
            // Ink at the inner radius but none at the outer one is what makes a tick minor; a
            // major drawn here by mistake would fail.
            EXPECT_LT(alphaAt(TickRing::at(static_cast<float>(u), TickRing::outer)), 10) << "minor tick at " << u;
        }

        // The set merges majors and minors in rising order, so that the loop can test the gap
        // between true neighbours. With 16 guides one such midpoint is (7/15 + 8/15) / 2 = 0.5,
        // which proves twelve o'clock empty. The loop needs a set that is not empty.
        std::set<double> all(c.majors.begin(), c.majors.end());
        all.insert(c.minors.begin(), c.minors.end());
        for (auto it = all.begin(); std::next(it) != all.end(); ++it)
        {
            const double between = (*it + *std::next(it)) / 2.0;
            EXPECT_LT(alphaAt(TickRing::at(static_cast<float>(between), TickRing::inner)), 10)
                << "no tick at " << between;
        }
    }
}

TEST_F(KnobTest, InactiveKnobDimsItsTicksButNotItsPicture)
{
    editor().guiSize = 8;
    Knob knob(editor(), true);
    knob.setBounds(0, 0, 400, 400);
    knob.getImages();
    knob.setRange(0.0, 1.0);
    knob.setValue(0.3, juce::dontSendNotification);

    const auto active = snapshot(knob);
    // A plain field with no repaint of its own; the next snapshot paints the knob again and so
    // picks it up.
    knob.inactive = true;
    const auto inactive = snapshot(knob);

    const auto tick = TickRing::at(0.0f, TickRing::inner);
    EXPECT_EQ(active.getPixelAt(tick.x, tick.y).getAlpha(), 0xFF);
    // 0x8C is 140 of 255, about 55 percent opacity; the active tick above is fully opaque at the
    // same point.
    EXPECT_NEAR(inactive.getPixelAt(tick.x, tick.y).getAlpha(), 0x8C, 2);

    const auto strip = stripFor(editor(), true);
    const int frame = static_cast<int>(0.3 * framesPerStrip);
    // 0.3 x 240 is frame 72. The picture keeps its zoom 8 size and its margin of 8 pixels although
    // the knob is 400 pixels wide; only the ticks follow the bounds.
    const auto match = compareFrame(inactive, strip, frame, 8, 0);
    EXPECT_GT(match.opaque, 0);
    EXPECT_EQ(match.matching, match.opaque) << "the picture of an inactive knob is drawn at full opacity";
}

struct PopupCase
{
    const char* parameter;
    int decimals;
    const char* suffix;
    double value;
    const char* text;
};

TEST_F(KnobTest, ValueBubbleShowsTheOwnersDecimalsAndSuffixWhileDragging)
{
    const PopupCase cases[] = {
        { "fil1_res", 2, "", 0.5, "0.50" },
        { "fil1_freq", 1, " Hz", 440.0, "440.0 Hz" },
    };

    for (const auto& c : cases)
    {
        Knob knob(editor(), true);
        // The owner attaches the parameter first, then enables the bubble.
        juce::AudioProcessorValueTreeState::SliderAttachment attachment(apvts(), c.parameter, knob);
        // Attaching installs the parameter's own text function on the slider, so enabling the
        // bubble afterwards is what lets these decimals and this suffix win.
        knob.enablePopupDisplay(&editor(), c.decimals, c.suffix);
        EXPECT_EQ(knob.getTextFromValue(c.value), c.text);
    }

    Knob knob(editor(), true);
    knob.setRange(0.0, 1.0);
    knob.enablePopupDisplay(&editor(), 2, "");
    editor().addAndMakeVisible(knob);
    knob.setBounds(knobBounds(true, 12).withPosition(300, 150));
    knob.getImages();
    const auto centre = knob.getBounds().getCentre();

    moveMouse(editor(), centre);
    // Gives the event loop time to act on the hover, so that the missing bubble is not just one
    // that has yet to appear.
    pump(50);
    EXPECT_EQ(knob.getCurrentPopupDisplay(), nullptr) << "no bubble on hover";

    sendMouse(editor(), centre, true);
    auto* bubble = knob.getCurrentPopupDisplay();
    ASSERT_NE(bubble, nullptr) << "a bubble while dragging";
    // The bubble is a child of the component passed to enablePopupDisplay(), so its position can
    // be compared directly with the knob's.
    EXPECT_EQ(bubble->getParentComponent(), &editor());
    EXPECT_GT(bubble->getY(), knob.getY()) << "the bubble sits below the knob";
    sendMouse(editor(), centre, false);

    // Sized by the window's own zoom (12), not by the settings (8).
    EXPECT_FLOAT_EQ(knob.getLookAndFeel().getSliderPopupFont(knob).getHeight(), 12 * 2.8f);
    editor().guiSize = 4;
    // Neither getImages() nor new bounds come in between: the font height is worked out from
    // guiSize on request, 33.6 at zoom 12 and 11.2 at zoom 4.
    EXPECT_FLOAT_EQ(knob.getLookAndFeel().getSliderPopupFont(knob).getHeight(), 4 * 2.8f);
    editor().removeChildComponent(&knob);
}

// Above zoom 8 a whole filmstrip is taller than the largest texture of a software OpenGL
// (16384 pixels): only a frame drawn on its own reaches the screen.
TEST_F(KnobTest, FrameAtZoomTwelveReachesTheScreenThroughTheWindowsOpenGLContext)
{
    shown->focus();
    Knob knob(editor(), true);
    knob.setRange(0.0, 1.0);
    // The last frame is the hardest case: it starts at row 239 x 144 = 34416 of the strip, far
    // beyond the texture limit.
    knob.setValue(1.0, juce::dontSendNotification);
    editor().addAndMakeVisible(knob);
    knob.setBounds(knobBounds(true, 12).withPosition(300, 150));
    knob.getImages();

    const auto strip = stripFor(editor(), true);
    // Guards the premise: with a strip that fits in one texture, the test would pass without
    // proving anything.
    ASSERT_GT(strip.getHeight(), 16384);
    const int frameHeight = strip.getHeight() / framesPerStrip;
    // Pixels where the first and the last frame differ clearly: they tell the frames apart.
    const auto differs = [&](int x, int y) {
        const auto first = strip.getPixelAt(x, y);
        const auto last = strip.getPixelAt(x, (framesPerStrip - 1) * frameHeight + y);
        // Only the first frame's opacity is checked here, because compareFrame() has already
        // skipped pixels that are not opaque in the last frame.
        return first.getAlpha() == 255
            && std::abs(first.getBrightness() - last.getBrightness()) > 0.15f;
    };

    FrameMatch whole, telling;
    // The window may reach the screen some time after the knob is added, so captures are repeated
    // for up to three seconds. The two results keep the last valid capture, which the checks below
    // then judge.
    pumpUntil(
        [&] {
            const auto screen = captureScreenArea(knob.getScreenBounds());
            if (!screen.isValid())
                return false;
            whole = compareFrame(screen, strip, 239, 12, 4);
            telling = compareFrame(screen, strip, 239, 12, 4, differs);
            return whole.opaque > 0 && whole.matching == whole.opaque;
        },
        3000);

    ASSERT_GT(whole.opaque, 1000);
    // Parts that look alike in the first and last frame would match either way, so the telling
    // pixels are counted apart and need enough samples of their own.
    ASSERT_GT(telling.opaque, 20);
    // The loop waits for a perfect match, but 95 percent is accepted once the time is up.
    EXPECT_GE(whole.matching, whole.opaque * 95 / 100);
    EXPECT_GE(telling.matching, telling.opaque * 95 / 100);
    editor().removeChildComponent(&knob);
}
} // namespace
