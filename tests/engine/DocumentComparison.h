#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

// Building and comparing preset documents; nothing here needs a processor.
namespace kvn::test
{
using json = nlohmann::json;

// Curves hold 32-bit floats: the document is built from values a curve can hold exactly.
inline json curveDocument(std::initializer_list<std::pair<double, double>> points, std::initializer_list<double> bends,
                          double left, double right)
{
    auto f = [](double value) { return (double) (float) value; };
    json curve { { "points", json::array() }, { "curves", json::array() }, { "phase_left", f(left) },
                 { "phase_right", f(right) } };
    for (const auto& [x, y] : points)
        curve["points"].push_back({ { "x", f(x) }, { "y", f(y) } });
    for (const auto bend : bends)
        curve["curves"].push_back({ { "curve", f(bend) } });
    return curve;
}

inline json routing(int src, int dst, double amount)
{
    return { { "amount", amount }, { "dst", dst }, { "src", src } };
}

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
