#include "OddFiles.h"
#include "TemporaryHome.h"
#include "toolkit/ConfigFileManager.h"
#include <gtest/gtest.h>

namespace
{
class SettingsFile : public ::testing::Test
{
protected:
    void SetUp() override { settings().loadFromFile(); }

    static kvn::QuorvaneConfigFileManager& settings() { return kvn::QuorvaneConfigFileManager::getInstance(); }
    juce::File file() const { return home.folder.getChildFile(".local/share/quorvane/configuration.conf"); }

    TemporaryHome home;
};

const char* const defaultFile = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                                "<main_config>\r\n"
                                "  <gui_size data=\"8\"/>\r\n"
                                "  <was_modulated data=\"0\"/>\r\n"
                                "  <warn_openGL data=\"1\"/>\r\n"
                                "  <preset_author data=\"\"/>\r\n"
                                "  <tour_taken data=\"0\"/>\r\n"
                                "</main_config>\r\n";
} // namespace

TEST_F(SettingsFile, FirstUseCreatesTheFolderAndWritesTheDefaults)
{
    EXPECT_EQ(kvn::QuorvaneConfigFileManager::getSettingsFile(), file());
    ASSERT_TRUE(file().existsAsFile());
    EXPECT_EQ(file().loadFileAsString(), defaultFile);
    EXPECT_EQ(settings().gui_size, 8);
    EXPECT_FALSE(settings().was_modulated);
    EXPECT_TRUE(settings().warn_openGL);
    EXPECT_FALSE(settings().tour_taken);
    EXPECT_EQ(settings().preset_author, "");
}

TEST_F(SettingsFile, ReadsValuesTheWayTheFormatSays)
{
    struct Case
    {
        const char* xml;
        int guiSize;
        bool wasModulated, warnOpenGL, tourTaken;
        const char* author;
    };
    const Case cases[] = {
        { "<MAIN_CONFIG><GUI_SIZE data=\"10\"/><Tour_Taken data=\"1\"/></MAIN_CONFIG>", 10, false, true, true, "" },
        { "<main_config><was_modulated data=\"true\"/><warn_openGL data=\"0\"/></main_config>", 8, false, false, false, "" },
        { "<main_config><was_modulated data=\"1\"/></main_config>", 8, true, true, false, "" },
        { "<main_config><was_modulated data=\" 1\"/><tour_taken data=\"1x\"/></main_config>", 8, true, true, true, "" },
        { "<main_config><gui_size Data=\"6\"/><warn_openGL Data=\"1\"/><preset_author Data=\"X\"/></main_config>",
          8, false, false, false, "" },
        { "<main_config><gui_size data=\"7\"/></main_config>", 8, false, true, false, "" },
        { "<main_config><gui_size data=\"0\"/></main_config>", 8, false, true, false, "" },
        { "<main_config><gui_size data=\"-4\"/></main_config>", 8, false, true, false, "" },
        { "<main_config><gui_size data=\"99999999999999999999\"/></main_config>", 8, false, true, false, "" },
        { "<main_config><gui_size data=\" +12px\"/></main_config>", 12, false, true, false, "" },
        { "<main_config><gui_size data=\"4\"/><gui_size data=\"6\"/><other data=\"1\"/></main_config>", 6, false,
          true, false, "" },
        { "<main_config><preset_author data=\"Ann &amp; &lt;Bo&gt;\"/></main_config>", 8, false, true, false,
          "Ann & <Bo>" },
        { "<main_config><gui_size data=\"4\"><tour_taken data=\"1\"/></gui_size></main_config>", 4, false, true,
          false, "" },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE(file().replaceWithText(c.xml));
        settings().loadFromFile();
        EXPECT_EQ(settings().gui_size, c.guiSize) << c.xml;
        EXPECT_EQ(settings().was_modulated, c.wasModulated) << c.xml;
        EXPECT_EQ(settings().warn_openGL, c.warnOpenGL) << c.xml;
        EXPECT_EQ(settings().tour_taken, c.tourTaken) << c.xml;
        EXPECT_EQ(settings().preset_author, c.author) << c.xml;
        // Reading never rewrites an existing file.
        EXPECT_EQ(file().loadFileAsString(), c.xml);
    }
}

TEST_F(SettingsFile, MalformedFileIsLeftAloneUntilAChange)
{
    for (const char* text : { "not xml at all <<<", "<other_root><gui_size data=\"10\"/></other_root>", "" })
    {
        ASSERT_TRUE(file().replaceWithText(text));
        settings().loadFromFile();
        EXPECT_EQ(settings().gui_size, 8) << text;
        EXPECT_TRUE(settings().warn_openGL) << text;
        EXPECT_EQ(file().loadFileAsString(), text);
    }

    settings().gui_size = 10;
    settings().saveDataToFile();
    settings().loadFromFile();
    EXPECT_EQ(settings().gui_size, 10);
    EXPECT_EQ(file().loadFileAsString().replace("data=\"10\"", "data=\"8\""), defaultFile);
}

TEST_F(SettingsFile, AuthorIsEscapedAndReadBackUnchanged)
{
    const std::string author = "Ann & Bo <\"q\"> 'x' \xc3\xbc";
    settings().preset_author = author;
    settings().saveDataToFile();

    const auto text = file().loadFileAsString();
    EXPECT_TRUE(text.contains("Ann &amp; Bo &lt;&quot;q&quot;&gt;")) << text;

    settings().preset_author.clear();
    settings().loadFromFile();
    EXPECT_EQ(settings().preset_author, author);
}

TEST_F(SettingsFile, ChangesSurviveAReloadAndADeletedFileIsWrittenAgain)
{
    settings().gui_size = 12;
    settings().was_modulated = true;
    settings().warn_openGL = false;
    settings().tour_taken = true;
    settings().preset_author = "Someone";
    settings().saveDataToFile();

    ASSERT_TRUE(file().deleteFile());
    settings().saveDataToFile();
    ASSERT_TRUE(file().existsAsFile());
    ASSERT_TRUE(home.folder.getChildFile(".local").deleteRecursively());
    settings().saveDataToFile();
    settings().loadFromFile();
    EXPECT_EQ(settings().gui_size, 12);
    EXPECT_TRUE(settings().was_modulated);
    EXPECT_FALSE(settings().warn_openGL);
    EXPECT_TRUE(settings().tour_taken);
    EXPECT_EQ(settings().preset_author, "Someone");
}

TEST_F(SettingsFile, WriteReplacesTheFileWholeThroughATemporaryFile)
{
    // A reader of the old file keeps the complete old content: the new file is moved in,
    // not written over the old one.
    juce::FileInputStream before(file());
    ASSERT_TRUE(before.openedOk());
    const auto oldIdentity = file().getFileIdentifier();

    settings().gui_size = 4;
    settings().saveDataToFile();

    EXPECT_NE(file().getFileIdentifier(), oldIdentity);
    EXPECT_EQ(before.readEntireStreamAsString(), defaultFile);
    EXPECT_TRUE(file().loadFileAsString().contains("<gui_size data=\"4\"/>"));
    // Nothing is left behind in the folder.
    EXPECT_EQ(file().getParentDirectory().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);
}

TEST_F(SettingsFile, UnwritableLocationKeepsTheValuesInMemory)
{
    // A folder where the file should be: the write fails silently, the values stay.
    ASSERT_TRUE(file().deleteFile());
    ASSERT_TRUE(file().createDirectory());
    ASSERT_TRUE(file().getChildFile("keep").create());
    settings().loadFromFile();
    settings().gui_size = 6;
    settings().saveDataToFile();
    EXPECT_EQ(settings().gui_size, 6);
    EXPECT_TRUE(file().isDirectory());
}

// Whatever lies where the settings file should be, the settings come up at once: with the
// defaults when it is not a settings file that can be read (a link to a settings file elsewhere
// is one), never more than the limit read from it, and nothing written over it.
TEST_F(SettingsFile, AnythingInPlaceOfTheFileGivesTheDefaultsAndStaysAsItIs)
{
    using kvn::SmallFileReader;
    using namespace kvn::test;
    using Status = SmallFileReader::Status;
    const auto elsewhere = home.folder.getChildFile("elsewhere.conf");
    ASSERT_TRUE(elsewhere.replaceWithText("<main_config><gui_size data=\"10\"/></main_config>"));
    // Entities that refer to each other: JUCE's expansion of them never ends.
    const std::string entities = "<?xml version=\"1.0\"?><!DOCTYPE main_config [<!ENTITY a \"&b;&b;&b;\">"
                                 "<!ENTITY b \"&a;&a;&a;\">]><main_config><gui_size data=\"&a;\"/></main_config>";

    const std::string pi = "<?xml version=\"1.0\"?><main_config><gui_size data=\"12\"/><?x y?>text</main_config>";
    const std::string inTag = "<main_config><gui_size data=\"12\"/><a b=\"<?x?>\"/>text</main_config>";
    const std::string unfinished = "<main_config><gui_size data=\"12\"/>&#x";
    const std::string references = "<main_config><gui_size data=\"1&#50;\"/>&#x41;&amp;&lt;</main_config>";

    struct Case
    {
        std::string name;
        std::function<bool(const juce::File&)> make;
        Status status;
        size_t bytesRead;
        int guiSize;
    };
    const auto odd = [&elsewhere](OddFile kind) { return oddFileMaker(kind, elsewhere); };
    const auto text = [](std::string content) {
        return [content](const juce::File& f) { return f.replaceWithData(content.data(), content.size()); };
    };
    const Case cases[] = {
        { nameOf(OddFile::fifo), odd(OddFile::fifo), Status::notRegularFile, 0, 8 },
        { nameOf(OddFile::linkToDevZero), odd(OddFile::linkToDevZero), Status::notRegularFile, 0, 8 },
        { nameOf(OddFile::linkToFileElsewhere), odd(OddFile::linkToFileElsewhere), Status::read,
          (size_t) elsewhere.getSize(), 10 },
        { nameOf(OddFile::hundredMegabytes), odd(OddFile::hundredMegabytes), Status::tooLarge, 0, 8 },
        { nameOf(OddFile::directory), odd(OddFile::directory), Status::notRegularFile, 0, 8 },
        // 50,000 levels are beyond the limit already; 9,000 fit in it and are refused unparsed.
        { "nested 50,000 deep", text(nestedSettings(50000)), Status::tooLarge, 0, 8 },
        { "nested 9,000 deep", text(nestedSettings(9000)), Status::read, nestedSettings(9000).size(), 8 },
        { "nested 9 deep", text(nestedSettings(8)), Status::read, nestedSettings(8).size(), 8 },
        { "nested 8 deep", text(nestedSettings(7)), Status::read, nestedSettings(7).size(), 12 },
        { "DOCTYPE with entities", text(entities), Status::read, entities.size(), 8 },
        { "DOCTYPE alone", text("<!DOCTYPE main_config><main_config><gui_size data=\"10\"/></main_config>"),
          Status::read, 70, 8 },
        // JUCE's parser loops for ever on a processing instruction followed by text in an element,
        // also one it meets after a tag it gave up on, and reads past the end after "&#x".
        { "processing instruction in an element", text(pi), Status::read, pi.size(), 8 },
        { "'<' inside a tag", text(inTag), Status::read, inTag.size(), 8 },
        { "unfinished reference", text(unfinished), Status::read, unfinished.size(), 8 },
        { "complete references", text(references), Status::read, references.size(), 12 },
        { "DOCTYPE in a comment", text("<!-- <!DOCTYPE x> --><main_config><gui_size data=\"10\"/></main_config>"),
          Status::read, 69, 10 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(file().deleteRecursively());
        ASSERT_TRUE(c.make(file()));
        const auto before = entryAt(file());
        settings().gui_size = 12;

        SmallFileReader::Result result;
        ASSERT_TRUE(finishes([&] { result = settings().loadFromFile(); }));

        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.bytesRead, c.bytesRead);
        EXPECT_LT(result.bytesRead, SmallFileReader::settingsLimit);
        EXPECT_EQ(settings().gui_size, c.guiSize);
        EXPECT_TRUE(settings().warn_openGL);
        EXPECT_EQ(entryAt(file()), before);
        // Nothing else was written into the folder either.
        EXPECT_EQ(file().getParentDirectory().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);
    }
    EXPECT_EQ(elsewhere.loadFileAsString(), "<main_config><gui_size data=\"10\"/></main_config>");

    // A change replaces the link with a settings file; the file it led to stays as it was.
    ASSERT_TRUE(file().deleteRecursively());
    ASSERT_TRUE(makeOddFile(OddFile::linkToFileElsewhere, file(), elsewhere));
    settings().loadFromFile();
    settings().gui_size = 6;
    settings().saveDataToFile();
    EXPECT_FALSE(file().isSymbolicLink());
    EXPECT_TRUE(file().loadFileAsString().contains("<gui_size data=\"6\"/>"));
    EXPECT_EQ(elsewhere.loadFileAsString(), "<main_config><gui_size data=\"10\"/></main_config>");
}
