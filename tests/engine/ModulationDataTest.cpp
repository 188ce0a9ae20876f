/*
 * These tests change routings through the modulation data and check that three views of them
 * agree: the JSON list, the matrix rows and each generator's in-use flag. All three are read
 * straight after a call, with no audio block in between. The list is ordered and may hold
 * duplicates, and lookups, edits and deletes take the first match.
 */
#include "ProcessorFixture.h"

using namespace kvn;
using namespace kvn::test;

TEST(ModulationData, CreateEditAndDeleteKeepListRowsAndFlagsInStep)
{
    QuorvaneAudioProcessor processor;
    auto& data = processor.modulationData;
    // Held by reference, so the checks below see the live rows after each edit.
    auto& rows = processor.modMatrix.matrixRows;

    data.createOrEditModulation(ModSource::MSEG1, ModDestination::Filter1Freq, 0.5f);
    ASSERT_EQ(data.routings.size(), 1u);
    // The JSON library sorts object keys, which fixes the order in this text, and 0.5 is exact in
    // binary, so the number prints without extra digits.
    EXPECT_EQ(data.routings[0].dump(), R"({"amount":0.5,"dst":2100,"src":100})");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].active);
    EXPECT_TRUE(processor.msegs[0].inUse.load());
    EXPECT_FALSE(processor.msegs[1].inUse.load());

    // The pair already exists, so its amount is replaced and no second entry is appended.
    data.createOrEditModulation(ModSource::MSEG1, ModDestination::Filter1Freq, 0.7f);
    ASSERT_EQ(data.routings.size(), 1u);
    EXPECT_FLOAT_EQ(data.getModulationAmount(ModSource::MSEG1, ModDestination::Filter1Freq), 0.7f);
    EXPECT_FLOAT_EQ(rows[0].amount, 0.7f);

    data.createModulation(ModSource::MSEG1, ModDestination::Filter1Res, 0.25f);
    data.deleteModulation(ModSource::MSEG1, ModDestination::Filter1Freq);
    // MSEG1 still drives Filter1Res, so its flag may only drop when its last routing goes, as it
    // does below.
    EXPECT_TRUE(processor.msegs[0].inUse.load());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].destination, ModDestination::Filter1Res);

    data.deleteModulation(ModSource::MSEG1, ModDestination::Filter1Res);
    EXPECT_TRUE(data.routings.empty());
    EXPECT_TRUE(rows.empty());
    EXPECT_FALSE(processor.msegs[0].inUse.load());

    // Deleting a pair that was never created is harmless, and asking for its amount gives 0.
    data.deleteModulation(ModSource::MSEG2, ModDestination::Filter2Freq);
    EXPECT_EQ(data.getModulationAmount(ModSource::MSEG2, ModDestination::Filter2Freq), 0.0f);
}

TEST(ModulationData, QueriesFollowListOrderAndDuplicates)
{
    QuorvaneAudioProcessor processor;
    auto& data = processor.modulationData;
    data.createModulation(ModSource::MSEG3, ModDestination::Filter1Freq, 0.1f);
    data.createModulation(ModSource::MSEG1, ModDestination::Filter1Freq, 0.2f);
    data.createModulation(ModSource::MSEG3, ModDestination::Filter1Freq, 0.3f);
    data.createModulation(ModSource::MSEG3, ModDestination::MSEG2Rate, 0.4f);

    const std::vector<ModSource> sources { ModSource::MSEG3, ModSource::MSEG1, ModSource::MSEG3 };
    EXPECT_EQ(data.getModulationSourcesForDestination(ModDestination::Filter1Freq), sources);
    const std::vector<ModDestination> destinations { ModDestination::Filter1Freq, ModDestination::Filter1Freq,
                                                     ModDestination::MSEG2Rate };
    EXPECT_EQ(data.getModulationDestinationsForSource(ModSource::MSEG3), destinations);
    EXPECT_TRUE(data.hasModulationWithSource(ModSource::MSEG1));
    EXPECT_FALSE(data.hasModulationWithSource(ModSource::MSEG4));

    // An edit and a delete act on the first of a duplicated pair; the second stays applied.
    data.createOrEditModulation(ModSource::MSEG3, ModDestination::Filter1Freq, 0.9f);
    // Index 2 is the second MSEG3 to Filter1Freq entry. It keeps 0.3 while index 0 goes from 0.1
    // to 0.9; the delete then removes the 0.9, so the lookup finds 0.3.
    EXPECT_FLOAT_EQ((float) data.routings[2]["amount"].get<double>(), 0.3f);
    data.deleteModulation(ModSource::MSEG3, ModDestination::Filter1Freq);
    EXPECT_FLOAT_EQ(data.getModulationAmount(ModSource::MSEG3, ModDestination::Filter1Freq), 0.3f);
    EXPECT_EQ(processor.modMatrix.matrixRows.size(), data.routings.size());
}

TEST(ModulationData, StoresTheFloatAmountWidenedAndTracksPolarity)
{
    QuorvaneAudioProcessor processor;
    auto& data = processor.modulationData;
    data.createModulation(ModSource::MSEG2, ModDestination::Filter2Pan, 0.3f);
    // Widening 0.3f to double exposes its rounding error, and narrowing it again gives back
    // exactly 0.3f, hence the exact comparisons.
    EXPECT_EQ(data.routings[0]["amount"].get<double>(), 0.30000001192092896);
    EXPECT_EQ(data.getModulationAmount(ModSource::MSEG2, ModDestination::Filter2Pan), 0.3f);

    // The flag follows the tree property at once, and the value may be an integer or a double: 1
    // means bipolar, 2 does not.
    processor.miscTree.setProperty("mseg3_bi", 1, nullptr);
    EXPECT_TRUE(data.isBipolar[2]);
    processor.miscTree.setProperty("mseg3_bi", 2.0, nullptr);
    EXPECT_FALSE(data.isBipolar[2]);
}

TEST(ModulationData, UnknownIdsAreKeptButNeverApplied)
{
    QuorvaneAudioProcessor processor;
    auto& data = processor.modulationData;
    data.createModulation(ModSource::MSEG1, (ModDestination) 9999, 1.0f);
    data.createModulation((ModSource) 50, ModDestination::Filter1Freq, 1.0f);
    EXPECT_EQ(getModDestinationName((ModDestination) 9999), "Unknown ModDest");
    EXPECT_EQ(getModSourceName((ModSource) 7), "Unknown ModSource");
    EXPECT_EQ(data.routings[0]["dst"].get<int>(), 9999);
    // Row 0 has an unknown destination and row 1 an unknown source; either is enough to switch a
    // row off, yet both keep their place so that rows and list stay aligned by index.
    EXPECT_FALSE(processor.modMatrix.matrixRows[0].active);
    EXPECT_FALSE(processor.modMatrix.matrixRows[1].active);
}
