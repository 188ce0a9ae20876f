#include "EditorWindowShot.h"
#include "toolkit/ScreenshotFile.h"
#include "toolkit/TemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <map>
#include <utility>

namespace kvn::e2e
{
namespace
{
juce::String settingOf (const juce::File& home, const char* name)
{
    const auto root = juce::XmlDocument::parse (home.getChildFile (".local/share/quorvane/configuration.conf"));
    const auto* child = root != nullptr ? root->getChildByName (name) : nullptr;
    return child != nullptr ? child->getStringAttribute ("data") : juce::String();
}

// The share of pixels of an area that show something other than the black a frame is cleared to
// (the face is dark: a few steps above black count).
double drawnShare (const juce::Image& image, juce::Rectangle<int> area)
{
    int drawn = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            drawn += std::max ({ c.getRed(), c.getGreen(), c.getBlue() }) > 8 ? 1 : 0;
        }
    return (double) drawn / (double) (area.getWidth() * area.getHeight());
}

class EditorScreenshot : public testing::TestWithParam<int>
{
};

TEST_P (EditorScreenshot, PicturesTheWholeWindowAtTheSavedZoomWithItsOpenGLContent)
{
    const int zoom = GetParam();
    TemporaryHome home;
    writeSettings (home.folder, zoom);
    const auto png = home.folder.getChildFile ("editor.png");

    const auto shot = screenshot (png);

    ASSERT_EQ (shot.run.exitCode, 0) << shot.run.err;
    ASSERT_TRUE (shot.picture.isValid());
    EXPECT_EQ (shot.picture.getWidth(), 144 * zoom);
    EXPECT_EQ (shot.picture.getHeight(), 96 * zoom);
    EXPECT_EQ (shot.lines.at ("width"), std::to_string (144 * zoom));
    EXPECT_EQ (shot.lines.at ("resizable"), "0");

    // The face is drawn all over, and the curve area (units 7..126 by 48..86, inset by one here),
    // where the face is transparent, shows what the render thread drew there: not the black it
    // clears to.
    EXPECT_GT (drawnShare (shot.picture, shot.picture.getBounds()), 0.95);
    const juce::Rectangle<int> curveArea (8 * zoom, 49 * zoom, 117 * zoom, 36 * zoom);
    EXPECT_GT (drawnShare (shot.picture, curveArea), 0.95) << "the OpenGL background is missing";

    if (zoom == 8)
    {
        screenshotFolder().createDirectory();
        ASSERT_TRUE (png.copyFileTo (screenshotFolder().getChildFile ("editor_zoom8.png")));
    }
}

INSTANTIATE_TEST_SUITE_P (Zooms, EditorScreenshot, testing::Values (4, 8, 12),
                          [] (const testing::TestParamInfo<int>& info) { return "Zoom" + std::to_string (info.param); });

// The mean of an area's red, green and blue values, 0 to 255.
double meanBrightness (const juce::Image& image, juce::Rectangle<int> area)
{
    double sum = 0.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            sum += (c.getRed() + c.getGreen() + c.getBlue()) / 3.0;
        }
    return sum / (double) (area.getWidth() * area.getHeight());
}

// The window at zoom 8 as a user leaves it: switched off with the power button's parameter, or
// with the preset browser or the save dialog opened by a click in the top bar. Areas are in
// layout units (8 pixels each here).
TEST (EditorScreenshotScenes, PowerOffDimsTheSectionsAndTheTopBarOpensTheBrowserAndTheSaveDialog)
{
    constexpr int zoom = 8;
    TemporaryHome home;
    writeSettings (home.folder, zoom);
    const auto units = [] (int x, int y, int w, int h) { return juce::Rectangle<int> (x, y, w, h) * zoom; };
    const auto topBar = units (0, 0, 144, 8);
    const auto processing = units (1, 10, 124, 30);
    const auto curves = units (8, 49, 117, 36);

    const auto on = screenshot (home.folder.getChildFile ("on.png"));
    ASSERT_EQ (on.run.exitCode, 0) << on.run.err;

    struct Scene
    {
        const char* picture;
        std::vector<std::string> arguments;
        juce::Rectangle<int> covered; // where the scene shows something else than the plain window
    };
    const Scene scenes[] = {
        { "editor_power_off_zoom8.png", { "--set", "enabled=0" }, units (0, 9, 144, 87) },
        // The patch name (units 11..61 by 2..6.7) opens the browser over everything below the
        // top bar; the save button (units 64..72 by 1..8) the dialog with the dimming behind it.
        { "browser_e2e_zoom8.png", { "--do", "click:288,35" }, units (0, 9, 144, 87) },
        { "save_dialog_e2e_zoom8.png", { "--do", "click:544,35" }, units (45, 9, 54, 40) },
    };
    screenshotFolder().createDirectory();
    for (const auto& scene : scenes)
    {
        SCOPED_TRACE (scene.picture);
        const auto png = home.folder.getChildFile (scene.picture);
        const auto shot = screenshot (png, scene.arguments);
        ASSERT_EQ (shot.run.exitCode, 0) << shot.run.err;
        ASSERT_EQ (shot.picture.getBounds(), on.picture.getBounds());
        EXPECT_TRUE (png.copyFileTo (screenshotFolder().getChildFile (scene.picture)));

        EXPECT_GT (differingShare (shot.picture.getClippedImage (scene.covered), on.picture.getClippedImage (scene.covered)), 0.5);
        if (scene.arguments.front() == "--set")
        {
            EXPECT_NE (shot.run.out.find ("Plugin Enabled"), std::string::npos) << shot.run.out;
            // The curtains dim every section below the top bar, and only those.
            for (const auto& area : { processing, curves })
                EXPECT_LT (meanBrightness (shot.picture, area), 0.8 * meanBrightness (on.picture, area)) << area.toString();
            EXPECT_GT (meanBrightness (shot.picture, topBar), 0.95 * meanBrightness (on.picture, topBar));
        }
    }
}

TEST (EditorScreenshotErrors, MalformedPresetAndUnknownActionFailWithoutAPicture)
{
    TemporaryHome home;
    writeSettings (home.folder, 4);
    const auto png = home.folder.getChildFile ("none.png");
    home.folder.getChildFile ("bad.json").replaceWithText ("{ \"points\": [1, 2");

    const auto badPreset = screenshot (png, { "--load-preset", home.folder.getChildFile ("bad.json").getFullPathName().toStdString() });
    EXPECT_EQ (badPreset.run.exitCode, 1);
    EXPECT_NE (badPreset.run.err.find ("not a JSON document"), std::string::npos) << badPreset.run.err;

    const auto badAction = screenshot (png, { "--do", "tap:1,2" });
    EXPECT_EQ (badAction.run.exitCode, 2);
    EXPECT_NE (badAction.run.err.find ("unknown action"), std::string::npos) << badAction.run.err;

    // Text beyond printable ASCII, an instance the host does not load, reopenings not counted.
    const std::pair<std::vector<std::string>, const char*> badUses[] = {
        { { "--do", "type:" }, "printable ASCII" },
        { { "--do", "type:caf\xc3\xa9" }, "printable ASCII" },
        { { "--do", "window:2" }, "see --instances" },
        { { "--instances", "2", "--do", "close-editor:3" }, "must lie between 1 and 2" },
        { { "--do", "reopen-editor:1" }, "reopen-editor takes N:TIMES" },
        { { "--do", "reopen-editor:1:0" }, "must lie between 1 and 10000" },
    };
    for (const auto& [arguments, message] : badUses)
    {
        const auto bad = screenshot (png, arguments);
        EXPECT_EQ (bad.run.exitCode, 2) << arguments.back();
        EXPECT_NE (bad.run.err.find (message), std::string::npos) << bad.run.err;
    }
    EXPECT_FALSE (png.exists());
}
} // namespace
} // namespace kvn::e2e

namespace kvn::e2e
{
namespace
{
// MESA_GL_VERSION_OVERRIDE for the host started meanwhile: Mesa then makes a real 2.1 context.
class OldOpenGL
{
public:
    OldOpenGL() { setenv ("MESA_GL_VERSION_OVERRIDE", "2.1", 1); }
    ~OldOpenGL() { unsetenv ("MESA_GL_VERSION_OVERRIDE"); }
};

TEST (EditorScreenshotOldOpenGL, ContextOfVersionTwoWarnsUntilDontShowIsAnswered)
{
    TemporaryHome home;
    writeSettings (home.folder, 4);
    const auto png = home.folder.getChildFile ("shot.png");
    const OldOpenGL old;

    const auto warned = screenshot (png);
    ASSERT_EQ (warned.run.exitCode, 0) << warned.run.err;
    EXPECT_EQ (settingOf (home.folder, "warn_openGL"), "1") << "nothing answered yet";
    screenshotFolder().createDirectory();
    png.copyFileTo (screenshotFolder().getChildFile ("opengl_warning_zoom4.png"));

    // Return answers the first button, "Don't show this again", with the pointer beside the
    // window and the warning: no pointer crossing then tells the window anything after the warning
    // went, so only the Expose of the area it uncovered brings the window's picture back.
    const auto answered = screenshot (png, { "--do", "move:700,0", "--do", "key:Return" });
    ASSERT_EQ (answered.run.exitCode, 0) << answered.run.err;
    EXPECT_EQ (settingOf (home.folder, "warn_openGL"), "0");

    const auto silent = screenshot (png);
    ASSERT_EQ (silent.run.exitCode, 0) << silent.run.err;
    // The warning is centred on the screen, where the host centres its window, and covers a
    // good part of the small window; once answered it comes no more.
    EXPECT_GT (differingShare (warned.picture, silent.picture), 0.2) << "the warning showed over the window";
    EXPECT_LT (differingShare (answered.picture, silent.picture), 0.005) << "the answer closed it";
    // The pictures were taken in the temporary HOME, which goes with the test.
    if (HasFailure())
    {
        const std::pair<const char*, const Shot*> kept[] = { { "warned", &warned }, { "answered", &answered }, { "silent", &silent } };
        for (const auto& [name, shot] : kept)
            EXPECT_TRUE (test::screenshots::saveScreenshot (shot->picture, juce::String ("opengl_warning_failed_") + name + ".png"));
    }
}
} // namespace
} // namespace kvn::e2e
