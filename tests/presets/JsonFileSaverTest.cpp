/*
 * Saves small documents into a temporary folder and checks the bytes on disk, the folder's
 * contents and the reported results. The fixture puts its own callback in place of the overwrite
 * question: it records the file and keeps the answer function, which is called at once or later by
 * the test. Each finished save then adds its outcome to the results, so a save that never reports
 * shows up as a missing entry.
 */
#include "presets/JsonFileSaver.h"
#include "toolkit/TemporaryHome.h"
#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>
#include <vector>

namespace
{
using json = nlohmann::json;
using kvn::JsonFileSaver;

// Answers the overwrite question as the test says, now or later, and records who was asked.
class JsonFileSaverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saver.askOverwrite = [this](const juce::File& file, std::function<void(bool)> answer)
        {
            asked.push_back(file);
            pending.push_back(std::move(answer));
            if (answerAtOnce)
                pending.back()(reply);
        };
    }

    void TearDown() override
    {
        // The saver is a shared instance that outlives the fixture, and the callback set above
        // captures this, so it must not stay installed after the test.
        saver.askOverwrite = JsonFileSaver::askWithAlertWindow;
    }

    void save(const juce::File& file, const json& value)
    {
        saver.saveToLocation(file.getFullPathName(), value, [this](bool written) { results.push_back(written); });
    }

    juce::File fileWith(const juce::String& name, const std::string& bytes) const
    {
        const auto file = home.folder.getChildFile(name);
        file.replaceWithData(bytes.data(), bytes.size());
        return file;
    }

    static std::string bytesOf(const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData(block);
        return block.toString().toStdString();
    }

    juce::StringArray folderEntries() const
    {
        juce::StringArray names;
        // Lists everything in the folder, so that a temporary file left behind by a save shows up
        // in the comparisons. The names are sorted because a directory listing has no guaranteed
        // order.
        for (const auto& entry : home.folder.findChildFiles(juce::File::findFilesAndDirectories, false))
            names.add(entry.getFileName());
        names.sort(false);
        return names;
    }

    TemporaryHome home;
    JsonFileSaver& saver = JsonFileSaver::getInstance();
    bool answerAtOnce = true;
    bool reply = true;
    std::vector<juce::File> asked;
    std::vector<std::function<void(bool)>> pending;
    std::vector<bool> results;
};

const json sample = { { "name", "Grüße" }, { "list", { 1, 2.5, "x" } }, { "a", nullptr } };

TEST_F(JsonFileSaverTest, WritesANewFileWithoutAskingAsCompactUtf8)
{
    const auto file = home.folder.getChildFile("new.json");
    save(file, sample);

    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(results, std::vector<bool> { true });
    // The keys come out in alphabetical order, not in the order of the sample, because
    // nlohmann::json keeps objects sorted by key.
    EXPECT_EQ(bytesOf(file), R"({"a":null,"list":[1,2.5,"x"],"name":"Grüße"})");
    EXPECT_EQ(folderEntries(), juce::StringArray { "new.json" });
}

TEST_F(JsonFileSaverTest, ReplacesAnExistingLongerFileWhollyAfterOk)
{
    // Much longer than the new document, so that any old bytes left after its end would be
    // noticed.
    const auto file = fileWith("old.json", std::string(5000, '#'));
    save(file, sample);

    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], file);
    EXPECT_EQ(results, std::vector<bool> { true });
    EXPECT_EQ(bytesOf(file), sample.dump());
    EXPECT_EQ(folderEntries(), juce::StringArray { "old.json" });
}

TEST_F(JsonFileSaverTest, DecliningKeepsTheOldBytesAndStillFinishes)
{
    reply = false;
    const auto file = fileWith("keep.json", "old content");
    save(file, sample);

    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(results, std::vector<bool> { false });
    EXPECT_EQ(bytesOf(file), "old content");
}

// Two editors may both wait for their question; each answer writes its own document to its own file.
TEST_F(JsonFileSaverTest, SavesWaitingForTheirAnswersKeepTheirOwnDocuments)
{
    answerAtOnce = false;
    const auto first = fileWith("first.json", "1");
    const auto second = fileWith("second.json", "2");
    save(first, { { "editor", 1 } });
    save(second, { { "editor", 2 } });
    EXPECT_EQ(bytesOf(first), "1");
    EXPECT_TRUE(results.empty());

    // Answered in reverse order: a saver that remembered only the latest document or file would
    // write the wrong one here.
    pending[1](true);
    pending[0](true);
    EXPECT_EQ(bytesOf(first), R"({"editor":1})");
    EXPECT_EQ(bytesOf(second), R"({"editor":2})");
    EXPECT_EQ(results, (std::vector<bool> { true, true }));
}

// A write that fails half way (here: the disk is full after 1000 bytes) must not cost the user
// the preset the file held before.
TEST_F(JsonFileSaverTest, AFailedWriteLeavesTheOldFile)
{
    const auto file = fileWith("preset.json", "the old preset");
    const json big = { { "payload", std::string(20000, 'z') } };

    rlimit previous {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Writing past the file size limit raises SIGXFSZ, which ends the process by default. Ignored,
    // it lets the write fail with an error that the saver can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    // Only the soft limit is lowered; an unprivileged process could not raise the hard limit
    // again.
    limited.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    save(file, big);
    // The limit holds for the whole process, so it is lifted before the checks, which may write
    // output of their own.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(results, std::vector<bool> { false });
    EXPECT_EQ(bytesOf(file), "the old preset");
    EXPECT_EQ(folderEntries(), juce::StringArray { "preset.json" });
}

TEST_F(JsonFileSaverTest, TargetsThatCannotBeWrittenChangeNothing)
{
    const auto folder = home.folder.getChildFile("folder.json");
    folder.createDirectory();
    save(home.folder.getChildFile("missing").getChildFile("x.json"), sample);
    save(folder, sample);
    // Called directly because save() passes a full path, and this case needs a relative one.
    saver.saveToLocation("relative.json", sample, [this](bool written) { results.push_back(written); });

    const auto keep = fileWith("keep.json", "kept");
    // These bytes are not valid UTF-8, so nlohmann::json throws when it turns the document into
    // text. The save must report false instead, and do so before asking about the existing file,
    // as the empty asked list shows.
    save(keep, { { "name", std::string("\xff\xfe broken") } });

    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(results, (std::vector<bool> { false, false, false, false }));
    EXPECT_EQ(bytesOf(keep), "kept");
    EXPECT_TRUE(folder.isDirectory());
    EXPECT_EQ(folderEntries(), (juce::StringArray { "folder.json", "keep.json" }));
}

TEST(JsonFileSaverPaths, ChosenNamesGetTheExtensionUnlessTheyEndWithIt)
{
    // The extension is appended, never exchanged, and the match is case-sensitive: x.JSON becomes
    // x.JSON.json. Only the end of the name counts, so x.json.bak gets it too.
    const std::pair<const char*, const char*> cases[] = {
        { "/a/x", "/a/x.json" },
        { "/a/x.JSON", "/a/x.JSON.json" },
        { "/a/x.json", "/a/x.json" },
        { "/a/x.json.bak", "/a/x.json.bak.json" },
    };
    for (const auto& [chosen, saved] : cases)
        EXPECT_EQ(JsonFileSaver::withJsonExtension(chosen), saved) << chosen;
}
} // namespace
