#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <algorithm>
#include <cmath>

namespace kvn::test
{
using json = nlohmann::json;

// The writer stamps the time of writing; two documents of the same state differ only there.
inline json withoutDate(json document)
{
    document["non_audio"]["string"].erase("preset_date");
    return document;
}

// Parameters come back through the range conversion of their store, within float precision;
// everything else must match exactly.
inline void expectSameDocument(const json& expected, const json& actual)
{
    auto expectedRest = withoutDate(expected);
    auto actualRest = withoutDate(actual);
    const auto expectedParameters = expectedRest["audio_params"];
    const auto actualParameters = actualRest["audio_params"];
    expectedRest.erase("audio_params");
    actualRest.erase("audio_params");
    EXPECT_EQ(expectedRest, actualRest);

    ASSERT_EQ(expectedParameters.size(), actualParameters.size());
    for (const auto& [id, value] : expectedParameters.items())
    {
        ASSERT_TRUE(actualParameters.contains(id)) << id;
        const double a = value.get<double>();
        const double b = actualParameters[id].get<double>();
        EXPECT_NEAR(a, b, 1e-5 * std::max(1.0, std::abs(a))) << id;
    }
}
} // namespace kvn::test
