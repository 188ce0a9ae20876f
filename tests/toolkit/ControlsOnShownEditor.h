#pragma once

#include "toolkit/ColorThemeManager.h"
#include "toolkit/ConfigFileManager.h"
#include "toolkit/ShownEditor.h"
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace kvn::test::controls
{
// The shown editor of a real processor at zoom 8, with the controls under test added on top of
// its sections and reached through the window's peer, so every press and hover goes through
// JUCE's real hit-testing. Events go out a second apart, so none is taken for a double click.
class ControlWindow
{
public:
    ControlWindow() : shown(8), editor(shown.editor.get()) {}

    // Where a point of a child lies in the window.
    juce::Point<float> inWindow(const juce::Component& c, juce::Point<int> local) const
    {
        return editor->getLocalPoint(&c, local).toFloat();
    }

    juce::Point<float> centreOf(const juce::Component& c) const
    {
        return inWindow(c, c.getLocalBounds().getCentre());
    }

    void moveMouse(juce::Point<float> at) { send(at, juce::ModifierKeys()); }
    void pressMouse(juce::Point<float> at) { send(at, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)); }
    void releaseMouse(juce::Point<float> at) { send(at, juce::ModifierKeys()); }

    void click(juce::Point<float> at)
    {
        moveMouse(at);
        pressMouse(at);
        releaseMouse(at);
    }

    // A press at from, dragged to to in a few steps (moves with the button held), and released.
    void drag(juce::Point<float> from, juce::Point<float> to)
    {
        moveMouse(from);
        pressMouse(from);
        for (int step = 1; step <= 4; ++step)
            pressMouse(from + (to - from) * (static_cast<float>(step) / 4.0f));
        releaseMouse(to);
    }

    // The editor's zoom as the main menu's zoom command sets it.
    void setZoom(int zoom)
    {
        editor->guiSize = zoom;
        editor->setSize(144 * zoom, 96 * zoom);
    }

    ShownEditor shown;
    QuorvaneEditor* const editor;

private:
    void send(juce::Point<float> at, juce::ModifierKeys modifiers)
    {
        eventTime += 1000;
        editor->getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, modifiers,
                                            juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation, eventTime);
    }

    juce::int64 eventTime = juce::Time::currentTimeMillis();
};

// One shown editor for a whole suite (opening one takes a good part of a second). Each test
// leaves it at zoom 8 with the mouse released over an empty spot of the face.
class ControlWindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { shown = std::make_unique<ControlWindow>(); }
    static void TearDownTestSuite() { shown.reset(); }

    void TearDown() override
    {
        shown->releaseMouse(restingPoint);
        shown->moveMouse(restingPoint);
        if (shown->editor->guiSize != 8)
            shown->setZoom(8);
    }

    static inline std::unique_ptr<ControlWindow> shown;
    static constexpr juce::Point<float> restingPoint { 700.0f, 700.0f };
};

// Theme colours replaced for the lifetime of the object, so a test can tell the colours a control
// draws with apart; the previous ones are put back afterwards (the theme is process-wide).
class ScopedThemeColours
{
public:
    struct Entry
    {
        std::string group, key;
        juce::Colour colour;
    };

    explicit ScopedThemeColours(std::initializer_list<Entry> entries)
    {
        auto& theme = ColorThemeManager::getInstance();
        for (const auto& e : entries)
        {
            previous.push_back({ e.group, e.key, ColorThemeManager::getColor(e.group, e.key) });
            theme.setColor(e.group, e.key, e.colour, false);
        }
    }

    ~ScopedThemeColours()
    {
        for (const auto& e : previous)
            ColorThemeManager::getInstance().setColor(e.group, e.key, e.colour, false);
    }

private:
    std::vector<Entry> previous;
};

// A snapshot of what a control draws, its component effect included.
inline juce::Image snapshotOf(juce::Component& c)
{
    return c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f);
}

inline bool samePixels(const juce::Image& a, const juce::Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;

    const juce::Image::BitmapData da(a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db(b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto pa = da.getPixelColour(x, y);
            const auto pb = db.getPixelColour(x, y);
            if (pa.getAlpha() != pb.getAlpha()
                || (pa.getAlpha() != 0 && (pa.getRed() != pb.getRed() || pa.getGreen() != pb.getGreen()
                                           || pa.getBlue() != pb.getBlue())))
                return false;
        }
    return true;
}

inline bool isBlank(const juce::Image& image)
{
    const juce::Image::BitmapData d(image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (d.getPixelColour(x, y).getAlpha() != 0)
                return false;
    return true;
}
} // namespace kvn::test::controls

namespace kvn::test::controls
{
// Whether a pixel shows the colour (alpha included) within a few steps per channel.
inline bool near(juce::Colour pixel, juce::Colour expected, int tolerance = 6)
{
    const auto close = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
    return close(pixel.getAlpha(), expected.getAlpha()) && close(pixel.getRed(), expected.getRed())
        && close(pixel.getGreen(), expected.getGreen()) && close(pixel.getBlue(), expected.getBlue());
}

// The smallest rectangle holding every pixel that is more than faintly drawn.
inline juce::Rectangle<int> inkBounds(const juce::Image& image)
{
    juce::RectangleList<int> ink;
    const juce::Image::BitmapData d(image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (d.getPixelColour(x, y).getAlpha() > 0x40)
                ink.addWithoutMerging({ x, y, 1, 1 });
    return ink.getBounds();
}

// The pixel that differs most from the background: inside a glyph stroke, where text covers
// pixels whole, it shows the text's own colour (over the background when translucent).
inline juce::Colour strongestInk(const juce::Image& image, juce::Colour background = juce::Colours::transparentBlack)
{
    const auto premultiplied = [](juce::Colour c) {
        const int a = c.getAlpha();
        return std::array<int, 4> { a, c.getRed() * a / 255, c.getGreen() * a / 255, c.getBlue() * a / 255 };
    };
    const auto base = premultiplied(background);
    juce::Colour strongest = background;
    int largest = -1;

    const juce::Image::BitmapData d(image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto pixel = d.getPixelColour(x, y);
            const auto p = premultiplied(pixel);
            int difference = 0;
            for (size_t i = 0; i < p.size(); ++i)
                difference += std::abs(p[i] - base[i]);
            if (difference > largest)
            {
                largest = difference;
                strongest = pixel;
            }
        }
    return strongest;
}

} // namespace kvn::test::controls
