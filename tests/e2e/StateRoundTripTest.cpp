// The whole state through a real host: the offline host loads the built bundle, takes every kind
// of state (parameters through its --set, the trees, four curves and the routings through a state
// file), saves the host state, and a fresh instance restores it.

#include "OfflineHostRunner.h"
#include "WavBytes.h"

#include "engine/DocumentComparison.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace kvn::e2e
{
namespace
{
using json = nlohmann::json;
using test::expectSameDocument;
using test::curveDocument;
using test::routing;
using test::withoutDate;

// A state file holds the component state as a DAW stores it: the plug-in's BSON document, then
// whatever JUCE's VST3 wrapper appends. A BSON document starts with its own length.
json documentOfState(const std::string& bytes)
{
    std::uint32_t length = 0;
    if (bytes.size() >= sizeof(length))
        std::memcpy(&length, bytes.data(), sizeof(length));
    if (length < 5 || length > bytes.size())
        return json();
    return json::from_bson(bytes.begin(), bytes.begin() + length);
}

// Every setting that is not a parameter, away from its default.
void editSettings(json& document)
{
    auto& misc = document["non_audio"]["misc"];
    misc["routing"] = 1.0;
    misc["mseg_selected"] = 2.0;
    misc["mseg1_timemode"] = 10.0;
    misc["mseg2_run"] = 20.0;
    misc["mseg2_bi"] = 1.0;
    misc["mseg3_timemode"] = 40.0;
    misc["mseg4_brush"] = 30.0;
    auto& strings = document["non_audio"]["string"];
    strings["preset_name"] = "Host Round Trip";
    strings["preset_author"] = "End To End";
    strings["preset_comment"] = "through the bundle";
    strings["preset_category"] = "Pad";
    document["non_audio"]["filter"] = { { "fil1_type", 60.0 }, { "fil2_type", 220.0 } };

    document["mseg_data"] = json::array({
        curveDocument({ { 0.0f, 0.2f }, { 0.5f, 1.0f }, { 1.0f, 0.2f } }, { 0.25f, -0.5f }, 0.0f, 0.25f),
        curveDocument({ { 0.0f, 0.0f }, { 0.25f, 0.75f }, { 0.25f, 0.1f }, { 1.0f, 0.6f } }, { 0.0f, 0.0f, 0.75f, 0.0f },
              0.125f, 0.5f),
        curveDocument({ { 0.0f, 1.0f }, { 1.0f, 0.0f } }, { -0.375f }, 0.5f, 0.5f),
        curveDocument({ { 0.0f, 0.5f }, { 0.75f, 0.9f }, { 1.0f, 0.5f } }, { 0.5f, 0.5f }, 0.0f, 0.0f),
    });
    document["modulation"] = json::array({
        routing(100, 2100, 0.25f),
        routing(200, 2900, -0.5f),
        routing(300, 2400, 0.3f),
        routing(400, 3700, 0.125f),
        routing(500, 2200, 0.2f),
    });
}

const std::pair<const char*, double> parameterSettings[] = {
    { "dry_wet", 0.8 },      { "fil1_freq", 1500.0 }, { "fil1_res", 0.5 },   { "fil1_drive", 0.3 },
    { "fil2_freq", 3000.0 }, { "fil2_res", 0.4 },     { "fil2_vol", -3.0 },  { "fil2_pan", 0.25 },
    { "mseg1_rate", 2.5 },   { "mseg2_beat", 11.0 },  { "mseg3_scale", 0.75 }, { "mseg4_smooth", 10.0 },
};

void expectRan(const RunResult& result)
{
    ASSERT_EQ(result.exitCode, 0) << result.err;
}

// Runs the host as an offline renderer without a screen would.
class WithoutDisplay
{
public:
    WithoutDisplay()
    {
        if (const auto* display = std::getenv("DISPLAY"))
            saved = display;
        unsetenv("DISPLAY");
    }
    ~WithoutDisplay()
    {
        if (! saved.empty())
            setenv("DISPLAY", saved.c_str(), 1);
    }

private:
    std::string saved;
};
} // namespace

TEST(StateRoundTrip, EveryKindOfStateSurvivesTheHostAndSoundsTheSame)
{
    const TempDir dir;
    expectRan(runOfflineHost({ "save-state", bundlePath(), dir.file("fresh.state") }));
    auto edited = documentOfState(dir.read("fresh.state"));
    ASSERT_TRUE(edited.is_object());
    editSettings(edited);
    const auto editedBson = json::to_bson(edited);
    dir.write("edited.bson", std::string(editedBson.begin(), editedBson.end()));

    const std::vector<std::string> render { "--signal", "noise", "--seconds", "1", "--bpm", "120", "--block", "256" };
    std::vector<std::string> first { "render", bundlePath(), "--out", dir.file("first.wav"), "--load-state",
                                     dir.file("edited.bson"), "--save-state", dir.file("saved.state") };
    for (const auto& [id, value] : parameterSettings)
    {
        first.push_back("--set");
        first.push_back(std::string(id) + "=" + juce::String(value).toStdString());
    }
    first.insert(first.end(), render.begin(), render.end());
    expectRan(runOfflineHost(first));

    std::vector<std::string> second { "render", bundlePath(), "--out", dir.file("second.wav"), "--load-state",
                                      dir.file("saved.state"), "--save-state", dir.file("resaved.state") };
    second.insert(second.end(), render.begin(), render.end());
    expectRan(runOfflineHost(second));

    // The first instance saved what it was given; the fresh instance gives back the same document.
    const auto saved = documentOfState(dir.read("saved.state"));
    ASSERT_TRUE(saved.is_object());
    EXPECT_EQ(withoutDate(saved)["non_audio"], withoutDate(edited)["non_audio"]);
    EXPECT_EQ(saved["mseg_data"], edited["mseg_data"]);
    EXPECT_EQ(saved["modulation"], edited["modulation"]);
    for (const auto& [id, value] : parameterSettings)
        EXPECT_NEAR(saved["audio_params"][id].get<double>(), value, 1e-3 * std::max(1.0, value)) << id;
    expectSameDocument(saved, documentOfState(dir.read("resaved.state")));

    const auto firstAudio = decodeWav(dir.read("first.wav")).audio;
    const auto secondAudio = decodeWav(dir.read("second.wav")).audio;
    ASSERT_EQ(firstAudio.getNumChannels(), 2);
    ASSERT_EQ(firstAudio.getNumSamples(), 48000);
    ASSERT_EQ(secondAudio.getNumChannels(), 2);
    ASSERT_EQ(secondAudio.getNumSamples(), 48000);
    EXPECT_GT(firstAudio.getRMSLevel(0, 0, 48000), 1e-3f);
    float largestDifference = 0.0f;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 48000; ++i)
            largestDifference = std::max(largestDifference, std::abs(firstAudio.getSample(channel, i)
                                                                     - secondAudio.getSample(channel, i)));
    EXPECT_EQ(largestDifference, 0.0f);
}

// A refused state (damaged, or from a newer version) leaves the fresh instance as it was, and the
// alert that would tell the user does not bring down a host that has no screen to show it on.
TEST(StateRoundTrip, RefusedStatesChangeNothingInAHostWithoutAScreen)
{
    const TempDir dir;
    expectRan(runOfflineHost({ "save-state", bundlePath(), dir.file("fresh.state") }));
    const auto fresh = documentOfState(dir.read("fresh.state"));
    ASSERT_TRUE(fresh.is_object());

    auto newer = fresh;
    editSettings(newer);
    newer["version"]["preset_version"] = 2;
    const auto newerBson = json::to_bson(newer);
    auto damaged = json::to_bson(fresh);
    damaged.push_back(0);
    dir.write("newer.bson", std::string(newerBson.begin(), newerBson.end()));
    dir.write("damaged.bson", std::string(damaged.begin(), damaged.end()));

    const WithoutDisplay headless;
    for (const auto* name : { "newer.bson", "damaged.bson" })
    {
        expectRan(runOfflineHost({ "save-state", bundlePath(), dir.file("after.state"), "--load-state", dir.file(name) }));
        expectSameDocument(fresh, documentOfState(dir.read("after.state")));
    }
}
} // namespace kvn::e2e
