/*
 * Checks a size-limited file reader and its change stamp against real files, links and special
 * entries made in a temporary home. The first test walks a table: a row's make function builds an
 * entry at a fresh path, the reader runs on it, and status, byte counts and the untouched entry
 * are compared with what the row expects. The second test alters one file in steps and compares
 * stamps taken before and after.
 */
#include "engine/SmallFileReader.h"
#include "toolkit/OddFiles.h"
#include "toolkit/TemporaryHome.h"

using kvn::SmallFileReader;
using namespace kvn::test;

namespace
{
using Status = SmallFileReader::Status;

// Gives a failed comparison readable names instead of bare numbers.
const char* statusName(Status status)
{
    switch (status)
    {
        case Status::read: return "read";
        case Status::missing: return "missing";
        case Status::notRegularFile: return "notRegularFile";
        case Status::tooLarge: return "tooLarge";
        case Status::failed: return "failed";
    }
    return "";
}
} // namespace

// Whatever lies at the path, the reader returns at once, reads a regular file only, and never
// takes more than its limit from any file.
TEST(SmallFileReader, ReadsOnlyRegularFilesBelowTheLimit)
{
    TemporaryHome home;
    constexpr size_t limit = 1000;
    // Lies outside the folder the cases write to, so the link row has to read through to another
    // place.
    const auto elsewhere = home.folder.getChildFile("elsewhere/passwd");
    elsewhere.getParentDirectory().createDirectory();
    const std::string passwd = "root:x:0:0::/root:/bin/sh\n";
    ASSERT_TRUE(elsewhere.replaceWithData(passwd.data(), passwd.size()));
    const auto folder = home.folder.getChildFile("data");
    folder.createDirectory();

    struct Case
    {
        const char* name;
        std::function<bool(const juce::File&)> make;
        Status status;
        // Counts what was taken from the file, which can differ from what is handed back: the maps
        // row takes 1000 bytes and returns none.
        size_t bytesRead;
    };
    const auto odd = [&elsewhere](OddFile kind) { return oddFileMaker(kind, elsewhere); };
    // The size is captured by value, because the inner lambda outlives the call that made it.
    const auto text = [](size_t size) {
        return [size](const juce::File& f) { return f.replaceWithText(juce::String::repeatedString("x", (int) size)); };
    };
    // The limit itself is already too much: 999 bytes are read, while 1000 give tooLarge with
    // nothing taken.
    const Case cases[] = {
        { "small file", text(12), Status::read, 12 },
        { "empty file", text(0), Status::read, 0 },
        { "one byte below the limit", text(limit - 1), Status::read, limit - 1 },
        { "at the limit", text(limit), Status::tooLarge, 0 },
        { nameOf(OddFile::hundredMegabytes), odd(OddFile::hundredMegabytes), Status::tooLarge, 0 },
        { nameOf(OddFile::fifo), odd(OddFile::fifo), Status::notRegularFile, 0 },
        { nameOf(OddFile::linkToDevZero), odd(OddFile::linkToDevZero), Status::notRegularFile, 0 },
        { nameOf(OddFile::linkToFileElsewhere), odd(OddFile::linkToFileElsewhere), Status::read,
          passwd.size() },
        { nameOf(OddFile::directory), odd(OddFile::directory), Status::notRegularFile, 0 },
        { "dangling link", [](const juce::File& f) { return ::symlink("/nonexistent/x", f.getFullPathName().toRawUTF8()) == 0; },
          Status::notRegularFile, 0 },
        { "nothing", [](const juce::File&) { return true; }, Status::missing, 0 },
        // A regular file that tells a size of 0 and holds more: reading stops at the limit.
        { "link to /proc/self/maps",
          [](const juce::File& f) { return ::symlink("/proc/self/maps", f.getFullPathName().toRawUTF8()) == 0; },
          Status::tooLarge, limit },
    };

    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto path = folder.getChildFile("case" + juce::String(index++));
        ASSERT_TRUE(c.make(path));
        // Taken after make, so a later difference can come from the read alone.
        const auto before = entryAt(path);

        SmallFileReader::Result result;
        // Opening a fifo that has no writer can block, so the read must end within finishes.
        ASSERT_TRUE(finishes([&] { result = SmallFileReader::read(path, limit); }));

        EXPECT_STREQ(statusName(result.status), statusName(c.status));
        EXPECT_EQ(result.bytesRead, c.bytesRead);
        EXPECT_LE(result.bytesRead, limit);
        EXPECT_EQ(result.bytes.size(), c.status == Status::read ? c.bytesRead : 0u);
        EXPECT_EQ(entryAt(path), before);
    }
    EXPECT_EQ(elsewhere.loadFileAsString().toStdString(), passwd);
}

// The stamp tells a file changed in size, time or identity from one left as it was.
TEST(SmallFileReader, StampChangesWithTheFile)
{
    TemporaryHome home;
    const auto file = home.folder.getChildFile("a.json");
    ASSERT_TRUE(file.replaceWithText("one"));
    const auto first = SmallFileReader::stampOf(file);
    EXPECT_TRUE(first.exists);
    EXPECT_EQ(SmallFileReader::read(file, 100).stamp, first);
    EXPECT_EQ(SmallFileReader::stampOf(file), first);

    // Changes the time alone; the text stays "one".
    ASSERT_TRUE(file.setLastModificationTime(juce::Time(2001, 1, 1, 12, 0)));
    const auto touched = SmallFileReader::stampOf(file);
    EXPECT_NE(touched, first);
    // Now the size differs as well, five bytes after three.
    ASSERT_TRUE(file.replaceWithText("three"));
    EXPECT_NE(SmallFileReader::stampOf(file), touched);
    EXPECT_FALSE(SmallFileReader::stampOf(home.folder.getChildFile("none")).exists);
}
