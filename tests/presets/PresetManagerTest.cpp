/*
 * Tests the preset store against real files and a real SQLite database. Constructing a
 * PresetManager is itself the act under test in many cases: it opens or creates presets.db,
 * indexes the files of the preset folder and drops rows whose files are gone. Those tests
 * therefore write files first and construct the store afterwards, twice where a reopening matters.
 * Results are compared as text from the fixture's sqlite(), with a bar between columns and a line
 * break after each row, or as rows of requestMetaDataVector. The condition FACTORY = 0 leaves the
 * factory presets out of a result.
 */
#include "toolkit/OddFiles.h"
#include "HeldDatabase.h"
#include "PresetStoreFixture.h"

#include <sqlite3.h>
#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <thread>

namespace
{
using kvn::PresetManager;

// In a statement glued together from strings, the quote would end the literal and the rest would
// drop the table; bound as a value it is just an odd name.
const std::string injection = "x'); DROP TABLE PRESETS;--";

TEST_F(PresetStoreTest, FirstOpeningCreatesTheTableAndIndexesOnlyValidUserFiles)
{
    writeUserPreset(indexDocument("Warm Pad", "Ann", "soft", "2024-02-03 04:05", "Pads"));
    writeUserPreset(indexDocument("Grüße aus Köln", "Jörg"));
    // The entries down to folder.json fail in different ways: text cut off, strings absent, a
    // number where the author's text belongs, an array instead of an object, and a directory with
    // a preset's extension.
    writeFile(presetFolder().getChildFile("broken.json"), "{\"non_audio\": ");
    writeFile(presetFolder().getChildFile("missing.json"), R"({"non_audio":{"string":{"preset_name":"missing"}}})");
    auto numberName = indexDocument("numeric");
    numberName["non_audio"]["string"]["preset_author"] = 7;
    writeUserPreset(numberName);
    writeFile(presetFolder().getChildFile("array.json"), "[1, 2, 3]");
    presetFolder().getChildFile("folder.json").createDirectory();
    // Files that the naming rule does not give for their preset name can be neither loaded nor
    // deleted from the browser, so they get no row.
    writeFile(presetFolder().getChildFile("sub").getChildFile("Nested.json"), indexDocument("Nested").dump());
    writeFile(presetFolder().getChildFile("renamed.json"), indexDocument("Original Name").dump());

    const PresetManager store;

    // .schema is a command of the sqlite3 shell that prints the stored CREATE text, so spacing and
    // column order are part of the check. The decoder test below passes its values in the same
    // order.
    EXPECT_EQ(sqlite(".schema PRESETS"), "CREATE TABLE PRESETS(NAME TEXT PRIMARY KEY NOT NULL,AUTHOR TEXT,COMMENT TEXT,"
                                         "DATE TEXT,FAVOURITE INTEGER,FACTORY INTEGER NOT NULL,CATEGORY TEXT);\n");
    EXPECT_EQ(sqlite("SELECT NAME,AUTHOR,COMMENT,DATE,FAVOURITE,FACTORY,CATEGORY FROM PRESETS WHERE FACTORY = 0 ORDER BY NAME"),
              "Grüße aus Köln|Jörg||2024-01-01 12:00|0|0|Other\n"
              "Warm Pad|Ann|soft|2024-02-03 04:05|0|0|Pads\n");
}

TEST_F(PresetStoreTest, ReopeningKeepsRowsAndStarsAndDropsRowsOfDeletedFiles)
{
    const std::vector<std::string> names { "Grüße aus Köln", "It's \"quoted\"", injection, "Plain" };
    for (const auto& name : names)
        writeUserPreset(indexDocument(name));
    std::string firstCount;
    {
        PresetManager store;
        for (const auto& name : names)
            store.setFavourite(name, true);
        // One fewer than now, because exactly the row of "Plain" should go. The subtraction runs
        // in SQL since sqlite() returns text, which is later compared as it is.
        firstCount = sqlite("SELECT count(*) - 1 FROM PRESETS");
    }
    PresetManager::fileForName("Plain").deleteFile();

    const PresetManager reopened;
    EXPECT_EQ(sqlite("SELECT NAME,FAVOURITE FROM PRESETS WHERE FACTORY = 0 ORDER BY NAME"),
              "Grüße aus Köln|1\nIt's \"quoted\"|1\n" + injection + "|1\n");
    EXPECT_EQ(sqlite("SELECT count(*) FROM PRESETS"), firstCount);
}

TEST_F(PresetStoreTest, AnExistingRowIsNeverChanged)
{
    PresetManager store;
    // The first writer of a name keeps it: NAME is the primary key, and neither the file nor the
    // last call, which even passes another factory flag, may touch the row or its star.
    store.addPresetToDB("Shared", "Factory Author", "", "2022-01-01 00:00", "Sync to Track", true);
    store.setFavourite("Shared", true);
    // A user file saved under the name of a factory preset, then saved again with other texts.
    store.addOrUpdatePresetFromFile(writeUserPreset(indexDocument("Shared", "User")));
    store.addPresetToDB("Shared", "Third", "c", "2030-01-01 00:00", "Bass", false);

    EXPECT_EQ(sqlite("SELECT NAME,AUTHOR,COMMENT,DATE,FAVOURITE,FACTORY,CATEGORY FROM PRESETS WHERE NAME = 'Shared'"),
              "Shared|Factory Author||2022-01-01 00:00|1|1|Sync to Track\n");
}

TEST_F(PresetStoreTest, IndexingAFileSaysWhetherItsRowIsThere)
{
    PresetManager store;
    const auto file = writeUserPreset(indexDocument("Kept"));
    // The store waits two seconds for a busy database; this test needs not.
    sqlite3_busy_timeout(store.db, 20);

    struct Case
    {
        const char* label;
        juce::File file;
        const char* heldBy; // a transaction of another connection during the call, or none
        bool listed;
    };
    // The order matters. While "Kept" has no row, both locks keep it from being stored and the
    // answer is false. Once the third case has stored it, a writer no longer matters: BEGIN
    // IMMEDIATE lets others read, so the row is found and the answer is true without a write.
    const Case cases[] = {
        { "a new name while another writer holds the database", file, "BEGIN IMMEDIATE", false },
        { "a new name while another connection holds even its readers out", file, "BEGIN EXCLUSIVE", false },
        { "a new name", file, nullptr, true },
        { "a name with its row", file, nullptr, true },
        { "a name with its row while another writer holds the database", file, "BEGIN IMMEDIATE", true },
        { "not a preset document", writeFile(presetFolder().getChildFile("broken.json"), "{\"non_audio\": "), nullptr, false },
        { "a file not named after its preset", writeFile(presetFolder().getChildFile("renamed.json"), indexDocument("Other").dump()),
          nullptr, false },
    };
    for (const auto& c : cases)
    {
        // Declared inside the loop, so the other connection's transaction ends with its round and
        // the next case meets a free database.
        std::optional<kvn::test::HeldDatabase> other;
        if (c.heldBy != nullptr)
        {
            other.emplace(c.heldBy);
            ASSERT_TRUE(other->held) << c.label;
        }
        EXPECT_EQ(store.addOrUpdatePresetFromFile(c.file), c.listed) << c.label;
    }
    EXPECT_EQ(sqlite("SELECT NAME FROM PRESETS WHERE FACTORY = 0"), "Kept\n");
}

// Names that differ only in what the naming rule replaces share a file, so a reopening reads
// the file of an indexed name again when the name holds a '_': the name inside may be the other.
TEST_F(PresetStoreTest, AFileTwoNamesShareIsReadAtEveryOpening)
{
    // Both names map to a_b.json. The first opening stores a_b; the file is then overwritten with
    // a\b inside, and the second opening adds that row while a_b stays, since its file still
    // exists. In byte order the backslash (0x5C) comes before the underscore (0x5F).
    writeUserPreset(indexDocument("a_b"));
    {
        const PresetManager store;
    }
    writeUserPreset(indexDocument("a\\b"));

    const PresetManager reopened;
    EXPECT_EQ(sqlite("SELECT NAME FROM PRESETS WHERE FACTORY = 0 ORDER BY NAME"), "a\\b\na_b\n");
}

TEST_F(PresetStoreTest, QuotesAndSqlInTextsAreStoredAsTheyAre)
{
    {
        PresetManager store;
        store.addPresetToDB(injection, "a'b", "--", "'", "\"; DELETE FROM PRESETS; --", false);
        store.addOrUpdatePresetFromFile(writeUserPreset(indexDocument("O'Brien", injection)));
        std::vector<PresetMetaData> rows;
        // The search finds one row by its author and the other by its name, which a search text
        // pasted into the statement could not do.
        store.requestMetaDataVector(injection, false, 6, true, rows);
        EXPECT_EQ(namesOf(rows), (std::vector<std::string> { "O'Brien", injection }));
    }
    EXPECT_EQ(sqlite("SELECT NAME,AUTHOR,CATEGORY FROM PRESETS WHERE FACTORY = 0 ORDER BY NAME"),
              "O'Brien|" + injection + "|Other\n" + injection + "|a'b|\"; DELETE FROM PRESETS; --\n");
}

TEST_F(PresetStoreTest, NullColumnsDecodeAsEmptyTextsAndClearFlags)
{
    PresetManager store;
    // Only NAME and FACTORY are declared NOT NULL, so such a row is legal. It is inserted past the
    // store, and reading it has to give empty texts and cleared flags in place of the NULLs.
    sqlite("INSERT INTO PRESETS(NAME,AUTHOR,COMMENT,DATE,FAVOURITE,FACTORY,CATEGORY) "
           "VALUES('Hand Made',NULL,NULL,NULL,NULL,0,NULL)");

    std::vector<PresetMetaData> rows;
    store.requestMetaDataVector("Hand", false, 6, true, rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "Hand Made");
    EXPECT_EQ(rows[0].author, "");
    EXPECT_EQ(rows[0].date, "");
    EXPECT_EQ(rows[0].category, "");
    EXPECT_FALSE(rows[0].favourite);
    EXPECT_FALSE(rows[0].factory);
}

TEST_F(PresetStoreTest, DecodersReadColumnsByPositionAndIgnoreANullContext)
{
    // The values stand in the order of the table's columns. The expected "NADK" joins name,
    // author, date and category and skips the comment in third place, so a decoder that took the
    // date from there would give "NACK". The column names are all null, which shows that the
    // decoder does not go by them.
    char name[] = "N", author[] = "A", comment[] = "C", date[] = "D", yes[] = "1", no[] = "0", category[] = "K";
    char* values[] = { name, author, comment, date, yes, no, category };
    char* columnNames[7] {};
    // Returning 0 tells sqlite3_exec to go on with the next row; any other value would abort the
    // query.
    EXPECT_EQ(PresetManager::selectCallback(nullptr, 7, values, columnNames), 0);

    std::vector<PresetMetaData> rows;
    EXPECT_EQ(PresetManager::selectCallback(&rows, 7, values, columnNames), 0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name + rows[0].author + rows[0].date + rows[0].category, "NADK");
    EXPECT_TRUE(rows[0].favourite);
    EXPECT_FALSE(rows[0].factory);
}

// A database file that exists without the table, as a crash right after its creation leaves it,
// gets the table instead of leaving the browser empty for good; a file that is no database at
// all leaves the store empty but working.
TEST_F(PresetStoreTest, AnEmptyDatabaseFileGetsTheTable)
{
    // SQLite treats a file of no bytes as a new, empty database, so opening succeeds and only the
    // table is lacking.
    PresetManager::getDatabaseFile().replaceWithData("", 0);
    writeUserPreset(indexDocument("After Crash"));

    const PresetManager store;
    EXPECT_EQ(sqlite("SELECT NAME FROM PRESETS WHERE FACTORY = 0"), "After Crash\n");
}

TEST_F(PresetStoreTest, AFileThatIsNoDatabaseLeavesTheStoreEmpty)
{
    // 4096 bytes without SQLite's file header. SQLite notices that when it first reads the file,
    // not when it opens the connection.
    const std::string garbage(4096, 'q');
    PresetManager::getDatabaseFile().replaceWithData(garbage.data(), garbage.size());
    writeUserPreset(indexDocument("Ignored"));

    PresetManager store;
    store.addPresetToDB("Also Ignored", "", "", "", "", false);
    store.setFavourite("Ignored", true);
    // One row is put in first, so an empty result shows that the query clears the vector even when
    // it has no database to ask.
    std::vector<PresetMetaData> rows { PresetMetaData() };
    store.requestMetaDataVector("", false, 6, true, rows);
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(PresetManager::getDatabaseFile().loadFileAsString().toStdString(), garbage);
}

TEST_F(PresetStoreTest, AMissingDataFolderLeavesTheStoreEmpty)
{
    // SQLite creates a missing file but not a missing folder, so with the data folder gone the
    // database cannot be opened, and no file may appear.
    kvn::QuorvaneConfigFileManager::getDataFolder().deleteRecursively();

    PresetManager store;
    std::vector<PresetMetaData> rows { PresetMetaData() };
    store.requestMetaDataVector("", false, 6, true, rows);
    EXPECT_TRUE(rows.empty());
    EXPECT_FALSE(PresetManager::getDatabaseFile().exists());
}

// Another editor or process writing at the same moment makes a statement wait, not fail.
TEST_F(PresetStoreTest, AStarWaitsForAnotherWriterInsteadOfGettingLost)
{
    PresetManager store;
    store.addPresetToDB("Starred", "", "", "", "", false);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(PresetManager::getDatabaseFile().getFullPathName().toRawUTF8(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Holds the lock for 300 ms while setFavourite waits on the main thread, well within the
    // store's two seconds of patience. The connection is used by one thread at a time: the main
    // thread closes it only after join.
    std::thread writer([other]
                       {
                           std::this_thread::sleep_for(std::chrono::milliseconds(300));
                           sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
                       });
    store.setFavourite("Starred", true);
    writer.join();
    sqlite3_close(other);

    EXPECT_EQ(sqlite("SELECT FAVOURITE FROM PRESETS WHERE NAME = 'Starred'"), "1\n");
}

TEST_F(PresetStoreTest, TheFolderScanSurvivesASymbolicLinkCycle)
{
    writeUserPreset(indexDocument("Top"));
    const auto sub = presetFolder().getChildFile("sub");
    sub.createDirectory();
    // The link inside sub leads back to the folder above it, so a scan that followed both would
    // run in circles: sub/loop/sub/loop and on.
    ASSERT_TRUE(presetFolder().createSymbolicLink(sub.getChildFile("loop"), true));

    const PresetManager store;
    EXPECT_EQ(sqlite("SELECT NAME FROM PRESETS WHERE FACTORY = 0"), "Top\n");
}

// Whatever lies in the preset folder, the store opens at once: only the folder's own files are
// looked at (no subfolder, no linked tree), none is read beyond the preset limit, what cannot
// be a preset gets no row and stays as it was, and a file found unindexable is not read again
// at the next opening until it changes.
TEST_F(PresetStoreTest, AnythingInThePresetFolderOpensAtOnceAndIsReadAtMostOnce)
{
    using kvn::SmallFileReader;
    using namespace kvn::test;
    using Status = SmallFileReader::Status;
    writeUserPreset(indexDocument("Good"));
    const auto elsewhere = writeFile(home.folder.getChildFile("elsewhere/passwd"), "root:x:0:0::/root:/bin/sh\n");
    writeFile(presetFolder().getChildFile("sub").getChildFile("Nested.json"), indexDocument("Nested").dump());
    ASSERT_TRUE(juce::File("/usr").createSymbolicLink(presetFolder().getChildFile("usr"), true));
    // A hundred thousand arrays opened one inside the other and never closed: small enough to be
    // read whole, yet a strain on a parser that recurses for each level.
    const std::string deep(100000, '[');

    struct Case
    {
        const char* fileName;
        std::function<bool(const juce::File&)> make;
        Status status;
        size_t bytesRead;
    };
    const auto odd = [&elsewhere](OddFile kind) { return oddFileMaker(kind, elsewhere); };
    // The FIFO and the link to /dev/zero are refused by what they are and the big file by its
    // size, so no byte of them is read. The link to an ordinary file is followed, its 26 bytes are
    // read, and it yields no row as it holds no preset. For Good.json nothing is made: its entry
    // confirms that the file written above is there, and its size is the count to expect.
    const Case cases[] = {
        { "x.json", odd(OddFile::fifo), Status::notRegularFile, 0 },
        { "zero.json", odd(OddFile::linkToDevZero), Status::notRegularFile, 0 },
        { "evil.json", odd(OddFile::linkToFileElsewhere), Status::read, 26 },
        { "huge.json", odd(OddFile::hundredMegabytes), Status::tooLarge, 0 },
        { "deep.json", [&deep](const juce::File& f) { return writeFile(f, deep).existsAsFile(); }, Status::read, deep.size() },
        { "Good.json", [](const juce::File& f) { return f.existsAsFile(); }, Status::read, (size_t) kvn::PresetManager::fileForName("Good").getSize() },
    };
    std::map<std::string, std::string> before;
    for (const auto& c : cases)
    {
        const auto file = presetFolder().getChildFile(c.fileName);
        ASSERT_TRUE(c.make(file)) << c.fileName;
        before[c.fileName] = entryAt(file);
    }
    // Left out of the table because a directory, like sub and the link to /usr, must not appear
    // among the scanned files; the size check below would show it.
    ASSERT_TRUE(makeOddFile(OddFile::directory, presetFolder().getChildFile("dir.json")));

    // A FIFO without a writer blocks whoever opens it for reading, hence finishes(). The new store
    // is built before the assignment destroys the old one, so at a reopening two stores exist for
    // a moment.
    const auto open = [](std::unique_ptr<kvn::PresetManager>& store)
    { return finishes([&store] { store = std::make_unique<kvn::PresetManager>(); }); };
    std::unique_ptr<kvn::PresetManager> store;
    ASSERT_TRUE(open(store));
    EXPECT_EQ(sqlite("SELECT NAME FROM PRESETS WHERE FACTORY = 0"), "Good\n");
    ASSERT_EQ(store->scannedFiles.size(), std::size(cases));
    for (const auto& scanned : store->scannedFiles)
    {
        const auto name = scanned.file.getFileName().toStdString();
        SCOPED_TRACE(name);
        ASSERT_EQ(scanned.file.getParentDirectory(), presetFolder());
        const auto c = std::find_if(std::begin(cases), std::end(cases), [&name](const Case& k) { return name == k.fileName; });
        ASSERT_NE(c, std::end(cases));
        EXPECT_TRUE(scanned.read);
        EXPECT_EQ(scanned.status, c->status);
        EXPECT_EQ(scanned.bytesRead, c->bytesRead);
        EXPECT_LT(scanned.bytesRead, SmallFileReader::presetDocumentLimit);
        EXPECT_EQ(entryAt(scanned.file), before[name]);
    }
    EXPECT_EQ(elsewhere.loadFileAsString(), "root:x:0:0::/root:/bin/sh\n");

    // The next opening reads none of them: they are unchanged, and "Good" has its row.
    ASSERT_TRUE(open(store));
    ASSERT_EQ(store->scannedFiles.size(), std::size(cases));
    for (const auto& scanned : store->scannedFiles)
        EXPECT_FALSE(scanned.read) << scanned.file.getFileName();

    // A changed file is read again, and a preset now.
    writeUserPreset(indexDocument("deep"));
    // The preset named "deep" is saved as deep.json by the naming rule, so it replaces the file of
    // open brackets and is the one entry that differs from the last scan.
    ASSERT_TRUE(open(store));
    EXPECT_EQ(sqlite("SELECT NAME FROM PRESETS WHERE FACTORY = 0 ORDER BY NAME"), "Good\ndeep\n");
    for (const auto& scanned : store->scannedFiles)
        EXPECT_EQ(scanned.read, scanned.file.getFileName() == "deep.json") << scanned.file.getFileName();
}

// A FIFO, a device or a directory in place of presets.db leaves the store without a database,
// as one that cannot be opened: the window opens, nothing is listed, nothing is written there.
TEST_F(PresetStoreTest, AnythingButAFileInPlaceOfTheDatabaseLeavesTheStoreEmpty)
{
    using namespace kvn::test;
    for (const auto kind : { OddFile::fifo, OddFile::linkToDevZero, OddFile::directory })
    {
        SCOPED_TRACE(nameOf(kind));
        const auto database = kvn::PresetManager::getDatabaseFile();
        ASSERT_TRUE(database.deleteRecursively());
        ASSERT_TRUE(makeOddFile(kind, database));
        const auto before = entryAt(database);
        std::unique_ptr<kvn::PresetManager> store;
        ASSERT_TRUE(finishes([&store] { store = std::make_unique<kvn::PresetManager>(); }));
        std::vector<PresetMetaData> rows;
        store->requestMetaDataVector({}, false, 2, true, rows);
        EXPECT_TRUE(rows.empty());
        // The file itself is a valid preset, so the result must name the database as the reason
        // and not the file.
        EXPECT_EQ(store->indexPresetFile(writeUserPreset(indexDocument("Any"))), kvn::PresetManager::Indexing::databaseUnusable);
        EXPECT_EQ(entryAt(database), before);
    }
}

struct NameCase
{
    std::string name;
    std::string fileName;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NameCase. It shows a parameter by its file name, as the raw name may hold tabs and line breaks.
void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.fileName;
}

class PresetFileNames : public PresetStoreTest, public ::testing::WithParamInterface<NameCase>
{
};

// No name leads outside the preset folder, and the file the store looks for is the file a save
// writes: a preset under such a name keeps its row, and loses it when its file is deleted.
TEST_P(PresetFileNames, StayInsideThePresetFolder)
{
    const auto& [name, fileName] = GetParam();
    const auto file = PresetManager::fileForName(name);
    EXPECT_EQ(file.getParentDirectory(), presetFolder());
    EXPECT_EQ(file.getFileName().toStdString(), fileName);

    writeUserPreset(indexDocument(name));
    EXPECT_TRUE(file.existsAsFile());
    {
        // Closed at the end of the block, so that the file is deleted between two openings.
        const PresetManager store;
        EXPECT_EQ(sqlite("SELECT count(*) FROM PRESETS WHERE FACTORY = 0"), "1\n");
    }
    file.deleteFile();
    const PresetManager reopened;
    EXPECT_EQ(sqlite("SELECT count(*) FROM PRESETS WHERE FACTORY = 0"), "0\n");
}

// In these cases slashes, backslashes, tabs and line breaks become '_', as does a tilde at the
// start: "~/x" gives "__x.json". A later tilde, spaces, dots and non-ASCII letters stay, so ".."
// becomes "...json", a plain file name once the extension follows.
INSTANTIATE_TEST_SUITE_P(Names, PresetFileNames,
                         ::testing::Values(NameCase { "../x", ".._x.json" }, NameCase { "/tmp/x", "_tmp_x.json" },
                                           NameCase { "~x", "_x.json" }, NameCase { "~/x", "__x.json" },
                                           NameCase { "a\\b", "a_b.json" }, NameCase { "..", "...json" },
                                           NameCase { ".", "..json" }, NameCase { "tab\tand\nline", "tab_and_line.json" },
                                           NameCase { "Grüße ~ok", "Grüße ~ok.json" }));

// The browser's query: one store, controlled rows in a known insertion order.
class PresetQueries : public PresetStoreTest
{
protected:
    void SetUp() override
    {
        PresetStoreTest::SetUp();
        store = std::make_unique<PresetManager>();
        // Constructing the store also adds factory presets; clearing the table after that leaves
        // exactly the five rows below, whose order of insertion decides ties.
        sqlite("DELETE FROM PRESETS");
        store->addPresetToDB("Alpha", "Zed", "warm pad", "2022-01-02 10:00", "Pads", false);
        store->addPresetToDB("beta", "amy", "it's loud", "2021-05-05 09:00", "Bass", false);
        store->addPresetToDB("Gamma 100%", "Bob", "", "2023-03-03 03:03", "Pads", true);
        store->addPresetToDB("Delta_x", "Bob", "zz", "2020-01-01 00:00", "Drums", false);
        store->addPresetToDB("Ölfass", "Émile", "umlaut", "2022-06-06 06:06", "Other", false);
        store->setFavourite("Alpha", true);
        store->setFavourite("Gamma 100%", true);
        store->setFavourite("beta", true);
        store->setFavourite("beta", false);
    }

    std::vector<std::string> query(const std::string& search, bool favouritesOnly, int sortColumnId, bool ascending)
    {
        // Starts from a stale row that has to be gone afterwards, as results replace the vector's
        // content and are not appended to it.
        std::vector<PresetMetaData> rows { PresetMetaData { "stale", "", "", "", false, false } };
        store->requestMetaDataVector(search, favouritesOnly, sortColumnId, ascending, rows);
        return namesOf(rows);
    }

    std::unique_ptr<PresetManager> store;
};

struct QueryCase
{
    const char* label;
    std::string search;
    bool favouritesOnly;
    // 3 sorts by author, 4 by comment, 5 by date and 7 by category; 6, like the other ids tried
    // here, sorts by name.
    int sortColumnId;
    bool ascending;
    std::vector<std::string> expected;
};

TEST_F(PresetQueries, MatchFilterAndOrderAsTheBrowserAsks)
{
    // Byte order, not alphabetical order: capitals come before "beta", and "Ö", which starts with
    // byte 0xC3 in UTF-8, comes after all ASCII letters.
    const std::vector<std::string> byName { "Alpha", "Delta_x", "Gamma 100%", "beta", "Ölfass" };
    // Ties keep the order of insertion in both directions, so a descending list is not the
    // ascending one reversed: Gamma 100% precedes Delta_x either way, both by Bob. Matching
    // ignores the case of ASCII letters and looks at name, author, comment, date and category;
    // "l_ud" finds beta through "loud" in its comment.
    const QueryCase cases[] = {
        { "name, capitals first", "", false, 6, true, byName },
        { "name descending", "", false, 6, false, { "Ölfass", "beta", "Gamma 100%", "Delta_x", "Alpha" } },
        { "author, ties in insertion order", "", false, 3, true, { "Gamma 100%", "Delta_x", "Alpha", "beta", "Ölfass" } },
        { "author descending, ties in insertion order", "", false, 3, false,
          { "Ölfass", "beta", "Alpha", "Gamma 100%", "Delta_x" } },
        { "comment", "", false, 4, true, { "Gamma 100%", "beta", "Ölfass", "Alpha", "Delta_x" } },
        { "date", "", false, 5, true, { "Delta_x", "beta", "Alpha", "Ölfass", "Gamma 100%" } },
        { "category", "", false, 7, true, { "beta", "Delta_x", "Ölfass", "Alpha", "Gamma 100%" } },
        { "id 0 sorts by name", "", false, 0, true, byName },
        { "id 1 sorts by name", "", false, 1, true, byName },
        { "id 2 sorts by name", "", false, 2, true, byName },
        { "id 8 sorts by name", "", false, 8, true, byName },
        { "name, any case", "ALP", false, 6, true, { "Alpha" } },
        { "author", "bob", false, 6, true, { "Delta_x", "Gamma 100%" } },
        { "comment is searched", "umlaut", false, 6, true, { "Ölfass" } },
        { "date", "2021-05", false, 6, true, { "beta" } },
        { "category", "pads", false, 6, true, { "Alpha", "Gamma 100%" } },
        { "a quote matches literally", "'", false, 6, true, { "beta" } },
        { "% is a wildcard", "%", false, 6, true, byName },
        { "_ is a wildcard", "l_ud", false, 6, true, { "beta" } },
        { "_ matches any one character", "G_mma", false, 6, true, { "Gamma 100%" } },
        { "favourites", "", true, 6, true, { "Alpha", "Gamma 100%" } },
        { "favourites that match", "warm", true, 6, true, { "Alpha" } },
        { "favourites by author", "bob", true, 3, true, { "Gamma 100%" } },
        { "unstarred matches stay out", "loud", true, 6, true, {} },
        { "sql as search text", injection, false, 6, true, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(query(c.search, c.favouritesOnly, c.sortColumnId, c.ascending), c.expected) << c.label;

    // The search made of SQL has removed nothing: the five rows from SetUp are still there.
    EXPECT_EQ(sqlite("SELECT count(*) FROM PRESETS"), "5\n");
}

TEST_F(PresetQueries, RowsCarryTheirColumns)
{
    std::vector<PresetMetaData> rows;
    // The texts of this row differ from one another, so two columns decoded into each other's
    // field would show.
    store->requestMetaDataVector("Gamma", false, 6, true, rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].author, "Bob");
    EXPECT_EQ(rows[0].category, "Pads");
    EXPECT_EQ(rows[0].date, "2023-03-03 03:03");
    EXPECT_TRUE(rows[0].favourite);
    EXPECT_TRUE(rows[0].factory);
}
} // namespace
