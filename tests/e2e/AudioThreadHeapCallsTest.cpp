// The bundle, as a host plays it, makes no heap call on the audio thread. The offline host runs the
// blocks on an audio thread of its own while its message thread runs, does a DAW's work between
// them (automation, notes, transport moves, state restores, bypass switches) and counts every
// operator new and delete and every call of the malloc family made inside the process call with
// the bundle's code on the stack.

#include "OfflineHostRunner.h"

#include "engine/DocumentComparison.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>

namespace kvn::e2e
{
namespace
{
using json = nlohmann::json;
using test::curveDocument;
using test::routing;

json initPatch()
{
    return json::parse(BinaryData::init_patch_json, BinaryData::init_patch_json + BinaryData::init_patch_jsonSize);
}

void setCurve(json& document, int curve, int runMode, int timeMode)
{
    auto& misc = document["non_audio"]["misc"];
    const auto prefix = "mseg" + std::to_string(curve);
    misc[prefix + "_run"] = runMode;
    misc[prefix + "_timemode"] = timeMode;
}

// Both slots in parallel (formant and comb), each curve routed and redrawn at random on its
// restarts, the stereo source routed too, and a dry share in the mix.
json busyPatch()
{
    auto document = initPatch();
    document["non_audio"]["misc"]["routing"] = 1;
    document["non_audio"]["filter"] = { { "fil1_type", 200 }, { "fil2_type", 220 } };
    const int runModes[] = { 10, 20, 30, 50 };
    const int timeModes[] = { 20, 10, 40, 30 };
    for (int curve = 1; curve <= 4; ++curve)
    {
        setCurve(document, curve, runModes[curve - 1], timeModes[curve - 1]);
        document["audio_params"]["mseg" + std::to_string(curve) + "_rand"] = 1.0;
        document["audio_params"]["mseg" + std::to_string(curve) + "_grid_x"] = 32.0;
    }
    document["audio_params"]["dry_wet"] = 0.7;
    document["mseg_data"] = json::array({
        curveDocument({ { 0.0, 0.2 }, { 0.5, 1.0 }, { 1.0, 0.2 } }, { 0.25, -0.5 }, 0.0, 0.25),
        curveDocument({ { 0.0, 0.0 }, { 0.25, 0.75 }, { 0.25, 0.1 }, { 1.0, 0.6 } }, { 0.0, 0.0, 0.75 }, 0.125, 0.5),
        curveDocument({ { 0.0, 1.0 }, { 1.0, 0.0 } }, { -0.375 }, 0.5, 0.5),
        curveDocument({ { 0.0, 0.5 }, { 0.75, 0.9 }, { 1.0, 0.5 } }, { 0.5, 0.5 }, 0.0, 0.0),
    });
    document["modulation"] = json::array({ routing(100, 2100, 0.25), routing(200, 2400, -0.5), routing(300, 2900, 0.3),
                                           routing(400, 3700, 0.125), routing(500, 2200, 0.2), routing(100, 3020, 1.0) });
    return document;
}

// A key gate, a one-shot and a legato trigger, each routed into a filter.
json keyGatedPatch()
{
    auto document = initPatch();
    setCurve(document, 1, 50, 10);
    setCurve(document, 2, 60, 20);
    setCurve(document, 3, 40, 40);
    document["audio_params"]["mseg1_rand"] = 1.0;
    document["modulation"] = json::array({ routing(100, 2100, 0.5), routing(200, 2300, 0.4), routing(300, 2700, -0.3) });
    return document;
}

// Every curve follows the host's time: in sync to track, and in tempo modes.
json tempoPatch()
{
    auto document = initPatch();
    const int timeModes[] = { 20, 40, 30, 20 };
    for (int curve = 1; curve <= 4; ++curve)
        setCurve(document, curve, curve == 4 ? 20 : 10, timeModes[curve - 1]);
    document["modulation"] = json::array({ routing(100, 2100, 0.5), routing(200, 2200, 0.5), routing(300, 3400, 0.25),
                                           routing(400, 1000, 0.5) });
    return document;
}

// What the host printed: the first field after each key.
std::map<std::string, std::string> fieldsOf(const std::string& out)
{
    std::map<std::string, std::string> fields;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
    {
        const auto tab = line.find('\t');
        if (tab != std::string::npos)
            fields[line.substr(0, tab)] = line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1);
    }
    return fields;
}

// A component state, as a DAW stores it: the plug-in's document in BSON.
std::string stateFile(const TempDir& dir, const std::string& name, const json& document)
{
    const auto bson = json::to_bson(document);
    dir.write(name, std::string(bson.begin(), bson.end()));
    return dir.file(name);
}

constexpr int blocks = 400;

RunResult countHeapCalls(const std::vector<std::string>& arguments)
{
    std::vector<std::string> command { "heap-calls", bundlePath(), "--block", "256", "--signal", "noise" };
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runOfflineHost(command);
}

struct Scenario
{
    const char* name;
    // Writes the states the scenario needs into the folder and gives the host's arguments.
    std::function<std::vector<std::string>(const TempDir&)> arguments;
    std::vector<std::string> hostActions; // counts the host prints that show it did the scenario's work
};

const Scenario scenarios[] = {
    { "DefaultPatch", [](const TempDir&) { return std::vector<std::string> {}; }, {} },
    { "ParallelSlotsFourCurvesAutomatedEveryBlock",
      [](const TempDir& dir) {
          return std::vector<std::string> { "--load-state", stateFile(dir, "busy.bson", busyPatch()),
                                            "--automate", "fil1_freq", "--automate", "fil2_res",
                                            "--automate", "fil1_formant", "--automate", "dry_wet",
                                            "--automate", "mseg2_rate", "--automate", "mseg4_scale",
                                            "--note", "60:0.2:0.5", "--note", "64:1.0:0.3" };
      },
      {} },
    { "KeyGatedCurveWithNotesAndAllNotesOff",
      [](const TempDir& dir) {
          return std::vector<std::string> { "--load-state", stateFile(dir, "gated.bson", keyGatedPatch()),
                                            "--note", "60:0.1:0.4", "--note", "62:0.3:0.8:40",
                                            "--note", "67:0.35:0.05", "--note", "48:1.2:2.0",
                                            "--note", "50:1.3:0.1:127", "--all-notes-off", "0.9",
                                            "--all-notes-off", "1.5", "--notes-per-block", "3" };
      },
      {} },
    { "TransportJumpsAndStops",
      [](const TempDir& dir) {
          return std::vector<std::string> { "--load-state", stateFile(dir, "tempo.bson", tempoPatch()), "--start-beats",
                                            "13.5", "--jump-every", "9", "--stop-every", "25" };
      },
      { "heap_jumps", "heap_stops" } },
    { "NewStatesRestoredBetweenBlocks",
      [](const TempDir& dir) {
          return std::vector<std::string> { "--load-state", stateFile(dir, "gated.bson", keyGatedPatch()),
                                            "--restore-state", stateFile(dir, "busy.bson", busyPatch()),
                                            "--restore-state", stateFile(dir, "tempo.bson", tempoPatch()),
                                            "--restore-state", stateFile(dir, "init.bson", initPatch()),
                                            "--restore-every", "20", "--note", "60:0.2:1.5" };
      },
      { "heap_restores" } },
    { "HostBypassSwitched",
      [](const TempDir& dir) {
          return std::vector<std::string> { "--load-state", stateFile(dir, "busy.bson", busyPatch()),
                                            "--bypass-every", "7", "--note", "60:0.2:1.5" };
      },
      { "heap_bypassed_blocks" } },
};

class AudioThreadHeapCalls : public testing::TestWithParam<Scenario>
{
};
} // namespace

TEST_P(AudioThreadHeapCalls, NoneInTheProcessCall)
{
    const TempDir dir;
    auto arguments = GetParam().arguments(dir);
    arguments.insert(arguments.end(), { "--blocks", std::to_string(blocks) });
    const auto result = countHeapCalls(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    auto fields = fieldsOf(result.out);

    EXPECT_EQ(fields["heap_counter_check"], "42") << "every form of heap call is counted\n" << result.out;
    EXPECT_EQ(fields["heap_blocks"], std::to_string(blocks)) << result.out;
    EXPECT_EQ(fields["heap_calls"], "0") << result.out;
    EXPECT_EQ(fields["heap_blocks_with_calls"], "0") << result.out;
    for (const auto& action : GetParam().hostActions)
        EXPECT_GT(std::stoi(fields[action]), 0) << action << '\n' << result.out;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, AudioThreadHeapCalls, testing::ValuesIn(scenarios),
                         [](const testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

// The wrapper's MIDI buffer has room for a couple of hundred short events; a block that brings
// more makes the bundle grow it: a heap call the counter must see, or a 0 above would prove nothing.
TEST(AudioThreadHeapCallsCounter, SeesTheBundleGrowItsMidiBuffer)
{
    const auto result = countHeapCalls({ "--blocks", "20", "--notes-per-block", "300" });
    ASSERT_EQ(result.exitCode, 0) << result.err;
    auto fields = fieldsOf(result.out);

    EXPECT_EQ(fields["heap_counter_check"], "42") << result.out;
    EXPECT_GT(std::stoi(fields["heap_malloc"]), 0) << result.out;
    EXPECT_GT(std::stoi(fields["heap_blocks_with_calls"]), 0) << result.out;
}

} // namespace kvn::e2e
