#include "EditorWindowShot.h"
#include "toolkit/TemporaryHome.h"

#include <BinaryData.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// Two instances of the bundle in one host process, both windows open side by side, as in a DAW
// with the plug-in on two tracks: when one window or instance goes, the other window keeps taking
// input and repainting.
namespace kvn::e2e
{
namespace
{
constexpr int zoom = 4;

// The host's "changed" lines: instance, parameter id, name, value before, value after, text.
std::vector<juce::StringArray> changedParameters (const std::string& out)
{
    std::vector<juce::StringArray> changed;
    for (const auto& line : juce::StringArray::fromLines (out))
        if (line.startsWith ("changed\t"))
            changed.push_back (juce::StringArray::fromTokens (line, "\t", ""));
    return changed;
}

struct RemovalCase
{
    const char* name;
    std::string removal; // what happens to the first instance
};

void PrintTo (const RemovalCase& removal, std::ostream* out) { *out << removal.removal; }

class TwoInstances : public testing::TestWithParam<RemovalCase>
{
};

TEST_P (TwoInstances, TheOtherWindowTakesADragOnItsMixKnobAndRepaints)
{
    const auto& param = GetParam();
    TemporaryHome home;
    writeSettings (home.folder, zoom);
    const auto before = home.folder.getChildFile ("before.png");
    const auto after = home.folder.getChildFile ("after.png");

    // The mix knob (units 131..139 by 25..34) dragged down by 15 units, from fully wet.
    const auto run = runOfflineHost ({ "screenshot", bundlePath(), after.getFullPathName().toStdString(),
                                       "--instances", "2", "--do", param.removal, "--do", "window:2",
                                       "--do", "wait:500", "--do", "shot:" + before.getFullPathName().toStdString(),
                                       "--do", "drag:540,118:540,178" });
    ASSERT_EQ (run.exitCode, 0) << run.err;

    const auto changed = changedParameters (run.out);
    ASSERT_EQ (changed.size(), 1u) << run.out;
    EXPECT_EQ (changed[0][1], "2");
    EXPECT_EQ (changed[0][3], "DryWet");
    EXPECT_LT (changed[0][5].getFloatValue(), changed[0][4].getFloatValue());

    const auto beforePicture = juce::ImageFileFormat::loadFrom (before);
    const auto afterPicture = juce::ImageFileFormat::loadFrom (after);
    ASSERT_TRUE (beforePicture.isValid());
    ASSERT_EQ (afterPicture.getBounds(), juce::Rectangle<int> (144 * zoom, 96 * zoom));
    const auto knob = juce::Rectangle<int> (131, 25, 8, 9) * zoom;
    EXPECT_GT (differingShare (beforePicture.getClippedImage (knob), afterPicture.getClippedImage (knob)), 0.02)
        << "the window did not repaint the knob";

    screenshotFolder().createDirectory();
    EXPECT_TRUE (after.copyFileTo (screenshotFolder().getChildFile ("second_window_after_" + juce::String (param.name) + "_e2e_zoom4.png")));
}

// JUCE draws the OpenGL windows of a process on one shared render thread. A window closed before
// that thread drew its first frame, or while it waits for the message thread, must leave nothing
// of its context there for the next frame to trip over (a software OpenGL crashes on it). Instance
// 1's window is closed and opened again hundreds of times while instance 2's window draws its
// running curve: the host lives on, and instance 2's window still takes a drag at the end.
TEST (TwoInstancesReopened, ClosingOneWindowHundredsOfTimesWhileTheOtherDrawsKeepsTheHostAlive)
{
    TemporaryHome home;
    writeSettings (home.folder, zoom);
    // The initial preset with curve 1 (the one shown) routed, so it runs while the transport plays.
    auto document = nlohmann::json::parse (BinaryData::init_patch_json, BinaryData::init_patch_json + BinaryData::init_patch_jsonSize);
    document["modulation"] = nlohmann::json::array ({ { { "src", 100 }, { "dst", 2200 }, { "amount", -0.25 } } });
    const auto preset = home.folder.getChildFile ("running.json");
    ASSERT_TRUE (preset.replaceWithText (document.dump()));
    const auto after = home.folder.getChildFile ("after.png");

    const auto run = runOfflineHost ({ "screenshot", bundlePath(), after.getFullPathName().toStdString(), "--instances", "2",
                                       "--load-preset", preset.getFullPathName().toStdString(), "--playing", "1",
                                       "--settle", "0.5", "--do", "reopen-editor:1:300", "--do", "window:2",
                                       "--do", "drag:540,118:540,178" });
    ASSERT_EQ (run.exitCode, 0) << "the host died or failed: " << run.err;

    const auto changed = changedParameters (run.out);
    ASSERT_EQ (changed.size(), 1u) << run.out;
    EXPECT_EQ (changed[0][1], "2");
    EXPECT_EQ (changed[0][3], "DryWet");
    EXPECT_LT (changed[0][5].getFloatValue(), changed[0][4].getFloatValue());
}

INSTANTIATE_TEST_SUITE_P (Removals, TwoInstances,
                          testing::Values (RemovalCase { "closed_editor", "close-editor:1" },
                                           RemovalCase { "deleted_instance", "delete-instance:1" }),
                          [] (const testing::TestParamInfo<RemovalCase>& info) { return std::string (info.param.name); });
} // namespace
} // namespace kvn::e2e
