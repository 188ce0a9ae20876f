#include "toolkit/AboutSection.h"
#include "toolkit/ColorThemeWindow.h"
#include "toolkit/LayoutHelper.h"

#include "toolkit/ColorThemeManager.h"
#include "toolkit/ScreenshotFile.h"
#include "toolkit/ShownEditor.h"
#include "engine/DocumentComparison.h"
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace kvn::test::windows
{
// The windows of a kind that are on the desktop.
template <typename Window>
int windowsOnDesktop()
{
    int count = 0;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        count += dynamic_cast<Window*>(desktop.getComponent(i)) != nullptr ? 1 : 0;
    return count;
}

// A click on a child of a top-level window, delivered through that window's peer.
inline void clickIn(juce::Component& window, juce::Component& child)
{
    click(window, window.getLocalPoint(&child, child.getLocalBounds().getCentre()));
}

// A click on a window's close button. The title bar's buttons work only while their window is
// the active one, which a user's click into it makes it first (the window manager focuses it);
// says whether the window became active so that the click could be made.
inline bool clickCloseButton(juce::DocumentWindow& window)
{
    if (!bringToFront(window, [&] { return window.isActiveWindow() && window.getCloseButton()->isEnabled(); }))
        return false;
    clickIn(window, *window.getCloseButton());
    return true;
}

// One shown editor for the suite at zoom 8; each test leaves it at zoom 8 with no window open.
class OwnWindowsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { shown = std::make_unique<ShownEditor>(8); }
    static void TearDownTestSuite() { shown.reset(); }

    void TearDown() override
    {
        editor().aboutSectionWindow.reset();
        editor().layoutHelperWindow.reset();
        editor().colorThemeWindow.reset();
        setZoom(8);
    }

    static QuorvaneEditor& editor() { return *shown->editor; }

    // The editor's zoom as the main menu's zoom command sets it.
    static void setZoom(int zoom)
    {
        editor().guiSize = zoom;
        editor().setSize(144 * zoom, 96 * zoom);
    }

    // The host state as its document, without the time of writing it carries.
    static nlohmann::json hostState()
    {
        juce::MemoryBlock state;
        shown->processor->getStateInformation(state);
        const auto* bytes = static_cast<const std::uint8_t*>(state.getData());
        return withoutDate(nlohmann::json::from_bson(bytes, bytes + state.getSize()));
    }

    static inline std::unique_ptr<ShownEditor> shown;
};
} // namespace kvn::test::windows

namespace
{
using namespace kvn;
using namespace kvn::test;
using namespace kvn::test::windows;

TEST_F(OwnWindowsTest, AboutOpenedTwiceLeavesOneWindowSizedByItsEditorsZoom)
{
    // The settings say 8 throughout: the box follows the zoom of the window it was opened from.
    const struct
    {
        int zoom, width, height;
    } cases[] = { { 4, 240, 280 }, { 8, 480, 560 }, { 12, 720, 840 } };

    for (const auto& c : cases)
    {
        setZoom(c.zoom);
        editor().openAboutSection();
        editor().openAboutSection();
        pump(20);
        EXPECT_EQ(windowsOnDesktop<AboutSectionWindow>(), 1) << "zoom " << c.zoom;
        auto& window = *editor().aboutSectionWindow;
        EXPECT_TRUE(window.isShowing());
        EXPECT_EQ(window.getName(), "About Quorvane");
        EXPECT_EQ(window.getWidth(), c.width) << "zoom " << c.zoom;
        EXPECT_EQ(window.getHeight(), c.height) << "zoom " << c.zoom;
        EXPECT_EQ(window.getScreenBounds().getCentre().x,
                  window.getParentMonitorArea().getCentre().x) << "centred on the screen";
        EXPECT_NE(dynamic_cast<AboutSection*>(window.getContentComponent()), nullptr);
    }
}

TEST_F(OwnWindowsTest, AboutLineNamesTheFormatTheHostLoadedThePluginIn)
{
    const struct
    {
        juce::AudioProcessor::WrapperType format;
        const char* line;
    } cases[] = {
        { juce::AudioProcessor::wrapperType_VST3, "Version 1.0.2 VST3" },
        { juce::AudioProcessor::wrapperType_AudioUnit, "Version 1.0.2 AU" },
        { juce::AudioProcessor::wrapperType_Standalone, "Version 1.0.2 Standalone" },
        { juce::AudioProcessor::wrapperType_Undefined, "Version 1.0.2" },
        { juce::AudioProcessor::wrapperType_AAX, "Version 1.0.2" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(AboutSection(c.format).getVersionLine(), c.line);

    // A processor made as the VST3 client makes it: its editor's about box says so.
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_VST3);
    QuorvaneAudioProcessor vst3;
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    std::unique_ptr<QuorvaneEditor> vst3Editor(dynamic_cast<QuorvaneEditor*>(vst3.createEditorIfNeeded()));
    vst3Editor->openAboutSection();
    auto* box = dynamic_cast<AboutSection*>(vst3Editor->aboutSectionWindow->getContentComponent());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getVersionLine(), "Version 1.0.2 VST3");

    // Text in its two bands only, on the background inside a border.
    const auto picture = box->createComponentSnapshot(box->getLocalBounds());
    const int h = picture.getHeight(), w = picture.getWidth();
    const auto background = ColorThemeManager::getColor("Main", "Background");
    const auto inkInRows = [&](int top, int bottom) {
        int ink = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 2; x < w - 2; ++x)
                ink += picture.getPixelAt(x, y) != background ? 1 : 0;
        return ink;
    };
    EXPECT_GT(inkInRows(2, static_cast<int>(0.2 * h)), 0) << "the title";
    EXPECT_GT(inkInRows(h - static_cast<int>(0.07 * h) - static_cast<int>(0.1 * h), h - static_cast<int>(0.07 * h)), 0)
        << "the version line";
    EXPECT_EQ(inkInRows(static_cast<int>(0.2 * h), h - static_cast<int>(0.17 * h)), 0) << "between them";
    EXPECT_EQ(picture.getPixelAt(0, h / 2), ColorThemeManager::getColor("Main", "Borders"));
    EXPECT_TRUE(screenshots::saveScreenshot(picture, "about_zoom8.png"));

    vst3.editorBeingDeleted(vst3Editor.get());
}

TEST_F(OwnWindowsTest, EachWindowClosedByItsOwnButtonGoesOnceTheClickIsHandled)
{
    const struct
    {
        const char* name;
        std::function<void()> open;
        std::function<juce::DocumentWindow*()> window;
    } cases[] = {
        { "about", [] { editor().openAboutSection(); }, [] { return editor().aboutSectionWindow.get(); } },
        { "theme editor", [] { editor().openColorThemeManager(); }, [] { return editor().colorThemeWindow.get(); } },
        { "layout helper", [] { editor().openLayoutHelper(); }, [] { return editor().layoutHelperWindow.get(); } },
    };

    for (const auto& c : cases)
    {
        c.open();
        pump(20);
        auto* window = c.window();
        ASSERT_NE(window, nullptr) << c.name;
        ASSERT_NE(window->getCloseButton(), nullptr) << c.name;
        EXPECT_EQ(window->getMinimiseButton(), nullptr) << c.name;
        EXPECT_EQ(window->getMaximiseButton(), nullptr) << c.name;

        // The press and release go to the title bar's own button, through the window's peer.
        ASSERT_TRUE(clickCloseButton(*window)) << c.name << ": never became the active window";
        EXPECT_FALSE(window->isVisible()) << c.name;
        EXPECT_EQ(c.window(), window) << c.name << ": still there while its click runs";
        EXPECT_TRUE(pumpUntil([&] { return c.window() == nullptr; }, 2000)) << c.name;
    }

    // A window replaced before its deferred close runs: the new one stays.
    editor().openAboutSection();
    pump(20);
    ASSERT_TRUE(clickCloseButton(*editor().aboutSectionWindow));
    editor().openAboutSection();
    pump(50);
    ASSERT_NE(editor().aboutSectionWindow, nullptr);
    EXPECT_TRUE(editor().aboutSectionWindow->isShowing());
}

TEST_F(OwnWindowsTest, LayoutHelperApplyChangesNothingThatCanBeSeenOrSaved)
{
    editor().openLayoutHelper();
    pump(20);
    auto& window = *editor().layoutHelperWindow;
    EXPECT_EQ(window.getName(), "Quorvane Colour Theme Manager");
    EXPECT_EQ(window.getWidth(), 1400);
    EXPECT_EQ(window.getHeight(), 150);
    auto* helper = dynamic_cast<LayoutHelper*>(window.getContentComponent());
    ASSERT_NE(helper, nullptr);
    const int w = helper->getWidth();
    EXPECT_EQ(helper->applyButton.getBounds(), juce::Rectangle<int>(w - w / 10, 0, w / 10, helper->getHeight()));
    for (size_t i = 0; i < helper->labels.size(); ++i)
    {
        EXPECT_EQ(helper->labels[i].text, std::to_string(i));
        EXPECT_TRUE(helper->labels[i].getBounds().isEmpty());
    }

    const auto state = hostState();
    juce::MemoryBlock settings;
    QuorvaneConfigFileManager::getSettingsFile().loadFileAsData(settings);
    const auto theme = ColorThemeManager::getInstance().theme;
    const auto face = editor().createComponentSnapshot(editor().getLocalBounds());

    for (int i = 0; i < 3; ++i)
    {
        clickIn(window, helper->applyButton);
        pump(20);
    }

    EXPECT_EQ(hostState(), state);
    juce::MemoryBlock settingsAfter;
    QuorvaneConfigFileManager::getSettingsFile().loadFileAsData(settingsAfter);
    EXPECT_EQ(settingsAfter, settings);
    EXPECT_EQ(ColorThemeManager::getInstance().theme, theme);
    EXPECT_EQ(editor().getBounds().getWidth(), 1152);
    const auto faceAfter = editor().createComponentSnapshot(editor().getLocalBounds());
    int changed = 0;
    for (int y = 0; y < face.getHeight(); y += 2)
        for (int x = 0; x < face.getWidth(); x += 2)
            changed += face.getPixelAt(x, y) != faceAfter.getPixelAt(x, y) ? 1 : 0;
    EXPECT_EQ(changed, 0) << "pixels of the face";
    // The values it brought into being are the ones it starts with.
    for (const auto& value : LayoutHelperManager::getInstance().values)
        EXPECT_EQ(value.value, 0.5f);
}
} // namespace
