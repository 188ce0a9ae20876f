#include "HeldDatabase.h"
#include "PresetStoreFixture.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace juce
{
// JUCE's own dispatch step of the Linux message loop.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

// While another connection holds presets.db (a second host saving a preset, a database tool with
// a transaction open), a user action of the store waits at most one timeout in all, whatever
// number of statements it runs, and what it could not index is indexed at a later opening.
// The waits run on a clock of the test's own: a wait advances it by what it sleeps.
namespace
{
using kvn::BusyWait;
using kvn::PresetManager;
using kvn::test::HeldDatabase;

constexpr int factoryPresetCount = 27;
constexpr int everyWaitOfOneAction = BusyWait::mostWaitsPerAction;

class StoreClock
{
public:
    BusyWait::Timing timing()
    {
        return { [this] { return now; },
                 [this](double ms)
                 {
                     now += ms;
                     ++waits;
                     slept += ms;
                     afterWait();
                 } };
    }

    double now = 1000.0;
    int waits = 0;
    double slept = 0.0;
    std::function<void()> afterWait = [] {};
};

class BusyIndexTest : public PresetStoreTest
{
protected:
    // The index as a first opening leaves it: the factory rows.
    void SetUp() override
    {
        PresetStoreTest::SetUp();
        const PresetManager first;
    }

    static std::vector<PresetMetaData> browse(PresetManager& store)
    {
        std::vector<PresetMetaData> rows;
        store.requestMetaDataVector("", false, 6, true, rows);
        return rows;
    }

    static int userRows()
    {
        return std::stoi(sqlite("SELECT count(*) FROM PRESETS WHERE FACTORY = 0"));
    }

    // What the message thread does between two user actions: it handles what is posted.
    static void betweenActions()
    {
        while (juce::dispatchNextMessageOnSystemQueue(true))
            ;
    }
};

TEST_F(BusyIndexTest, AnOpeningWaitsAtMostOneTimeoutWhateverItRuns)
{
    struct Case
    {
        const char* heldBy;
        int newUserFiles;     // written since the last opening, each wanting a row
        int waits;            // the opening's, with the first browse in the same action
        size_t rowsBrowsed;   // what the browser lists meanwhile
        size_t filesRead;     // by the folder scan: none while the index cannot even be read
    };
    const Case cases[] = {
        // Readers shut out: the first statement waits the whole timeout, the some thirty others
        // none; nothing is listed.
        { "BEGIN EXCLUSIVE", 2, everyWaitOfOneAction, 0, 0 },
        { "BEGIN EXCLUSIVE", 0, everyWaitOfOneAction, 0, 0 },
        // Only writers shut out: reading needs no wait. The first new row waits the whole
        // timeout, the second none; the factory rows are listed.
        { "BEGIN IMMEDIATE", 2, everyWaitOfOneAction, factoryPresetCount, 2 },
        { "BEGIN IMMEDIATE", 0, 0, factoryPresetCount, 0 },
    };
    int written = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.heldBy) + ", new user files: " + std::to_string(c.newUserFiles));
        for (int i = 0; i < c.newUserFiles; ++i)
            writeUserPreset(indexDocument("User " + std::to_string(written++)));
        {
            const HeldDatabase other(c.heldBy);
            ASSERT_TRUE(other.held);
            StoreClock clock;
            PresetManager store(clock.timing());
            EXPECT_EQ(browse(store).size(), c.rowsBrowsed);
            EXPECT_EQ(std::count_if(store.scannedFiles.begin(), store.scannedFiles.end(),
                                    [](const PresetManager::ScannedFile& f) { return f.read; }),
                      static_cast<std::ptrdiff_t>(c.filesRead));

            EXPECT_EQ(clock.waits, c.waits);
            EXPECT_LE(clock.slept, BusyWait::timeoutMs);
        }
        EXPECT_EQ(userRows(), 0);

        // The lock has gone: the next opening lists every preset, the skipped files too, at once.
        StoreClock clock;
        PresetManager next(clock.timing());
        EXPECT_EQ(browse(next).size(), static_cast<size_t>(factoryPresetCount + written));
        EXPECT_EQ(clock.waits, 0);
        // Back as it was for the next case.
        for (int i = 0; i < written; ++i)
            PresetManager::fileForName("User " + std::to_string(i)).deleteFile();
        next.checkForMissingFiles();
        written = 0;
    }
}

// Every user action may wait one timeout again; the statements of one action share it.
TEST_F(BusyIndexTest, EachUserActionWaitsOneTimeoutAtMost)
{
    const HeldDatabase other("BEGIN EXCLUSIVE");
    ASSERT_TRUE(other.held);
    StoreClock clock;
    PresetManager store(clock.timing());
    ASSERT_EQ(clock.waits, everyWaitOfOneAction);

    struct Action
    {
        const char* name;
        std::function<void()> run;
    };
    const auto file = writeUserPreset(indexDocument("Saved While Busy"));
    const Action actions[] = {
        { "browse", [&store] { EXPECT_TRUE(browse(store).empty()); } },
        { "star", [&store] { EXPECT_FALSE(store.setFavourite("Bolero", true)); } },
        { "save, then browse", [&store, &file]
          {
              EXPECT_EQ(store.indexPresetFile(file), PresetManager::Indexing::databaseBusy);
              EXPECT_TRUE(browse(store).empty());
          } },
        { "delete, then browse", [&store]
          {
              store.checkForMissingFiles();
              EXPECT_TRUE(browse(store).empty());
          } },
    };
    for (const auto& action : actions)
    {
        SCOPED_TRACE(action.name);
        betweenActions();
        clock.waits = 0;
        clock.slept = 0.0;
        action.run();
        EXPECT_EQ(clock.waits, everyWaitOfOneAction);
        EXPECT_LE(clock.slept, BusyWait::timeoutMs);
    }
}

// A lock held for a moment is waited for: the action goes on as if nothing had been in its way.
TEST_F(BusyIndexTest, ABriefLockIsWaitedFor)
{
    writeUserPreset(indexDocument("Written Meanwhile"));
    std::optional<HeldDatabase> other;
    other.emplace("BEGIN EXCLUSIVE");
    ASSERT_TRUE(other->held);
    StoreClock clock;
    clock.afterWait = [&clock, &other]
    {
        if (clock.waits == 3)
            other.reset();
    };

    PresetManager store(clock.timing());

    EXPECT_EQ(clock.waits, 3);
    EXPECT_EQ(browse(store).size(), static_cast<size_t>(factoryPresetCount + 1));
    EXPECT_EQ(sqlite("SELECT NAME FROM PRESETS WHERE FACTORY = 0"), "Written Meanwhile\n");
}
} // namespace
