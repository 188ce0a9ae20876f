#include "OfflineHostRunner.h"
#include "toolkit/OddFiles.h"
#include "toolkit/TemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace kvn::e2e
{
namespace
{
juce::File dataFolder (const juce::File& home) { return home.getChildFile (".local/share/quorvane"); }

bool writeText (const juce::File& file, const std::string& text)
{
    file.getParentDirectory().createDirectory();
    return file.replaceWithData (text.data(), text.size());
}

// The settings a window opens with when the settings file is none: zoom 8.
constexpr int defaultZoom = 8;
} // namespace

// What the user's data folder holds, put there before the host opens the window of the built
// bundle: the window opens (the host is not left hanging or crashed) at the zoom the settings
// give, with the defaults when the settings file cannot be read, and what was there stays.
TEST (DataFolderScreenshot, TheWindowOpensWhateverTheDataFolderHolds)
{
    using namespace kvn::test;

    struct Case
    {
        const char* name;
        const char* path; // in the data folder
        std::function<bool (const juce::File&)> make;
        int zoom;
    };
    const auto text = [] (std::string content) { return [content] (const juce::File& f) { return writeText (f, content); }; };
    const Case cases[] = {
        { "FIFO as a preset file", "presets/x.json", oddFileMaker (OddFile::fifo), 12 },
        { "link to /dev/zero as a preset file", "presets/zero.json", oddFileMaker (OddFile::linkToDevZero), 12 },
        { "FIFO as the settings file", "configuration.conf", oddFileMaker (OddFile::fifo), defaultZoom },
        { "settings nested 50,000 deep", "configuration.conf", text (nestedSettings (50000)), defaultZoom },
        { "settings nested 9,000 deep", "configuration.conf", text (nestedSettings (9000)), 12 },
        { "settings with entities that refer to each other", "configuration.conf",
          text ("<!DOCTYPE main_config [<!ENTITY a \"&b;&b;\"><!ENTITY b \"&a;&a;\">]>"
                "<main_config><gui_size data=\"12\"/><preset_author data=\"&a;\"/></main_config>"),
          defaultZoom },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryHome home;
        // The tour taken and zoom 12, unless the case puts something else in place of the settings.
        ASSERT_TRUE (writeText (dataFolder (home.folder).getChildFile ("configuration.conf"),
                                "<main_config><gui_size data=\"12\"/><tour_taken data=\"1\"/></main_config>"));
        const auto path = dataFolder (home.folder).getChildFile (c.path);
        ASSERT_TRUE (path.deleteFile());
        ASSERT_TRUE (c.make (path));
        const auto before = entryAt (path);
        const auto png = home.folder.getChildFile ("editor.png");

        const auto run = runOfflineHost ({ "screenshot", bundlePath(), png.getFullPathName().toStdString() });

        ASSERT_EQ (run.exitCode, 0) << run.err;
        const auto picture = juce::ImageFileFormat::loadFrom (png);
        ASSERT_TRUE (picture.isValid());
        EXPECT_EQ (picture.getWidth(), 144 * c.zoom);
        EXPECT_EQ (picture.getHeight(), 96 * c.zoom);
        EXPECT_EQ (entryAt (path), before);
    }
}

// The host's conversion of a preset document to a state refuses nesting the plug-in would refuse,
// with a message that says so, instead of crashing in the conversion.
TEST (DataFolderScreenshot, TheHostRefusesAPresetNestedDeeperThanThePluginReads)
{
    TemporaryHome home;
    const auto preset = home.folder.getChildFile ("deep.json");
    ASSERT_TRUE (writeText (preset, std::string (100000, '[') + std::string (100000, ']')));
    const auto png = home.folder.getChildFile ("editor.png");

    const auto run = runOfflineHost ({ "screenshot", bundlePath(), png.getFullPathName().toStdString(), "--load-preset",
                                       preset.getFullPathName().toStdString() });

    EXPECT_NE (run.exitCode, 0);
    EXPECT_NE (run.exitCode, -1) << "the host crashed or hung";
    EXPECT_NE (run.err.find ("nests deeper than the 32 levels the plug-in reads in a state"), std::string::npos) << run.err;
    EXPECT_FALSE (png.exists());
}
} // namespace kvn::e2e
