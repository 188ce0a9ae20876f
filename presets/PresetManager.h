#pragma once

#include "engine/SmallFileReader.h"
#include "presets/BusyWait.h"
#include <juce_core/juce_core.h>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

struct sqlite3;

// One row of the preset index as the browser shows it (the comment is searched, never shown).
struct PresetMetaData
{
    std::string name;
    std::string author;
    std::string category;
    std::string date;
    bool favourite = false;
    bool factory = false;
};

namespace kvn
{
// One column of the table PRESETS.
struct ColumnDef
{
    std::string name;
    std::string sqlType;
    bool nullable = true;
};

// The factory presets: their resource names and the embedded bytes, which stay owned by the
// resource catalogue.
class FactoryPresetData
{
public:
    struct Entry
    {
        std::string name;
        const char* data = nullptr;
        int size = 0;
    };

    // Looks the resource up with its blanks written as '_' ("Haunted Mansion_json" finds
    // "Haunted_Mansion_json") and appends it under the name as given.
    void addData(const std::string& resourceName);
    // The 27 factory presets, in the byte order of their names, each as "<preset name>_json".
    static FactoryPresetData embedded();

    std::vector<Entry> entries;
};

// The index of every preset the browser lists: the factory presets and the user preset files,
// in the SQLite database presets.db of the per-user data folder. One store lives with each
// editor window and brings the index up to date when it is built. Message thread only.
//
// An index that another connection holds is waited for briefly, at most one timeout per user
// action (see BusyWait); a statement still refused then is skipped, and what it would have
// indexed is indexed at a later opening.
//
// Every value from a user, a preset file or the database enters SQL as a bound parameter;
// column names and sort directions come from fixed tables.
class PresetManager
{
public:
    // Whether a preset file got its row, and why not.
    enum class Indexing
    {
        listed,          // a row of the file's preset name is in the index
        notIndexable,    // the file is no preset document, or not the one named after its preset
        databaseBusy,    // another connection holds the database for now
        databaseUnusable // the database cannot be opened or read (missing table, damaged file)
    };

    PresetManager();
    // The same, with the clock and the sleep of the waits for a busy index given.
    explicit PresetManager(BusyWait::Timing busyTiming);
    ~PresetManager();

    // Removes the rows of user presets whose file is gone.
    void checkForMissingFiles();
    // Indexes one preset file as a user preset when its name is new. Only the file that the
    // naming rule gives for its preset name is indexed: any other file could be neither loaded
    // nor deleted from the browser, and its row would be dropped at every opening. Says whether
    // a row of the file's preset name is in the index now (false too for a file that is not a
    // preset document or not named after its preset).
    bool addOrUpdatePresetFromFile(const juce::File& file);
    // The same, telling why a file got no row.
    Indexing indexPresetFile(const juce::File& file);
    // Inserts a row when no row has that name; an existing row is never changed. Says whether a
    // row of that name is in the index now (false when a statement failed).
    bool addPresetToDB(const std::string& name, const std::string& author, const std::string& comment,
                       const std::string& date, const std::string& category, bool factory);
    // Clears `out` and fills it with the rows that match, in order. Sort ids: 3 author,
    // 4 comment, 5 date, 6 name, 7 category, anything else name; ties keep the database's order.
    void requestMetaDataVector(const std::string& search, bool favouritesOnly, int sortColumnId, bool ascending,
                               std::vector<PresetMetaData>& out);
    // Whether the row of that name now holds the mark (false when the statement failed or no row
    // has the name).
    bool setFavourite(const std::string& name, bool favourite);

    // Row decoders: called once per result row with the row's column texts in table order.
    static int selectCallback(void* context, int columnCount, char** values, char** columnNames);
    static int checkMissingCallback(void* context, int columnCount, char** values, char** columnNames);

    static juce::File getDatabaseFile();
    static juce::File getPresetFolder();
    // The one rule from a preset name to its file, used by saving, loading, the missing-file check
    // and deleting: "<name>.json" directly in the preset folder, with path separators, control
    // characters and a leading '~' written as '_', so that no name leads outside the folder.
    // Names that differ only in those characters share a file. The folder scan relies on every
    // replaced character becoming '_'.
    static juce::File fileForName(const std::string& name);

    // One "*.json" file of the preset folder as this store's opening found it: read, with what
    // the reader said, or passed over unread (its name has a row, or it was found unindexable
    // before and has not changed since).
    struct ScannedFile
    {
        juce::File file;
        bool read = false;
        SmallFileReader::Status status = SmallFileReader::Status::missing;
        size_t bytesRead = 0;
    };

    sqlite3* db = nullptr;
    std::vector<std::string> missingNames;
    std::vector<ColumnDef> columns;
    FactoryPresetData factoryPresets;
    std::vector<ScannedFile> scannedFiles;

private:
    BusyWait busyWait;

    std::string createStatement() const;
    bool hasPresetsTable() const;
    void indexFactoryPresets();
    // The names with a row; none when the index cannot be read now.
    std::optional<std::unordered_set<std::string>> indexedNames() const;
    // Whether indexing a file of the folder scan could add a row, given the names indexed.
    static bool couldIndexAnything(const juce::File& file, const std::unordered_set<std::string>& indexed);
    void scanPresetFolder();
    Indexing indexContent(const juce::File& file, const SmallFileReader::Result& content);
    Indexing addRow(const std::string& name, const std::string& author, const std::string& comment,
                    const std::string& date, const std::string& category, bool factory);

    JUCE_DECLARE_NON_COPYABLE(PresetManager)
};
} // namespace kvn
