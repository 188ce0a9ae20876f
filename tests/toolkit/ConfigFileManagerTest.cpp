/*
 * Checks how the program's settings are written to an XML file and read back, for good, damaged
 * and hostile content. The settings are a singleton, so each test first gets a temporary home
 * folder and then loads, which writes a default file there. Most tests then follow one pattern:
 * put values or a file in place, load or save, and compare both the values and the bytes on disk.
 * Two rules run through them: a document that cannot be used gives the defaults as a whole, and
 * loading does not write over what is already there. The tables in the second half feed text
 * straight to the parser through readFromText, without a file.
 */
#include "OddFiles.h"
#include "TemporaryHome.h"
#include "toolkit/ConfigFileManager.h"
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace
{
class SettingsFile : public ::testing::Test
{
protected:
    // Runs after the home member is built, so the load finds an empty temporary folder. It also
    // clears what an earlier test left in the singleton.
    void SetUp() override { settings().loadFromFile(); }

    static kvn::QuorvaneConfigFileManager& settings() { return kvn::QuorvaneConfigFileManager::getInstance(); }
    juce::File file() const { return home.folder.getChildFile(".local/share/quorvane/configuration.conf"); }

    TemporaryHome home;
};

// The exact bytes of a fresh file, with CRLF line ends and fixed element order. Tests compare
// against the whole text, so a change to the writer's layout shows up here.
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
    // The load in SetUp found no file and wrote one. The values checked below are the same ones in
    // memory.
    EXPECT_EQ(file().loadFileAsString(), defaultFile);
    EXPECT_EQ(settings().gui_size, 8);
    EXPECT_FALSE(settings().was_modulated);
    EXPECT_TRUE(settings().warn_openGL);
    EXPECT_FALSE(settings().tour_taken);
    EXPECT_EQ(settings().preset_author, "");
}

TEST_F(SettingsFile, ReadsValuesTheWayTheFormatSays)
{
    // One document and the values expected from it. A setting the document does not mention is
    // expected at its default: zoom 8, warning on, the others off or empty.
    struct Case
    {
        const char* xml;
        int guiSize;
        bool wasModulated, warnOpenGL, tourTaken;
        const char* author;
    };
    // Element names match in any case, but the attribute must be "data" in lower case. An element
    // without it counts as off or empty, so warn_openGL turns false although its default is true.
    // Numbers are read from the front, so " +12px" gives 12, "1x" counts as on and "true" as off.
    // A zoom of 7, 0 or -4, or one too big for an integer, falls back to 8. The last of two equal
    // elements wins (4, then 6, gives 6), and elements nested in another setting are ignored.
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
    // Three kinds of unusable file: no XML at all, sound XML under another root, and an empty
    // file. The second shows that the root's name matters, since its zoom of 10 is not taken.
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
    // With the one changed value put back, the text equals the default file, so saving rewrites
    // the whole document and keeps nothing of the broken one.
    EXPECT_EQ(file().loadFileAsString().replace("data=\"10\"", "data=\"8\""), defaultFile);
}

TEST_F(SettingsFile, AuthorIsEscapedAndReadBackUnchanged)
{
    // Holds the characters that are special in XML, both kinds of quote and a two-byte UTF-8
    // letter.
    const std::string author = "Ann & Bo <\"q\"> 'x' \xc3\xbc";
    settings().preset_author = author;
    settings().saveDataToFile();

    const auto text = file().loadFileAsString();
    EXPECT_TRUE(text.contains("Ann &amp; Bo &lt;&quot;q&quot;&gt;")) << text;

    // Emptied first, so that the comparison below can pass only with the value read from the file.
    settings().preset_author.clear();
    settings().loadFromFile();
    EXPECT_EQ(settings().preset_author, author);
}

TEST_F(SettingsFile, ChangesSurviveAReloadAndADeletedFileIsWrittenAgain)
{
    // Each value differs from its default, so a setting lost on the way would be noticed.
    settings().gui_size = 12;
    settings().was_modulated = true;
    settings().warn_openGL = false;
    settings().tour_taken = true;
    settings().preset_author = "Someone";
    settings().saveDataToFile();

    ASSERT_TRUE(file().deleteFile());
    settings().saveDataToFile();
    ASSERT_TRUE(file().existsAsFile());
    // Removes the folders above the file as well: saving has to create the whole path again and
    // not just the file.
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
    // The open stream keeps the old file in existence, so the system cannot give its identifier to
    // the new one and make the two look the same.
    const auto oldIdentity = file().getFileIdentifier();

    settings().gui_size = 4;
    settings().saveDataToFile();

    EXPECT_NE(file().getFileIdentifier(), oldIdentity);
    // Reads on through the stream opened before the save. It would see new or mixed content if the
    // old file had been overwritten in place.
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
    // With something inside it, the folder cannot be removed by a plain delete to make room for
    // the file.
    ASSERT_TRUE(file().getChildFile("keep").create());
    settings().loadFromFile();
    settings().gui_size = 6;
    // There is no error to catch, so the checks below are what shows that the failure does no
    // harm.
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
    // The target of the link cases. Its zoom of 10 differs from the default 8, so a result of 10
    // shows that the link was followed.
    const auto elsewhere = home.folder.getChildFile("elsewhere.conf");
    ASSERT_TRUE(elsewhere.replaceWithText("<main_config><gui_size data=\"10\"/></main_config>"));
    // Entities that refer to each other, which a lenient parser expands for ever.
    const std::string entities = "<?xml version=\"1.0\"?><!DOCTYPE main_config [<!ENTITY a \"&b;&b;&b;\">"
                                 "<!ENTITY b \"&a;&a;&a;\">]><main_config><gui_size data=\"&a;\"/></main_config>";

    // A processing instruction and loose text inside the root are legal XML, so the zoom of 12 is
    // kept.
    const std::string pi = "<?xml version=\"1.0\"?><main_config><gui_size data=\"12\"/><?x y?>text</main_config>";
    // XML forbids '<' inside an attribute value. The whole document is refused, and the zoom of 12
    // that came before the fault is dropped with it.
    const std::string inTag = "<main_config><gui_size data=\"12\"/><a b=\"<?x?>\"/>text</main_config>";
    const std::string unfinished = "<main_config><gui_size data=\"12\"/>&#x";
    // Reference 50 is the digit 2, so the value reads as "12". The references after the element
    // are only text and change nothing.
    const std::string references = "<main_config><gui_size data=\"1&#50;\"/>&#x41;&amp;&lt;</main_config>";
    // An overlong '<' (C0 BC is not UTF-8), with which a lenient parser hung the window for ever.
    const std::string overlong = "<main_config><a>\xC0\xBC?p?>text</a></main_config>";

    // What is put in place of the file, then what the load must report. The status and the byte
    // count tell about reading the file, the zoom about using its content.
    struct Case
    {
        std::string name;
        std::function<bool(const juce::File&)> make;
        Status status;
        size_t bytesRead;
        int guiSize;
    };
    const auto odd = [&elsewhere](OddFile kind) { return oddFileMaker(kind, elsewhere); };
    // Each maker holds its own copy of the content, because it runs in the loop below, long after
    // the argument is gone. Data and length are passed, so the bytes reach the file unchanged.
    const auto text = [](std::string content) {
        return [content](const juce::File& f) { return f.replaceWithData(content.data(), content.size()); };
    };
    // A status of read does not mean the content was accepted: the lone DOCTYPE is read in full,
    // 70 bytes, and then refused, so the zoom is 8. The same word inside a comment is harmless and
    // the zoom of 10 counts. Files that are too large or not regular report 0 bytes.
    const Case cases[] = {
        { nameOf(OddFile::fifo), odd(OddFile::fifo), Status::notRegularFile, 0, 8 },
        { nameOf(OddFile::linkToDevZero), odd(OddFile::linkToDevZero), Status::notRegularFile, 0, 8 },
        { nameOf(OddFile::linkToFileElsewhere), odd(OddFile::linkToFileElsewhere), Status::read,
          (size_t) elsewhere.getSize(), 10 },
        { nameOf(OddFile::hundredMegabytes), odd(OddFile::hundredMegabytes), Status::tooLarge, 0, 8 },
        { nameOf(OddFile::directory), odd(OddFile::directory), Status::notRegularFile, 0, 8 },
        // 50,000 levels are beyond the size limit already; 9,000 fit in it and are read, with no
        // call per level.
        { "nested 50,000 deep", text(nestedSettings(50000)), Status::tooLarge, 0, 8 },
        { "nested 9,000 deep", text(nestedSettings(9000)), Status::read, nestedSettings(9000).size(), 12 },
        { "DOCTYPE with entities", text(entities), Status::read, entities.size(), 8 },
        { "DOCTYPE alone", text("<!DOCTYPE main_config><main_config><gui_size data=\"10\"/></main_config>"),
          Status::read, 70, 8 },
        // A lenient parser loops for ever on a processing instruction followed by text in an
        // element, and on one it meets after a tag it gave up on, and reads past the end after
        // "&#x". The first is well-formed and read.
        { "processing instruction in an element", text(pi), Status::read, pi.size(), 12 },
        { "'<' inside a tag", text(inTag), Status::read, inTag.size(), 8 },
        { "unfinished reference", text(unfinished), Status::read, unfinished.size(), 8 },
        { "overlong '<' in an element", text(overlong), Status::read, overlong.size(), 8 },
        { "complete references", text(references), Status::read, references.size(), 12 },
        { "DOCTYPE in a comment", text("<!-- <!DOCTYPE x> --><main_config><gui_size data=\"10\"/></main_config>"),
          Status::read, 69, 10 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(file().deleteRecursively());
        ASSERT_TRUE(c.make(file()));
        // Taken before the load and compared after it, to show that what lies there was not
        // replaced or rewritten.
        const auto before = entryAt(file());
        // Neither the default 8 nor the 10 of the linked file, so either of these results must
        // come from this load.
        settings().gui_size = 12;

        SmallFileReader::Result result;
        // Asserted, not just expected: the result is filled in by the lambda and means nothing
        // unless the load came to its end.
        ASSERT_TRUE(finishes([&] { result = settings().loadFromFile(); }));

        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.bytesRead, c.bytesRead);
        // Holds for the hundred megabytes too, which are turned down without being read.
        EXPECT_LT(result.bytesRead, SmallFileReader::settingsLimit);
        EXPECT_EQ(settings().gui_size, c.guiSize);
        EXPECT_TRUE(settings().warn_openGL);
        EXPECT_EQ(entryAt(file()), before);
        // Nothing else was written into the folder either.
        EXPECT_EQ(file().getParentDirectory().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);
    }
    // Checked after all cases: neither loading through the link nor deleting it between cases
    // touched its target.
    EXPECT_EQ(elsewhere.loadFileAsString(), "<main_config><gui_size data=\"10\"/></main_config>");

    // A change replaces the link with a settings file; the file it led to stays as it was.
    ASSERT_TRUE(file().deleteRecursively());
    ASSERT_TRUE(makeOddFile(OddFile::linkToFileElsewhere, file(), elsewhere));
    settings().loadFromFile();
    settings().gui_size = 6;
    // The new file takes the place of the link itself. Writing through the link would have changed
    // the file elsewhere, which the last check rules out.
    settings().saveDataToFile();
    EXPECT_FALSE(file().isSymbolicLink());
    EXPECT_TRUE(file().loadFileAsString().contains("<gui_size data=\"6\"/>"));
    EXPECT_EQ(elsewhere.loadFileAsString(), "<main_config><gui_size data=\"10\"/></main_config>");
}

namespace
{
// The settings after a read, to compare with what a case expects.
struct Values
{
    // The initial values are the defaults of the settings, so a plain Values {} stands for
    // "everything at its default".
    int guiSize = 8;
    bool wasModulated = false, warnOpenGL = true, tourTaken = false;
    std::string author;

    static Values of(const kvn::QuorvaneConfigFileManager& s)
    {
        return { s.gui_size, s.was_modulated, s.warn_openGL, s.tour_taken, s.preset_author };
    }
    // Compares all five settings at once, so a test also notices one it did not mean to change.
    bool operator==(const Values& o) const
    {
        return guiSize == o.guiSize && wasModulated == o.wasModulated && warnOpenGL == o.warnOpenGL
               && tourTaken == o.tourTaken && author == o.author;
    }
};

// Lets googletest print the settings in words when a comparison fails, not as raw bytes.
std::ostream& operator<<(std::ostream& out, const Values& v)
{
    return out << "zoom " << v.guiSize << ", modulated " << v.wasModulated << ", warn " << v.warnOpenGL << ", tour "
               << v.tourTaken << ", author \"" << v.author << "\"";
}

// The text in UTF-16 with a byte-order mark, low or high byte first.
std::string utf16WithByteOrderMark(const std::u16string& text, bool littleEndian)
{
    std::string bytes;
    // The mark is added as an ordinary unit, so it gets the same byte order as the text: FF FE
    // with the low byte first, FE FF with the high byte first.
    for (const char16_t unit : u"\uFEFF" + text)
    {
        const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
        // Built from a list of two chars, since one of them is often zero (the letter at 00EB
        // gives EB 00) and a C string would end there.
        bytes += littleEndian ? std::string { low, high } : std::string { high, low };
    }
    return bytes;
}

// Byte sequences that are not UTF-8: a conformant reader refuses a text with one anywhere.
struct BadSequence
{
    // Completes the case name together with the name of a place, such as "byte FF in a comment".
    const char* name;
    // A plain C string will do, as none of the sequences contains a zero byte.
    const char* bytes;
};
// The sequences cut short rely on what follows them: in each place the next byte is ASCII, which
// cannot continue a sequence, so they stay incomplete.
const BadSequence badSequences[] = {
    { "overlong '<' in two bytes", "\xC0\xBC" },
    { "overlong '<' in three bytes", "\xE0\x80\xBC" },
    { "overlong '<' in four bytes", "\xF0\x80\x80\xBC" },
    { "overlong '&' in two bytes", "\xC0\xA6" },
    { "overlong '&' in three bytes", "\xE0\x80\xA6" },
    { "overlong '&' in four bytes", "\xF0\x80\x80\xA6" },
    { "overlong '\"' in two bytes", "\xC0\xA2" },
    { "encoded high surrogate", "\xED\xA0\x80" },
    { "encoded low surrogate", "\xED\xBF\xBF" },
    { "encoded surrogate pair", "\xED\xA0\xBD\xED\xB8\x80" },
    { "U+110000", "\xF4\x90\x80\x80" },
    { "U+1FFFFF", "\xF7\xBF\xBF\xBF" },
    { "five-byte form", "\xF8\x88\x80\x80\x80" },
    { "six-byte form", "\xFC\x84\x80\x80\x80\x80" },
    { "two-byte sequence cut short", "\xC3" },
    { "three-byte sequence cut short", "\xE2\x82" },
    { "four-byte sequence cut short", "\xF0\x9F\x98" },
    { "lone continuation byte 80", "\x80" },
    { "lone continuation byte BF", "\xBF" },
    { "byte FE", "\xFE" },
    { "byte FF", "\xFF" },
};

// Where in a settings document a bad sequence goes ('@'), always after a zoom of 10 was read.
struct Place
{
    const char* name;
    const char* document;
};
// The places cover markup as well as text, so the check of the encoding cannot be limited to
// attribute values or to the parts the settings use.
const Place places[] = {
    { "before the root", "@<main_config><gui_size data=\"10\"/></main_config>" },
    { "in element content", "<main_config><gui_size data=\"10\"/>a@b</main_config>" },
    { "in an attribute value", "<main_config><gui_size data=\"10\"/><preset_author data=\"a@b\"/></main_config>" },
    { "in an element name", "<main_config><gui_size data=\"10\"/><a@b/></main_config>" },
    { "in an attribute name", "<main_config><gui_size data=\"10\"/><x a@b=\"1\"/></main_config>" },
    { "in a comment", "<main_config><gui_size data=\"10\"/><!-- a@b --></main_config>" },
    { "in the root's name", "<main_config@><gui_size data=\"10\"/></main_config@>" },
};

std::string placed(const Place& place, const char* bytes)
{
    std::string document = place.document;
    // Each document needs an '@'. Without one, find returns npos and replace throws.
    const auto at = document.find('@');
    // The copy grows by the length of the sequence less one; the document in the table stays as it
    // is for the next sequence.
    return document.replace(at, 1, bytes);
}

// Works on whole strings, so a character of several bytes is repeated intact: a four-byte letter
// three times gives twelve bytes.
std::string repeated(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}
} // namespace

// Text that is not well-formed XML gives the defaults, also for what was read before the fault,
// at once: a lenient parser read these past the end of the text, hung on them for ever or ran
// out of stack, or took an encoded surrogate into the author.
TEST_F(SettingsFile, TextThatIsNotWellFormedGivesTheDefaults)
{
    struct Case
    {
        std::string name, text;
    };
    // Some literals are split, as in "\xC0\xBC" "a>", because a hex escape would otherwise take
    // the following 'a' as a further digit. The zero byte is added as a char, since a literal
    // turned into a string would end at it.
    std::vector<Case> cases = {
        { "overlong '&' before \"#x\" at the end", "<c>\xC0\xA6#x" },
        { "overlong '<' before a processing instruction's end",
          "<main_config><a>\xC0\xBC?p?>text</a></main_config>" },
        { "16,000 levels of overlong '<'", "<main_config><gui_size data=\"10\"/>" + repeated("\xC0\xBC" "a>", 16000) },
        { "encoded surrogate in the author",
          "<main_config><gui_size data=\"10\"/><preset_author data=\"A\xED\xA0\x80" "B\"/></main_config>" },
        { "a reference to an undefined entity", "<main_config><gui_size data=\"10\"/>&nbsp;</main_config>" },
        { "a reference to a control character", "<main_config><gui_size data=\"10\"/>&#1;</main_config>" },
        { "a reference to a surrogate", "<main_config><gui_size data=\"10\" x=\"&#xD800;\"/></main_config>" },
        { "a reference past U+10FFFF", "<main_config><gui_size data=\"10\"/>&#x110000;</main_config>" },
        { "a NUL byte", std::string("<main_config><gui_size data=\"10\"/>") + '\0' + "</main_config>" },
        { "the attribute twice", "<main_config><gui_size data=\"10\" data=\"12\"/></main_config>" },
        { "tags crossed", "<main_config><gui_size data=\"10\"><a></gui_size></a></main_config>" },
        { "the root left open", "<main_config><gui_size data=\"10\"/>" },
        { "two roots", "<main_config><gui_size data=\"10\"/></main_config><main_config/>" },
        { "a character set the reader does not know",
          "<?xml version=\"1.0\" encoding=\"x-unknown\"?><main_config><gui_size data=\"10\"/></main_config>" },
    };
    // Crosses the two tables: 21 sequences in 7 places add 147 cases to the 14 written out above.
    for (const auto& sequence : badSequences)
        for (const auto& place : places)
            cases.push_back({ std::string(sequence.name) + " " + place.name, placed(place, sequence.bytes) });

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Three settings are moved off their defaults first, so the comparison at the end fails if
        // a refused text leaves the old values in place.
        settings().gui_size = 12;
        settings().tour_taken = true;
        settings().preset_author = "someone";
        // Starts as true, so the false expected below must come from the call.
        bool read = true;
        ASSERT_TRUE(kvn::test::finishes([&] { read = settings().readFromText(c.text); }));
        EXPECT_FALSE(read);
        // All settings are back at their defaults, although many of the texts hold a zoom of 10
        // before the fault.
        EXPECT_EQ(Values::of(settings()), Values {});
    }
}

// A well-formed document is read whatever else it holds that the program never writes, in
// whatever character set XML allows it to declare.
TEST_F(SettingsFile, WellFormedTextIsReadWhateverElseItHolds)
{
    // Kept as 16-bit units and turned into bytes by utf16WithByteOrderMark, so that one text
    // serves both byte orders.
    const std::u16string utf16 = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n"
                                 u"<main_config><gui_size data=\"10\"/><preset_author data=\"Zo\u00EB\"/>"
                                 u"</main_config>";
    struct Case
    {
        std::string name, text;
        int guiSize;
        std::string author;
    };
    // Settings count only as direct children of the root: a zoom of 4 inside a comment, CDATA, a
    // processing instruction or another element is passed over. A line end given as a reference
    // (&#10;) stays in the author, while a raw tab or line end in an attribute is read as a space.
    // The ISO-8859-1 and UTF-16 texts must all yield the author in UTF-8.
    const Case cases[] = {
        { "names in capitals", "<MAIN_CONFIG><GUI_SIZE data=\"10\"/></MAIN_CONFIG>", 10, "" },
        { "a non-ASCII author",
          "<main_config><preset_author data=\"Zo\xC3\xAB \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xB9\"/>"
          "</main_config>",
          8,
          "Zo\xC3\xAB \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xB9" },
        { "an author by character references",
          "<main_config><preset_author data=\"&#xE9;&#233;&#x1F3B9;&#x10FFFF;&#10;\"/></main_config>", 8,
          "\xC3\xA9\xC3\xA9\xF0\x9F\x8E\xB9\xF4\x8F\xBF\xBF\n" },
        { "comments and processing instructions in the root",
          "<main_config><!-- <gui_size data=\"4\"/> --><?app x=\"<gui_size data='6'/>\"?>"
          "<gui_size data=\"10\"/><?app?>text</main_config>",
          10, "" },
        { "CDATA and text in the root",
          "<main_config>text<![CDATA[<gui_size data=\"4\"/>]]><gui_size data=\"10\"/>more</main_config>", 10, "" },
        { "other elements at any depth",
          "<main_config><x><gui_size data=\"4\"/><y><preset_author data=\"no\"/></y></x><gui_size data=\"10\"/>"
          "<other/></main_config>",
          10, "" },
        { "markup before and after the root",
          "<?app?><!-- c --><main_config><gui_size data=\"10\"/></main_config><!-- after --><?x?>\r\n", 10, "" },
        { "a byte-order mark, a declaration, single quotes and blanks",
          "\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8' standalone='yes'?>\n<main_config >\n"
          " <gui_size  data = '10' />\n</main_config >\n",
          10, "" },
        { "blanks around the number, which the attribute reading makes spaces",
          "<main_config><gui_size data=\"\t10\n\"/></main_config>", 10, "" },
        { "a prefixed attribute beside \"data\"", "<main_config><gui_size x:data=\"4\" data=\"10\"/></main_config>", 10,
          "" },
        { "ISO-8859-1 as declared",
          "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><main_config><preset_author data=\"Zo\xEB\"/>"
          "</main_config>",
          8, "Zo\xC3\xAB" },
        { "UTF-16, low byte first", utf16WithByteOrderMark(utf16, true), 10, "Zo\xC3\xAB" },
        { "UTF-16, high byte first", utf16WithByteOrderMark(utf16, false), 10, "Zo\xC3\xAB" },
        { "nested 9,000 deep", kvn::test::nestedSettings(9000), 12, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Nothing is reset between cases, so an author left from one case would show up in the
        // next, which expects an empty one.
        EXPECT_TRUE(settings().readFromText(c.text));
        // The extra parentheses keep the macro from splitting its arguments at the commas inside
        // the braces.
        EXPECT_EQ(Values::of(settings()), (Values { c.guiSize, false, true, false, c.author }));
    }
}

// What the file is written with is read back: the author as it was, without the characters XML
// cannot hold and cut to the length the file keeps (either would make the whole file unreadable),
// and the other settings with it.
TEST_F(SettingsFile, AnAuthorReadsBackAsWrittenWithoutWhatXmlCannotHold)
{
    // Line ends and tabs have to be written as references, because an XML reader turns raw ones in
    // an attribute into spaces. The control characters 01 and 1F are dropped, while 7F is allowed
    // in XML and stays. The length limit counts characters and not bytes: a text of four-byte
    // letters, one over the limit, loses exactly one whole letter.
    const struct
    {
        const char* name;
        // The author given to the settings, and the one expected after saving and loading.
        std::string written, read;
    } cases[] = {
        { "markup characters and a non-ASCII letter", "Ann & Bo <\"q\"> 'x' \xc3\xbc",
          "Ann & Bo <\"q\"> 'x' \xc3\xbc" },
        { "line ends and a tab", "Line\nbreak\tand\r\nreturn", "Line\nbreak\tand\r\nreturn" },
        { "letters from beyond the first plane", "\xE6\x97\xA5 \xF0\x9F\x8E\xB9 \xF4\x8F\xBF\xBF",
          "\xE6\x97\xA5 \xF0\x9F\x8E\xB9 \xF4\x8F\xBF\xBF" },
        { "control characters", "A\x01" "B\x1F" "C\x7F", "ABC\x7F" },
        { "an encoded surrogate", "A\xED\xA0\x80" "B", "AB" },
        { "U+FFFE and U+FFFF", "A\xEF\xBF\xBE" "B\xEF\xBF\xBF", "AB" },
        // Each '^' is written as a reference of five bytes: the whole would be too large to read.
        { "an author too long for the file", std::string(20000, '^'),
          std::string(kvn::QuorvaneConfigFileManager::longestSavedAuthor, '^') },
        { "the longest author of letters beyond the first plane",
          repeated("\xF4\x8F\xBF\xBF", kvn::QuorvaneConfigFileManager::longestSavedAuthor + 1),
          repeated("\xF4\x8F\xBF\xBF", kvn::QuorvaneConfigFileManager::longestSavedAuthor) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Zoom and tour are moved off their defaults, so a file made unreadable by the author
        // would show up as 8 and false.
        settings().gui_size = 12;
        settings().tour_taken = true;
        settings().preset_author = c.written;
        settings().saveDataToFile();

        // Memory still holds the author as it was set. The load replaces it with what the file
        // kept, which is what the comparison is about.
        settings().loadFromFile();
        // The other two settings were not touched and are expected at their defaults, modulated
        // off and the warning on.
        EXPECT_EQ(Values::of(settings()), (Values { 12, false, true, true, c.read }));
    }
}
