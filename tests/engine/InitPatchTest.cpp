#include "engine/PluginProcessor.h"
#include <BinaryData.h>
#include <gtest/gtest.h>

// The embedded initial preset is what a fresh instance writes, so initialising restores defaults.
TEST(InitPatch, EqualsAFreshProcessorsDocumentButForTheDate)
{
    kvn::QuorvaneAudioProcessor processor;
    nlohmann::json fresh;
    processor.apvtsToJson(fresh);

    auto embedded = nlohmann::json::parse(BinaryData::init_patch_json,
                                          BinaryData::init_patch_json + BinaryData::init_patch_jsonSize);
    EXPECT_EQ(embedded["non_audio"]["string"]["preset_name"], "INIT PATCH");
    for (auto* document : { &fresh, &embedded })
        (*document)["non_audio"]["string"].erase("preset_date");
    EXPECT_EQ(embedded, fresh);
}
