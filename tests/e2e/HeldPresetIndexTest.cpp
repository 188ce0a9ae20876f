// The preset index held by another process (a second host saving a preset, a database tool with
// a transaction open) while the offline host opens the window of the built bundle and the
// browser: the host is not frozen, and once the lock goes the next opening lists every preset.
// The waits are counted from outside, as strace sees the host's calls: a wait is a sleep of a
// thread between two of its lock attempts on presets.db.

#include "EditorWindowShot.h"
#include "presets/BusyWait.h"
#include "presets/HeldDatabase.h"
#include "presets/PresetManager.h"
#include "toolkit/TemporaryHome.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace kvn::e2e
{
namespace
{
const std::string strace = "/usr/bin/strace";
const std::string patchName = "click:288,35";
constexpr int factoryPresetCount = 27;

// What the traced host did with presets.db.
struct IndexCalls
{
    int openings = 0;
    int refusedLocks = 0;
    int waits = 0;
};

// strace -f writes one call a line, after the thread id and blanks; a call another thread interrupts goes
// on in a "<... name resumed>" line, which starts no call of its own.
IndexCalls indexCallsIn (const std::string& trace, const std::string& databasePath)
{
    enum class Call { lock, sleep, other };
    const auto openedDatabase = "\"" + databasePath + "\", O_RDWR";
    const auto databaseFd = databasePath + ">, F_SETLK";

    IndexCalls calls;
    std::map<std::string, std::vector<Call>> byThread;
    std::istringstream lines (trace);
    for (std::string line; std::getline (lines, line);)
    {
        const auto gap = line.find (' ');
        const auto start = line.find_first_not_of (' ', gap);
        if (start == std::string::npos || line.compare (start, 4, "<...") == 0)
            continue;
        const auto call = line.substr (start);
        auto& sequence = byThread[line.substr (0, gap)];
        if (call.rfind ("openat(", 0) == 0 && call.find (openedDatabase) != std::string::npos)
            ++calls.openings;
        if (call.rfind ("fcntl(", 0) == 0 && call.find (databaseFd) != std::string::npos)
        {
            sequence.push_back (Call::lock);
            calls.refusedLocks += call.find ("= -1 EAGAIN") != std::string::npos ? 1 : 0;
        }
        else if (call.rfind ("clock_nanosleep(", 0) == 0 || call.rfind ("nanosleep(", 0) == 0)
            sequence.push_back (Call::sleep);
        else
            sequence.push_back (Call::other);
    }
    for (const auto& [thread, sequence] : byThread)
        for (size_t i = 1; i + 1 < sequence.size(); ++i)
            calls.waits += sequence[i] == Call::sleep && sequence[i - 1] == Call::lock && sequence[i + 1] == Call::lock;
    return calls;
}

// The host's screenshot command: a picture of the window, then one after a click on the preset
// name; under strace when a trace file is given.
RunResult openWindowAndBrowser (const juce::File& home, const std::string& window, const std::string& browser,
                                const std::optional<std::string>& trace)
{
    std::vector<std::string> arguments;
    if (trace.has_value())
        arguments = { "-f", "-qq", "-y", "--seccomp-bpf", "-e", "trace=openat,fcntl,clock_nanosleep,nanosleep,?poll,ppoll",
                      "-o", *trace, offlineHostPath() };
    const auto picture = [&home] (const std::string& name) { return home.getChildFile (name).getFullPathName().toStdString(); };
    arguments.insert (arguments.end(), { "screenshot", bundlePath(), picture (browser), "--do", "shot:" + picture (window),
                                         "--do", patchName });
    return trace.has_value() ? runProgram (strace, arguments) : runOfflineHost (arguments);
}

std::vector<std::string> indexedNames (const juce::File& database)
{
    std::vector<std::string> names;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2 (database.getFullPathName().toRawUTF8(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        sqlite3_exec (db, "SELECT NAME FROM PRESETS ORDER BY NAME",
                      [] (void* out, int, char** values, char**)
                      {
                          static_cast<std::vector<std::string>*> (out)->push_back (values[0] != nullptr ? values[0] : "");
                          return 0;
                      },
                      &names, nullptr);
    sqlite3_close (db);
    return names;
}

// The pictures of a failed run stay in the build's screenshots folder.
class PicturesKeptOnFailure
{
public:
    explicit PicturesKeptOnFailure (const juce::File& folder) : pictures (folder) {}

    ~PicturesKeptOnFailure()
    {
        if (! ::testing::Test::HasFailure())
            return;
        screenshotFolder().createDirectory();
        for (const auto& png : pictures.findChildFiles (juce::File::findFiles, false, "*.png"))
            png.copyFileTo (screenshotFolder().getChildFile ("held_index_" + png.getFileName()));
    }

private:
    juce::File pictures;
};

void writeUserPreset (const std::string& name)
{
    const nlohmann::json document { { "non_audio",
                                      { { "string",
                                          { { "preset_name", name },
                                            { "preset_author", "Someone" },
                                            { "preset_comment", "" },
                                            { "preset_date", "2024-01-01 12:00" },
                                            { "preset_category", "Other" } } } } } };
    const auto text = document.dump();
    const auto file = PresetManager::fileForName (name);
    file.getParentDirectory().createDirectory();
    file.replaceWithData (text.data(), text.size());
}
} // namespace

TEST (HeldPresetIndex, TheWindowAndTheBrowserOpenWithOneTimeoutOfWaitsAndTheNextOpeningListsEveryPreset)
{
    ASSERT_TRUE (juce::File (strace).existsAsFile()) << "the test counts the host's waits with strace (Debian package strace)";
    TemporaryHome home;
    const PicturesKeptOnFailure kept (home.folder);
    writeSettings (home.folder, 8);
    // A first opening makes the index; the user presets come after it, so only a later opening can list them.
    ASSERT_EQ (openWindowAndBrowser (home.folder, "first.png", "first_browser.png", std::nullopt).exitCode, 0);
    const std::vector<std::string> userPresets { "Late Arrival", "Saved Elsewhere" };
    for (const auto& name : userPresets)
        writeUserPreset (name);
    const auto database = PresetManager::getDatabaseFile();
    ASSERT_EQ (indexedNames (database).size(), (size_t) factoryPresetCount);

    const auto trace = home.folder.getChildFile ("host.trace").getFullPathName().toStdString();
    juce::Image held, heldBrowser;
    {
        const test::HeldDatabase other ("BEGIN EXCLUSIVE");
        ASSERT_TRUE (other.held);
        const auto run = openWindowAndBrowser (home.folder, "held.png", "held_browser.png", trace);
        ASSERT_EQ (run.exitCode, 0) << run.err;
        std::cout << run.out;

        held = juce::ImageFileFormat::loadFrom (home.folder.getChildFile ("held.png"));
        heldBrowser = juce::ImageFileFormat::loadFrom (home.folder.getChildFile ("held_browser.png"));
        ASSERT_TRUE (held.isValid());
        EXPECT_EQ (held.getWidth(), 144 * 8);
        EXPECT_GT (differingShare (held, heldBrowser), 0.2) << "the browser did not open";

        // Every opening of the window (a JUCE host opens one more to ask whether there is an
        // editor) waits at most one timeout in all, instead of one per statement; the click on
        // the preset name waits no more.
        const auto calls = indexCallsIn (juce::File (trace).loadFileAsString().toStdString(),
                                         database.getFullPathName().toStdString());
        std::cout << "index openings " << calls.openings << ", refused locks " << calls.refusedLocks << ", waits "
                  << calls.waits << "\n";
        EXPECT_GE (calls.openings, 1);
        EXPECT_GE (calls.waits, 1) << "a brief lock is waited for";
        EXPECT_LE (calls.waits, calls.openings * BusyWait::mostWaitsPerAction);
    }

    // The lock has gone: the next opening lists every preset, the two it skipped too.
    const auto run = openWindowAndBrowser (home.folder, "after.png", "after_browser.png", std::nullopt);
    ASSERT_EQ (run.exitCode, 0) << run.err;
    const auto names = indexedNames (database);
    EXPECT_EQ (names.size(), (size_t) factoryPresetCount + userPresets.size());
    for (const auto& name : userPresets)
        EXPECT_NE (std::find (names.begin(), names.end(), name), names.end()) << name;
    const auto listed = juce::ImageFileFormat::loadFrom (home.folder.getChildFile ("after_browser.png"));
    EXPECT_GT (differingShare (heldBrowser, listed), 0.05) << "the browser lists nothing";
}
} // namespace kvn::e2e
