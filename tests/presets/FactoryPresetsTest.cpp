/*
 * Holds the factory presets to a hand-written table and to the processor itself. Opening a store
 * on the fixture's database fills the index, which is then read back with plain SQL and compared
 * with the table, also after a second opening. The embedded documents are then parsed one by one,
 * loaded into a processor, written out again and compared key by key, before their modulation
 * routings are matched with their curves.
 */
#include "PresetStoreFixture.h"

#include "engine/PluginProcessor.h"
#include <cmath>
#include <set>

namespace
{
using json = nlohmann::json;
using kvn::PresetManager;

struct FactoryRow
{
    std::string name, author, date, comment;
};

const std::string jonas = "Jonas Vellacourt", maren = "Maren Oduya", teodor = "Teodor Brackwell",
                  lina = "Lina Marchetti", house = "Sollumbra";

const std::vector<FactoryRow>& factoryRows()
{
    // The order is part of the expectation: row i is compared with embedded entry i, and the rows
    // together with the database in rowid order, so a new preset must go in at the same position
    // in both lists. Being local, the table is built at the first call, when the author strings
    // above already exist.
    static const std::vector<FactoryRow> rows {
        { "Bolero", jonas, "2022-08-25 15:37", "" },
        { "Computations", maren, "2022-08-08 12:49", "" },
        { "Dotted Madness", teodor, "2022-08-03 15:08", "dotted 8 note vibe with big filter modulation" },
        { "Drifting", maren, "2022-08-08 12:58", "" },
        { "Ethereal Whale Song", house, "2022-09-03 16:02", "Put a delay after this!" },
        { "Eurhythmic", house, "2022-09-06 22:32", "" },
        { "Haunted Mansion", house, "2022-09-03 19:13", "" },
        { "Instant Groove", teodor, "2022-08-03 15:00", "Quickly add filter, volume and panning groove to any sound!" },
        { "Metallic Sequence", teodor, "2022-08-25 15:44", "" },
        { "Modulation Crossfade", house, "2022-09-06 22:23", "" },
        { "Noisy Intentions", lina, "2022-08-25 15:45", "" },
        { "Offbeat Spike", jonas, "2022-08-25 15:47", "" },
        { "Open The Gates", jonas, "2022-08-25 15:48", "" },
        { "Particulants", maren, "2022-08-25 15:52", "" },
        { "Pattern", maren, "2022-08-08 18:08", "" },
        { "Phaser", house, "2022-09-06 22:29", "" },
        { "Plucky Movement", teodor, "2022-08-25 15:55", "" },
        { "Riser Bandpass", house, "2022-09-06 22:20", "Use with noisy input!" },
        { "Riser Comb", house, "2022-09-04 16:20", "Use with noisy input!" },
        { "Rising Groove", teodor, "2022-09-06 23:03", "" },
        { "Robotocize", maren, "2022-08-08 18:14", "" },
        { "SequenceInterruptor", jonas, "2022-08-25 16:06", "" },
        { "Serate", maren, "2022-08-25 16:07", "" },
        { "Sixteenth Groove", house, "2022-09-04 16:05", "" },
        { "SterRhythmic", house, "2022-09-06 22:25", "" },
        { "The Wands Have Walls", jonas, "2022-08-25 16:10", "" },
        { "Voice Chamber", maren, "2022-08-25 16:11", "" },
    };
    return rows;
}

TEST_F(PresetStoreTest, EveryFactoryPresetIsIndexedFromItsEmbeddedDocument)
{
    const PresetManager store;
    // Must stop the test on a mismatch, because the loop below uses the table's indices on the
    // entries.
    ASSERT_EQ(store.factoryPresets.entries.size(), factoryRows().size());

    std::string expected;
    for (size_t i = 0; i < factoryRows().size(); ++i)
    {
        const auto& row = factoryRows()[i];
        EXPECT_EQ(store.factoryPresets.entries[i].name, row.name + "_json");
        ASSERT_NE(store.factoryPresets.entries[i].data, nullptr) << row.name << " is not embedded";
        // One output line per row, in the column order of the SELECT below, where the comment
        // comes before the date. An empty comment leaves two bars side by side. The 0 and 1 are
        // FAVOURITE and FACTORY: a new index has no stars.
        expected += row.name + "|" + row.author + "|" + row.comment + "|" + row.date + "|0|1|Sync to Track\n";
    }
    EXPECT_EQ(sqlite("SELECT NAME,AUTHOR,COMMENT,DATE,FAVOURITE,FACTORY,CATEGORY FROM PRESETS ORDER BY rowid"), expected);
}

TEST_F(PresetStoreTest, FactoryRowsAndTheirStarsSurviveReopening)
{
    {
        // The inner scope closes this store before the next one opens, so the star can only come
        // back from the database.
        PresetManager store;
        store.setFavourite("Phaser", true);
    }
    PresetManager reopened;
    std::vector<PresetMetaData> rows;
    reopened.requestMetaDataVector("", true, 6, true, rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "Phaser");
    EXPECT_TRUE(rows[0].factory);
    // The second opening must find the existing rows and not insert them again.
    EXPECT_EQ(sqlite("SELECT count(*) FROM PRESETS"), std::to_string(factoryRows().size()) + "\n");
}

// Compares two documents key by key; numbers within the precision of the parameters' ranges.
void expectSameDocument(const json& expected, const json& actual, const std::string& path)
{
    if (expected.is_object())
    {
        ASSERT_TRUE(actual.is_object()) << path;
        std::set<std::string> expectedKeys, actualKeys;
        for (const auto& item : expected.items())
            expectedKeys.insert(item.key());
        for (const auto& item : actual.items())
            actualKeys.insert(item.key());
        // Compared as whole sets first, so that a failure shows missing and surplus keys alike and
        // the at() calls below cannot throw. A failed ASSERT leaves only this call; the caller
        // goes on with the sibling keys.
        ASSERT_EQ(expectedKeys, actualKeys) << path;
        // The date's value may differ after writing, but its key must still be there, since the
        // sets above include it.
        for (const auto& key : expectedKeys)
            if (path + "/" + key != "/non_audio/string/preset_date")
                expectSameDocument(expected.at(key), actual.at(key), path + "/" + key);
    }
    else if (expected.is_array())
    {
        ASSERT_TRUE(actual.is_array()) << path;
        ASSERT_EQ(expected.size(), actual.size()) << path;
        for (size_t i = 0; i < expected.size(); ++i)
            expectSameDocument(expected[i], actual[i], path + "/" + std::to_string(i));
    }
    else if (expected.is_number())
    {
        ASSERT_TRUE(actual.is_number()) << path;
        const auto value = expected.get<double>();
        // The tolerance is absolute up to a magnitude of 1 and relative above it: 0.00001 for 0.5,
        // but 0.2 for 20000.
        EXPECT_NEAR(actual.get<double>(), value, 1e-5 * std::max(1.0, std::abs(value))) << path;
    }
    else
        EXPECT_EQ(expected, actual) << path;
}

bool isDefaultCurve(const json& curve)
{
    // This comparison is exact, without the tolerance used above; the order of the keys does not
    // matter.
    return curve == json::parse(R"({"curves":[{"curve":0.0}],"phase_left":0.0,"phase_right":0.0,
                                   "points":[{"x":0.0,"y":0.0},{"x":1.0,"y":1.0}]})");
}

// Each embedded document is a complete document of this plug-in: read into a real processor and
// written again it gives the same keys and values, so no parameter, setting or curve is missing
// or unknown. Every routed curve runs synced to the track, and no curve is drawn without a routing.
TEST_F(PresetStoreTest, EachFactoryDocumentIsCompleteAndSyncedToTheTrack)
{
    const PresetManager store;
    for (const auto& entry : store.factoryPresets.entries)
    {
        SCOPED_TRACE(entry.name);
        ASSERT_NE(entry.data, nullptr);
        const auto document = json::parse(std::string(entry.data, static_cast<size_t>(entry.size)));

        EXPECT_EQ(document.at("non_audio").at("string").at("preset_name").get<std::string>() + "_json", entry.name);
        EXPECT_EQ(document.at("non_audio").at("string").at("preset_category"), "Sync to Track");
        EXPECT_EQ(document.at("version"), json::parse(R"({"major":1,"minor":0,"patch":2,"preset_version":1})"));
        // The round trip below cannot catch this, because it accepts 10 and 10.0 as the same
        // number.
        for (const auto* group : { "misc", "filter" })
            for (const auto& item : document.at("non_audio").at(group).items())
                EXPECT_TRUE(item.value().is_number_float()) << group << "/" << item.key();
        EXPECT_EQ(document.at("audio_params").size(), 44u);

        // A new processor for each preset, so that a value missing from one document cannot be
        // supplied by the preset loaded before it.
        kvn::QuorvaneAudioProcessor processor;
        processor.jsonToApvts(document);
        json written;
        processor.apvtsToJson(written);
        expectSameDocument(document, written, "");

        std::set<int> routedCurves;
        // Integer division turns a source into its curve number, so 300 gives curve 3. Sources of
        // 500 are left out, and several routings of one curve count once.
        for (const auto& routing : document.at("modulation"))
            if (routing.at("src") != 500)
                routedCurves.insert(routing.at("src").get<int>() / 100);
        for (int curve = 1; curve <= 4; ++curve)
        {
            const auto& misc = document.at("non_audio").at("misc");
            const auto prefix = "mseg" + std::to_string(curve) + "_";
            if (routedCurves.count(curve) == 0)
            {
                // Curves are numbered from 1 in the setting names but from 0 in this array, so
                // curve 1 is element 0.
                EXPECT_TRUE(isDefaultCurve(document.at("mseg_data").at(static_cast<size_t>(curve - 1))))
                    << "curve " << curve << " is drawn but moves nothing";
                continue;
            }
            EXPECT_EQ(misc.at(prefix + "run"), 10.0) << "curve " << curve;
            EXPECT_TRUE(misc.at(prefix + "timemode") == 20.0 || misc.at(prefix + "timemode") == 40.0) << "curve " << curve;
        }
        // Without at least one routed curve, the checks on run and timemode would have been
        // skipped for the whole preset.
        EXPECT_FALSE(routedCurves.empty());
    }
}
} // namespace
