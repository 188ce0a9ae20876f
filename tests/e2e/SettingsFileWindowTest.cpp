#include "EditorWindowShot.h"
#include "toolkit/ConfigFileManager.h"
#include "toolkit/OddFiles.h"
#include "toolkit/TemporaryHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// A settings file as a user's data folder may hold it (damaged on the disk, edited by hand,
// written by another program), met by the window of the built bundle in the offline host, as a
// DAW opens it: a file that is not well-formed XML gives the window the defaults at once and stays
// as it was until a change; one that is well-formed is read whatever its layout.
namespace kvn::e2e
{
namespace
{
juce::File settingsFile (const TemporaryHome& home)
{
    return home.folder.getChildFile (".local/share/quorvane/configuration.conf");
}

bool writeBytes (const juce::File& file, const std::string& bytes)
{
    file.getParentDirectory().createDirectory();
    return file.replaceWithData (bytes.data(), bytes.size());
}

std::string bytesOf (const juce::File& file)
{
    std::ifstream in (file.getFullPathName().toStdString(), std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

std::string utf16LittleEndianWithByteOrderMark (const std::u16string& text)
{
    std::string bytes;
    for (const char16_t unit : u"\uFEFF" + text)
        bytes += std::string { static_cast<char> (unit & 0xFF), static_cast<char> (unit >> 8) };
    return bytes;
}

// An encoded surrogate (ED A0 80, which is not UTF-8) in the author of a file that asks for zoom 12
// with the tour taken.
const std::string surrogateInTheAuthor = "<main_config><gui_size data=\"12\"/><tour_taken data=\"1\"/>"
                                         "<preset_author data=\"A\xED\xA0\x80\"/></main_config>";

// Places in the window at zoom 8, in pixels: the tour's skip button, the top bar's save button,
// the save dialog's name and author fields.
const std::string skipTour = "click:200,40";
const std::string saveButton = "click:544,35";
const std::string nameField = "click:576,108";
const std::string authorField = "click:576,156";
} // namespace

TEST (SettingsFileWindow, TheWindowOpensWhateverTheSettingsFileHoldsAndLeavesItAsItWas)
{
    std::string deepOverlong = "<main_config><gui_size data=\"12\"/>";
    for (int level = 0; level < 16000; ++level)
        deepOverlong += "\xC0\xBC" "a>";

    struct Case
    {
        const char* name;
        std::string text;
        int zoom;
    };
    const Case cases[] = {
        // A lenient parser took C0 BC for '<' and hung the window for ever on this one.
        { "overlong '<' before a processing instruction's end",
          "<main_config><a>\xC0\xBC?p?>text</a></main_config>", 8 },
        { "overlong '&' before an unfinished reference", "<c>\xC0\xA6#x", 8 },
        { "16,000 levels of overlong '<'", deepOverlong, 8 },
        { "an encoded surrogate in the author", surrogateInTheAuthor, 8 },
        { "UTF-16 with comments and processing instructions",
          utf16LittleEndianWithByteOrderMark (u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><!-- by hand -->"
                                              u"<MAIN_CONFIG><?app x?><gui_size data=\"12\"/><!-- zoom -->"
                                              u"<tour_taken data=\"1\"/><x><gui_size data=\"4\"/></x></MAIN_CONFIG>"),
          12 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryHome home;
        ASSERT_TRUE (writeBytes (settingsFile (home), c.text));
        const auto before = test::entryAt (settingsFile (home));

        const auto shot = screenshot (home.folder.getChildFile ("editor.png"));

        ASSERT_EQ (shot.run.exitCode, 0) << shot.run.err;
        ASSERT_TRUE (shot.picture.isValid());
        EXPECT_EQ (shot.picture.getWidth(), 144 * c.zoom);
        EXPECT_EQ (shot.picture.getHeight(), 96 * c.zoom);
        EXPECT_EQ (test::entryAt (settingsFile (home)), before);
        EXPECT_EQ (bytesOf (settingsFile (home)), c.text);
    }
}

// The author field no longer starts with the stray character a lenient parser made of the
// surrogate, with which every save failed: the tour skipped, a preset saves with the author
// typed, and the settings file is written whole again, readable, with both changes.
TEST (SettingsFileWindow, APresetSavesAfterAnAuthorThatIsNotUtf8)
{
    TemporaryHome home;
    ASSERT_TRUE (writeBytes (settingsFile (home), surrogateInTheAuthor));
    std::vector<std::string> arguments;
    for (const auto& action : { skipTour, saveButton, nameField, std::string ("type:Typed Preset"), authorField,
                                std::string ("type:Tess Ter"), std::string ("key:Return") })
        arguments.insert (arguments.end(), { "--do", action });

    const auto shot = screenshot (home.folder.getChildFile ("saved.png"), arguments);

    ASSERT_EQ (shot.run.exitCode, 0) << shot.run.err;
    const auto preset = home.folder.getChildFile (".local/share/quorvane/presets/Typed Preset.json");
    ASSERT_TRUE (preset.existsAsFile()) << "the preset was not saved";
    EXPECT_EQ (juce::JSON::parse (preset)["non_audio"]["string"]["preset_author"].toString(), "Tess Ter");

    auto& settings = QuorvaneConfigFileManager::getInstance();
    settings.loadFromFile();
    EXPECT_EQ (settings.gui_size, 8);
    EXPECT_TRUE (settings.tour_taken);
    EXPECT_EQ (settings.preset_author, "Tess Ter");
}
} // namespace kvn::e2e
