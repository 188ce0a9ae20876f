#include "presets/PresetManager.h"

#include "engine/SmallFileReader.h"
#include "toolkit/ConfigFileManager.h"
#include "toolkit/Helpers.h"
#include <BinaryData.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace kvn
{
namespace
{
constexpr const char* selectColumns = "SELECT NAME,AUTHOR,COMMENT,DATE,FAVOURITE,FACTORY,CATEGORY FROM PRESETS";

const char* const factoryPresetNames[] = {
    "Bolero",           "Computations",         "Dotted Madness",      "Drifting",
    "Ethereal Whale Song", "Eurhythmic",        "Haunted Mansion",     "Instant Groove",
    "Metallic Sequence", "Modulation Crossfade", "Noisy Intentions",   "Offbeat Spike",
    "Open The Gates",   "Particulants",         "Pattern",             "Phaser",
    "Plucky Movement",  "Riser Bandpass",       "Riser Comb",          "Rising Groove",
    "Robotocize",       "SequenceInterruptor",  "Serate",              "Sixteenth Groove",
    "SterRhythmic",     "The Wands Have Walls", "Voice Chamber",
};

using RowDecoder = int (*)(void*, int, char**, char**);

// One prepared statement with bound text or integer parameters, finalised when it goes out of
// scope whatever happens. Result rows are handed to a row decoder as column texts.
class Statement
{
public:
    Statement(sqlite3* db, const std::string& sql)
    {
        if (db != nullptr)
            code = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr);
        if (code != SQLITE_OK)
        {
            sqlite3_finalize(statement);
            statement = nullptr;
        }
    }

    ~Statement()
    {
        sqlite3_finalize(statement);
    }

    Statement& bind(int index, const std::string& text)
    {
        if (statement != nullptr)
            sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }

    Statement& bind(int index, int value)
    {
        if (statement != nullptr)
            sqlite3_bind_int(statement, index, value);
        return *this;
    }

    // Steps through every row; false when the statement could not be prepared or failed.
    bool run(RowDecoder decoder = nullptr, void* context = nullptr)
    {
        if (statement == nullptr)
            return false;
        const int count = sqlite3_column_count(statement);
        std::vector<char*> values(static_cast<size_t>(count));
        std::vector<char*> names(static_cast<size_t>(count));
        for (;;)
        {
            code = sqlite3_step(statement);
            if (code == SQLITE_DONE)
                return true;
            if (code != SQLITE_ROW)
                return false;
            if (decoder == nullptr)
                continue;
            for (int i = 0; i < count; ++i)
            {
                values[static_cast<size_t>(i)] = reinterpret_cast<char*>(const_cast<unsigned char*>(sqlite3_column_text(statement, i)));
                names[static_cast<size_t>(i)] = const_cast<char*>(sqlite3_column_name(statement, i));
            }
            decoder(context, count, values.data(), names.data());
        }
    }

    // Why the statement failed: a database another connection holds for now, or one that cannot
    // be used at all.
    PresetManager::Indexing failure() const
    {
        const int primary = code & 0xff;
        return primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? PresetManager::Indexing::databaseBusy
                                                                  : PresetManager::Indexing::databaseUnusable;
    }

private:
    sqlite3_stmt* statement = nullptr;
    // A store without a connection has no database it could use.
    int code = SQLITE_CANTOPEN;

    JUCE_DECLARE_NON_COPYABLE(Statement)
};

std::string textAt(char** values, int columnCount, int column)
{
    return column < columnCount && values[column] != nullptr ? std::string(values[column]) : std::string();
}

bool flagAt(char** values, int columnCount, int column)
{
    return column < columnCount && values[column] != nullptr && values[column][0] == '1';
}

const char* sortColumn(int sortColumnId)
{
    switch (sortColumnId)
    {
        case 3: return "AUTHOR";
        case 4: return "COMMENT";
        case 5: return "DATE";
        case 7: return "CATEGORY";
        default: return "NAME";
    }
}

// The five index texts of a preset document; throws the JSON library's error when one is
// missing or is not text.
struct IndexTexts
{
    explicit IndexTexts(const nlohmann::json& document)
    {
        const auto& strings = document.at("non_audio").at("string");
        name = strings.at("preset_name").get<std::string>();
        author = strings.at("preset_author").get<std::string>();
        comment = strings.at("preset_comment").get<std::string>();
        date = strings.at("preset_date").get<std::string>();
        category = strings.at("preset_category").get<std::string>();
    }

    std::string name, author, comment, date, category;
};

// What the folder scan found it could not index, by path, with the stamp the file had then: an
// unchanged file is not read again at the next opening of the window. Every window of the
// process shares it; like the store, it is used on the message thread only.
std::map<juce::String, SmallFileReader::Stamp>& unindexableFiles()
{
    static std::map<juce::String, SmallFileReader::Stamp> files;
    return files;
}
} // namespace

void FactoryPresetData::addData(const std::string& resourceName)
{
    auto variableName = resourceName;
    std::replace(variableName.begin(), variableName.end(), ' ', '_');
    int size = 0;
    const char* data = BinaryData::getNamedResource(variableName.c_str(), size);
    entries.push_back({ resourceName, data, size });
}

FactoryPresetData FactoryPresetData::embedded()
{
    FactoryPresetData list;
    for (const char* name : factoryPresetNames)
        list.addData(std::string(name) + "_json");
    return list;
}

PresetManager::PresetManager() : PresetManager(BusyWait::Timing::steady())
{
}

PresetManager::PresetManager(BusyWait::Timing busyTiming) : busyWait(std::move(busyTiming))
{
    columns = { { "NAME", "TEXT PRIMARY KEY", false }, { "AUTHOR", "TEXT", true },      { "COMMENT", "TEXT", true },
                { "DATE", "TEXT", true },              { "FAVOURITE", "INTEGER", true }, { "FACTORY", "INTEGER", false },
                { "CATEGORY", "TEXT", true } };

    factoryPresets = FactoryPresetData::embedded();

    // SQLite would block on a FIFO in its place, read a device without end, or create the target
    // of a dangling link: anything but a regular file leaves the store without a database.
    const auto file = getDatabaseFile();
    const auto path = file.getFullPathName();
    if (! SmallFileReader::isRegularFileOrNothing(file)
        || sqlite3_open_v2(path.toRawUTF8(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    {
        sqlite3_close(db);
        db = nullptr;
    }
    if (db != nullptr)
    {
        // A second editor or host process may hold the database briefly: wait for it, within bounds.
        busyWait.attachTo(db);
        // Also a database that exists without the table (a crash right after the file was created
        // leaves an empty file) gets it; otherwise the browser would stay empty for good.
        if (! hasPresetsTable())
            Statement(db, createStatement()).run();
    }

    checkForMissingFiles();
    indexFactoryPresets();
    scanPresetFolder();
}

PresetManager::~PresetManager()
{
    sqlite3_close(db);
}

juce::File PresetManager::getDatabaseFile()
{
    return QuorvaneConfigFileManager::getDataFolder().getChildFile("presets.db");
}

juce::File PresetManager::getPresetFolder()
{
    return QuorvaneConfigFileManager::getDataFolder().getChildFile("presets");
}

juce::File PresetManager::fileForName(const std::string& name)
{
    std::string safe = name;
    for (auto& c : safe)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == '/' || c == '\\')
            c = '_';
    }
    if (! safe.empty() && safe.front() == '~')
        safe.front() = '_';
    // With no separator left and ".json" appended, the name is one plain file name in the folder:
    // never "." or "..", never absolute.
    return getPresetFolder().getChildFile(juce::String::fromUTF8(safe.data(), static_cast<int>(safe.size())) + ".json");
}

std::string PresetManager::createStatement() const
{
    std::string sql = "CREATE TABLE PRESETS(";
    for (size_t i = 0; i < columns.size(); ++i)
    {
        if (i > 0)
            sql += ",";
        sql += columns[i].name + " " + columns[i].sqlType;
        if (! columns[i].nullable)
            sql += " NOT NULL";
    }
    return sql + ");";
}

bool PresetManager::hasPresetsTable() const
{
    bool found = false;
    Statement(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'PRESETS'")
        .run([](void* context, int, char**, char**) { *static_cast<bool*>(context) = true; return 0; }, &found);
    return found;
}

void PresetManager::checkForMissingFiles()
{
    missingNames.clear();
    Statement(db, std::string(selectColumns) + " WHERE FACTORY = 0").run(checkMissingCallback, &missingNames);
    // The rows are deleted only after the select has finished stepping.
    for (const auto& name : missingNames)
        Statement(db, "DELETE FROM PRESETS WHERE NAME = ?1").bind(1, name).run();
    missingNames.clear();
}

void PresetManager::indexFactoryPresets()
{
    for (const auto& entry : factoryPresets.entries)
    {
        if (entry.data == nullptr)
            continue;
        try
        {
            const IndexTexts texts(Helpers::parseJsonResource(entry.data, static_cast<size_t>(entry.size)));
            addPresetToDB(texts.name, texts.author, texts.comment, texts.date, texts.category, true);
        }
        catch (const nlohmann::json::exception&)
        {
            // A damaged resource gets no row; the other presets are still listed.
        }
    }
}

std::optional<std::unordered_set<std::string>> PresetManager::indexedNames() const
{
    std::unordered_set<std::string> names;
    const bool read = Statement(db, "SELECT NAME FROM PRESETS")
        .run([](void* context, int columnCount, char** values, char**)
             {
                 static_cast<std::unordered_set<std::string>*>(context)->insert(textAt(values, columnCount, 0));
                 return 0;
             },
             &names);
    if (! read)
        return std::nullopt;
    return names;
}

bool PresetManager::couldIndexAnything(const juce::File& file, const std::unordered_set<std::string>& indexed)
{
    // Only the file the naming rule gives for a name is indexed. A file named after an indexed
    // name that holds no '_' (the character the rule writes in place of those it replaces) is
    // that name's alone: whatever preset name it holds is either that name, which has its row, or
    // one that leads to another file. Where file names ignore case, names that differ in case
    // share a file too, so there every file is read.
    const auto fileName = file.getFileName();
    if (! juce::File::areFileNamesCaseSensitive() || ! fileName.endsWith(".json"))
        return true;
    const auto name = fileName.dropLastCharacters(5).toStdString();
    return name.find('_') != std::string::npos || indexed.count(name) == 0;
}

void PresetManager::scanPresetFolder()
{
    const auto folder = getPresetFolder();
    if (! folder.isDirectory())
        return;
    // With a large collection, reading every file at every opening is what costs: a file that
    // could add no row is not read, nor one found unindexable before and unchanged since.
    // An index that cannot be read now (another connection holds it, or it is damaged) could take
    // no row either: no file is read, and none is remembered, so the next opening indexes them.
    const auto indexed = indexedNames();
    if (! indexed.has_value())
        return;
    auto& unindexable = unindexableFiles();
    // Only the folder's own files: the naming rule puts every preset there, and a link in it to
    // a large tree (/usr) would keep the window from opening for seconds.
    for (const auto& file : folder.findChildFiles(juce::File::findFiles, false, "*.json"))
    {
        auto& scanned = scannedFiles.emplace_back(ScannedFile { file });
        if (! couldIndexAnything(file, *indexed))
            continue;
        const auto path = file.getFullPathName();
        if (const auto known = unindexable.find(path);
            known != unindexable.end() && known->second == SmallFileReader::stampOf(file))
            continue;
        const auto content = SmallFileReader::read(file, SmallFileReader::presetDocumentLimit);
        scanned.read = true;
        scanned.status = content.status;
        scanned.bytesRead = content.bytesRead;
        // Only what the file itself is decides: a database that cannot take the row now may later.
        if (indexContent(file, content) == Indexing::notIndexable)
            unindexable[path] = content.stamp;
        else
            unindexable.erase(path);
    }
}

bool PresetManager::addOrUpdatePresetFromFile(const juce::File& file)
{
    return indexPresetFile(file) == Indexing::listed;
}

PresetManager::Indexing PresetManager::indexPresetFile(const juce::File& file)
{
    return indexContent(file, SmallFileReader::read(file, SmallFileReader::presetDocumentLimit));
}

PresetManager::Indexing PresetManager::indexContent(const juce::File& file, const SmallFileReader::Result& content)
{
    // Not a regular file, too large or unreadable: no preset document.
    if (! content.wasRead())
        return Indexing::notIndexable;
    try
    {
        const IndexTexts texts(nlohmann::json::parse(content.bytes));
        if (fileForName(texts.name) != file)
            return Indexing::notIndexable;
        return addRow(texts.name, texts.author, texts.comment, texts.date, texts.category, false);
    }
    catch (const nlohmann::json::exception&)
    {
        // Not a preset document: nothing is indexed for it.
        return Indexing::notIndexable;
    }
}

bool PresetManager::addPresetToDB(const std::string& name, const std::string& author, const std::string& comment,
                                  const std::string& date, const std::string& category, bool factory)
{
    return addRow(name, author, comment, date, category, factory) == Indexing::listed;
}

PresetManager::Indexing PresetManager::addRow(const std::string& name, const std::string& author,
                                              const std::string& comment, const std::string& date,
                                              const std::string& category, bool factory)
{
    // Whether a row of the name exists, or why the lookup failed.
    const auto lookUp = [this, &name]() -> std::optional<Indexing>
    {
        std::vector<PresetMetaData> existing;
        Statement lookup(db, std::string(selectColumns) + " WHERE NAME = ?1");
        if (! lookup.bind(1, name).run(selectCallback, &existing))
            return lookup.failure();
        if (existing.empty())
            return std::nullopt;
        return Indexing::listed;
    };
    if (const auto known = lookUp())
        return *known;

    Statement insert(db, "INSERT INTO PRESETS(NAME,AUTHOR,COMMENT,DATE,FAVOURITE,FACTORY,CATEGORY) VALUES(?1,?2,?3,?4,0,?5,?6)");
    if (insert.bind(1, name).bind(2, author).bind(3, comment).bind(4, date).bind(5, factory ? 1 : 0).bind(6, category).run())
        return Indexing::listed;
    // Another window may have stored the name in between: its key refuses a second row.
    if (lookUp() == Indexing::listed)
        return Indexing::listed;
    return insert.failure();
}

void PresetManager::requestMetaDataVector(const std::string& search, bool favouritesOnly, int sortColumnId, bool ascending,
                                          std::vector<PresetMetaData>& out)
{
    out.clear();
    std::string sql = selectColumns;
    const bool searching = ! search.empty();
    if (searching || favouritesOnly)
        sql += " WHERE ";
    if (searching)
        sql += "(NAME LIKE ?1 OR AUTHOR LIKE ?1 OR COMMENT LIKE ?1 OR DATE LIKE ?1 OR CATEGORY LIKE ?1)";
    if (searching && favouritesOnly)
        sql += " AND ";
    if (favouritesOnly)
        sql += "FAVOURITE = 1";
    sql += std::string(" ORDER BY ") + sortColumn(sortColumnId) + (ascending ? " ASC" : " DESC") + ", rowid ASC";

    Statement statement(db, sql);
    if (searching)
        statement.bind(1, "%" + search + "%");
    if (! statement.run(selectCallback, &out))
        out.clear();
}

bool PresetManager::setFavourite(const std::string& name, bool favourite)
{
    return Statement(db, "UPDATE PRESETS SET FAVOURITE = ?1 WHERE NAME = ?2").bind(1, favourite ? 1 : 0).bind(2, name).run()
           && sqlite3_changes(db) > 0;
}

int PresetManager::selectCallback(void* context, int columnCount, char** values, char**)
{
    if (context == nullptr)
        return 0;
    PresetMetaData row;
    row.name = textAt(values, columnCount, 0);
    row.author = textAt(values, columnCount, 1);
    row.date = textAt(values, columnCount, 3);
    row.favourite = flagAt(values, columnCount, 4);
    row.factory = flagAt(values, columnCount, 5);
    row.category = textAt(values, columnCount, 6);
    static_cast<std::vector<PresetMetaData>*>(context)->push_back(std::move(row));
    return 0;
}

int PresetManager::checkMissingCallback(void* context, int columnCount, char** values, char**)
{
    const auto name = textAt(values, columnCount, 0);
    if (! fileForName(name).existsAsFile())
        static_cast<std::vector<std::string>*>(context)->push_back(name);
    return 0;
}
} // namespace kvn
