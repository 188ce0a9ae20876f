#include "editor/GuidedTour.h"

#include "editor/PluginEditor.h"
#include "engine/PluginProcessor.h"
#include "toolkit/ColorThemeManager.h"
#include "toolkit/ConfigFileManager.h"
#include "toolkit/ScreenshotFile.h"
#include "toolkit/ShownEditor.h"
#include <BinaryData.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>
#include <string>

namespace kvn::test::tour
{
// A real processor's editor shown on the desktop as a host shows it, opened on a settings file
// that says whether the tour has been taken: the settings are read from that file, as at a first
// opening. Holds the display while it lives.
class TourWindow
{
public:
    TourWindow(int zoom, bool tourTaken)
    {
        quietX11Errors();
        auto& settings = QuorvaneConfigFileManager::getInstance();
        settings.loadFromFile();
        settings.gui_size = zoom;
        settings.tour_taken = tourTaken;
        settings.saveDataToFile();
        open();
    }

    ~TourWindow() { close(); }

    // A new window of a new processor, with the settings read again from the file.
    void open()
    {
        QuorvaneConfigFileManager::getInstance().loadFromFile();
        processor = std::make_unique<QuorvaneAudioProcessor>();
        editor.reset(dynamic_cast<QuorvaneEditor*>(processor->createEditorIfNeeded()));
        editor->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
        editor->setVisible(true);
        editor->toFront(true);
        pumpUntil([this] { return editor->isShowing() && editor->getPeer() != nullptr; }, 2000);
        bringToFront(*editor, [] { return juce::Process::isForegroundProcess(); });
    }

    void close()
    {
        if (editor != nullptr)
            processor->editorBeingDeleted(editor.get());
        editor.reset();
        processor.reset();
    }

    GuidedTour& tour() { return editor->guidedTour; }

    juce::Point<int> centreOf(juce::Component& c) const
    {
        return editor->getLocalPoint(&c, c.getLocalBounds().getCentre());
    }

    void clickOn(juce::Component& c) { click(*editor, centreOf(c)); }

    juce::MemoryBlock settingsBytes() const
    {
        juce::MemoryBlock bytes;
        QuorvaneConfigFileManager::getSettingsFile().loadFileAsData(bytes);
        return bytes;
    }

    bool enabled() const { return processor->apvts.getRawParameterValue("enabled")->load() > 0.5f; }

    const DisplayLock display;
    TemporaryHome home;
    std::unique_ptr<QuorvaneAudioProcessor> processor;
    std::unique_ptr<QuorvaneEditor> editor;
};

juce::Image slide(int index)
{
    const auto name = "slide" + std::to_string(index + 1) + "_png";
    int size = 0;
    const char* data = BinaryData::getNamedResource(name.c_str(), size);
    return juce::ImageCache::getFromMemory(data, size);
}

// Which slide shows and which buttons with it.
void expectSlide(GuidedTour& tour, int index)
{
    const bool last = index == 5;
    EXPECT_EQ(tour.slideIndex, index);
    EXPECT_TRUE(tour.slideImage == slide(index)) << "the picture of slide " << index + 1;
    EXPECT_EQ(tour.nextButton.isVisible(), !last) << "slide " << index + 1;
    EXPECT_EQ(tour.skipButton.isVisible(), !last) << "slide " << index + 1;
    EXPECT_EQ(tour.finishButton.isVisible(), last) << "slide " << index + 1;
}

} // namespace kvn::test::tour

namespace
{
using namespace kvn;
using namespace kvn::test;
using namespace kvn::test::tour;

TEST(GuidedTour, FirstOpeningCoversTheWindowAndSwallowsClicksOutsideItsButtons)
{
    TourWindow window(8, false);
    auto& tour = window.tour();
    ASSERT_TRUE(tour.isShowing());
    EXPECT_EQ(tour.getBounds(), window.editor->getLocalBounds());
    expectSlide(tour, 0);

    // Everywhere but its buttons the tour itself takes the mouse, above every section.
    auto& power = window.editor->globalComponent.powerButton;
    const juce::Point<int> points[] = { window.centreOf(power), { 5, 5 },     { 600, 40 },  { 300, 200 },
                                        { 700, 500 },            { 1100, 700 }, { 1150, 766 } };
    for (const auto p : points)
        EXPECT_EQ(window.editor->getComponentAt(p), &tour) << p.toString();

    // A click on the power switch beneath it does nothing, and the tour stays as it was.
    ASSERT_TRUE(window.enabled());
    for (const auto p : points)
        click(*window.editor, p);
    pump(50);
    EXPECT_TRUE(window.enabled());
    expectSlide(tour, 0);
    EXPECT_TRUE(tour.isVisible());

    // Once the tour is gone, the same click reaches the switch: the spot was live all along.
    window.clickOn(tour.skipButton);
    click(*window.editor, window.centreOf(power));
    pump(50);
    EXPECT_FALSE(window.enabled());
}

TEST(GuidedTour, NextFiveTimesReachesTheLastSlideWhereOnlyFinishShows)
{
    TourWindow window(8, false);
    auto& tour = window.tour();
    for (int index = 1; index <= 5; ++index)
    {
        window.clickOn(tour.nextButton);
        expectSlide(tour, index);
        EXPECT_TRUE(tour.isVisible());
    }

    // NEXT is hidden on the last slide: a click where it was lands on FINISH or on the picture.
    const auto where = window.centreOf(tour.nextButton);
    EXPECT_NE(window.editor->getComponentAt(where), &tour.nextButton);
    EXPECT_FALSE(QuorvaneConfigFileManager::getInstance().tour_taken);
}

TEST(GuidedTour, SkipOnSlideThreeStoresTheFlagAndTheNextWindowShowsNoTour)
{
    TourWindow window(8, false);
    auto& tour = window.tour();
    window.clickOn(tour.nextButton);
    window.clickOn(tour.nextButton);
    expectSlide(tour, 2);

    window.clickOn(tour.skipButton);
    EXPECT_FALSE(tour.isVisible());
    // Back on the first slide, for a later "Show Tutorial".
    expectSlide(tour, 0);
    const auto stored = juce::parseXML(QuorvaneConfigFileManager::getSettingsFile());
    ASSERT_NE(stored, nullptr);
    ASSERT_NE(stored->getChildByName("tour_taken"), nullptr);
    EXPECT_EQ(stored->getChildByName("tour_taken")->getStringAttribute("data"), "1");

    // The next window reads the flag from the file and opens without the tour.
    window.close();
    window.open();
    EXPECT_TRUE(QuorvaneConfigFileManager::getInstance().tour_taken);
    EXPECT_FALSE(window.tour().isVisible());
    EXPECT_NE(window.editor->getComponentAt(window.centreOf(window.editor->globalComponent.powerButton)),
              &window.tour());
}

TEST(GuidedTour, ShownAgainFromTheMenuItStartsAtSlideOneAndFinishingWritesNothing)
{
    TourWindow window(8, true);
    auto& tour = window.tour();
    EXPECT_FALSE(tour.isVisible());
    const auto before = window.settingsBytes();
    const auto modified = QuorvaneConfigFileManager::getSettingsFile().getLastModificationTime();

    // Shown over whatever came forward meanwhile (here the save dialog's curtain).
    window.editor->dimCurtain.setVisible(true);
    window.editor->dimCurtain.toFront(false);
    tour.restartTour();
    EXPECT_TRUE(tour.isShowing());
    EXPECT_EQ(window.editor->getComponentAt(juce::Point<int>(576, 400)), &tour);
    expectSlide(tour, 0);
    window.clickOn(tour.nextButton);
    window.clickOn(tour.nextButton);

    // Shown again midway, it starts over.
    tour.restartTour();
    expectSlide(tour, 0);
    for (int i = 0; i < 5; ++i)
        window.clickOn(tour.nextButton);
    expectSlide(tour, 5);

    window.clickOn(tour.finishButton);
    EXPECT_FALSE(tour.isVisible());
    expectSlide(tour, 0);
    EXPECT_EQ(window.settingsBytes(), before);
    EXPECT_EQ(QuorvaneConfigFileManager::getSettingsFile().getLastModificationTime(), modified);
    EXPECT_TRUE(QuorvaneConfigFileManager::getInstance().tour_taken);
}

TEST(GuidedTour, ButtonsLieOnTheTopBarStripAndTheSlideFillsTheWindowAtEveryZoom)
{
    TourWindow window(8, false);
    auto& tour = window.tour();
    const struct
    {
        int zoom;
        juce::Rectangle<int> skip, next, finish;
    } cases[] = {
        { 4, { 54, 7, 117, 22 }, { 470, 7, 52, 22 }, { 402, 7, 120, 22 } },
        { 6, { 81, 10, 175, 34 }, { 704, 10, 79, 34 }, { 601, 10, 182, 34 } },
        { 8, { 108, 14, 234, 44 }, { 939, 14, 105, 44 }, { 802, 14, 242, 44 } },
        { 10, { 135, 18, 292, 54 }, { 1174, 18, 131, 54 }, { 1003, 18, 302, 54 } },
        { 12, { 162, 21, 351, 66 }, { 1409, 21, 157, 66 }, { 1204, 21, 362, 66 } },
    };

    for (const auto& c : cases)
    {
        // As the main menu's zoom command resizes the window.
        window.editor->guiSize = c.zoom;
        window.editor->setSize(144 * c.zoom, 96 * c.zoom);

        EXPECT_EQ(tour.skipButton.getBounds(), c.skip) << "zoom " << c.zoom;
        EXPECT_EQ(tour.nextButton.getBounds(), c.next) << "zoom " << c.zoom;
        tour.finishButton.setVisible(true);
        EXPECT_EQ(tour.finishButton.getBounds(), c.finish) << "zoom " << c.zoom;
        tour.finishButton.setVisible(false);

        // Every pixel of the window shows the slide, scaled to it (the buttons draw bare text).
        const int w = 144 * c.zoom, h = 96 * c.zoom;
        ASSERT_EQ(tour.getBounds(), juce::Rectangle<int>(0, 0, w, h));
        const auto drawn = tour.createComponentSnapshot(tour.getLocalBounds(), true, 1.0f);
        const auto expected = slide(0).rescaled(w, h, juce::Graphics::highResamplingQuality);
        long difference = 0, compared = 0;
        int uncovered = 0;
        for (int y = 0; y < h; y += 3)
            for (int x = 0; x < w; x += 3)
            {
                const auto a = drawn.getPixelAt(x, y), b = expected.getPixelAt(x, y);
                uncovered += a.getAlpha() != 255 ? 1 : 0;
                if (c.skip.contains(x, y) || c.next.contains(x, y))
                    continue;
                difference += std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen())
                            + std::abs(a.getBlue() - b.getBlue());
                compared += 3;
            }
        EXPECT_EQ(uncovered, 0) << "zoom " << c.zoom;
        EXPECT_LT(static_cast<double>(difference) / static_cast<double>(compared), 3.0) << "zoom " << c.zoom;
        // To the last pixel: the scale in single precision may stop a hair short of the far
        // edges, which then blend by a step or two.
        for (const auto corner : { juce::Point<int>(0, 0), { w - 1, 0 }, { 0, h - 1 }, { w - 1, h - 1 } })
            EXPECT_GE(drawn.getPixelAt(corner.x, corner.y).getAlpha(), 0xFA) << "zoom " << c.zoom;
    }
}

TEST(GuidedTour, ScreenshotOfTheFirstSlideAtZoomEight)
{
    TourWindow window(8, false);
    const auto textColour = ColorThemeManager::getColor("Knobs", "Mod Indicator");
    const auto showsText = [&](const juce::Image& shot, juce::Rectangle<int> area) {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = shot.getPixelAt(x, y);
                if (std::abs(p.getRed() - textColour.getRed()) < 12 && std::abs(p.getGreen() - textColour.getGreen()) < 12
                    && std::abs(p.getBlue() - textColour.getBlue()) < 12)
                    return true;
            }
        return false;
    };

    // What the screen shows once the window has rendered: the slide under the two buttons,
    // each in its text colour.
    juce::Image shot;
    const bool shown = pumpUntil(
        [&] {
            shot = captureScreenArea(window.editor->getScreenBounds());
            return shot.isValid() && showsText(shot, window.tour().nextButton.getBounds())
                && showsText(shot, window.tour().skipButton.getBounds());
        },
        8000);
    ASSERT_TRUE(shot.isValid());
    EXPECT_EQ(shot.getWidth(), 1152);
    EXPECT_TRUE(shown) << "no button text on the screen after 8 s";
    // Away from the buttons the screen is the slide itself.
    const auto expected = slide(0).rescaled(1152, 768, juce::Graphics::highResamplingQuality);
    for (const auto p : { juce::Point<int>(20, 300), { 576, 600 }, { 1100, 740 } })
    {
        const auto a = shot.getPixelAt(p.x, p.y), b = expected.getPixelAt(p.x, p.y);
        EXPECT_LT(std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen())
                      + std::abs(a.getBlue() - b.getBlue()),
                  24)
            << p.toString();
    }

    EXPECT_TRUE(screenshots::saveScreenshot(shot, "tour_slide1_zoom8.png"));
}
} // namespace
