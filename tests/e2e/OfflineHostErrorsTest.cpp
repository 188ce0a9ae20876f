/*
 * Runs the offline host with one bad input at a time and checks that the command fails cleanly,
 * names the file at fault and leaves nothing on disk. The suite first makes a good WAV and a good
 * state file through the host itself, and a test starts from copies of them in its own folder. A
 * table entry then spoils or omits one input and builds the command line. The folder is listed
 * before and after the run, so a partly written output shows up as an extra name.
 */
#include "OfflineHostRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace kvn::e2e
{
namespace
{
struct ErrorCase
{
    const char* name;
    std::function<void (const TempDir&)> prepare;
    std::function<std::vector<std::string> (const TempDir&)> arguments;
    const char* expectedMessage;
    // The bare file name, looked up as a substring of stderr, so the host may print it with or
    // without its folder.
    const char* offendingFile;
};

void nothingToPrepare (const TempDir&) {}

// prepare can build on the good files, which are already in the folder: the cut WAV is the first
// 30 bytes of good.wav, short of the usual 44-byte header. The garbage WAV gives its length
// because the text holds zero bytes, at which a plain C string would end: 8 bytes of header, 15 of
// text and the closing zero make 24.
const ErrorCase errorCases[] = {
    { "MissingBundle", nothingToPrepare,
      [] (const TempDir& d) { return std::vector<std::string> { "render", d.file ("Missing.vst3"), "--out", d.file ("out.wav") }; },
      "cannot load plug-in bundle", "Missing.vst3" },
    { "FolderThatHoldsNoPlugin", [] (const TempDir& d) { std::filesystem::create_directory (d.file ("Hollow.vst3")); },
      [] (const TempDir& d) { return std::vector<std::string> { "render", d.file ("Hollow.vst3"), "--out", d.file ("out.wav") }; },
      "cannot load plug-in bundle", "Hollow.vst3" },
    { "MissingBundleWhenSavingState", nothingToPrepare,
      [] (const TempDir& d) { return std::vector<std::string> { "save-state", d.file ("Missing.vst3"), d.file ("out.state") }; },
      "cannot load plug-in bundle", "Missing.vst3" },
    { "MissingWav", nothingToPrepare,
      [] (const TempDir& d) { return std::vector<std::string> { "render", bundlePath(), "--in", d.file ("none.wav"), "--out", d.file ("out.wav") }; },
      "cannot read input WAV", "none.wav" },
    { "WavThatIsNoWav", [] (const TempDir& d) { d.write ("garbage.wav", std::string ("RIFF\x10\x00\x00\x00not a wave file", 24)); },
      [] (const TempDir& d) { return std::vector<std::string> { "render", bundlePath(), "--in", d.file ("garbage.wav"), "--out", d.file ("out.wav") }; },
      "cannot read input WAV", "garbage.wav" },
    { "WavCutInsideItsHeader", [] (const TempDir& d) { d.write ("cut.wav", d.read ("good.wav").substr (0, 30)); },
      [] (const TempDir& d) { return std::vector<std::string> { "render", bundlePath(), "--in", d.file ("cut.wav"), "--out", d.file ("out.wav") }; },
      "cannot read input WAV", "cut.wav" },
    { "MissingStateFile", nothingToPrepare,
      [] (const TempDir& d) {
          // Two outputs are asked for here, so the listing also catches a state saved after the
          // load has failed.
          return std::vector<std::string> { "render", bundlePath(), "--out", d.file ("out.wav"),
                                            "--load-state", d.file ("none.state"), "--save-state", d.file ("saved.state") };
      },
      "cannot read state file", "none.state" },
    { "EmptyStateFile", [] (const TempDir& d) { d.write ("empty.state", ""); },
      [] (const TempDir& d) { return std::vector<std::string> { "save-state", bundlePath(), d.file ("out.state"), "--load-state", d.file ("empty.state") }; },
      "cannot read state file", "empty.state" },
    { "StateFileThatIsAFolder", [] (const TempDir& d) { std::filesystem::create_directory (d.file ("folder.state")); },
      [] (const TempDir& d) {
          // On Linux a folder can be opened for reading and only the read fails, so this case goes
          // past a check that the path exists.
          return std::vector<std::string> { "render", bundlePath(), "--out", d.file ("out.wav"), "--load-state", d.file ("folder.state") };
      },
      "cannot read state file", "folder.state" },
};

class OfflineHostErrors : public testing::TestWithParam<ErrorCase>
{
protected:
    static void SetUpTestSuite()
    {
        // The same inputs, intact, go through: each failure below is due to its one bad input alone.
        goodInputs = std::make_unique<TempDir>();
        const auto wav = runOfflineHost ({ "render", bundlePath(), "--signal", "noise", "--seconds", "0.1", "--out", goodInputs->file ("good.wav") });
        ASSERT_EQ (wav.exitCode, 0) << wav.err;
        const auto state = runOfflineHost ({ "save-state", bundlePath(), goodInputs->file ("good.state") });
        ASSERT_EQ (state.exitCode, 0) << state.err;
        const auto reload = runOfflineHost ({ "render", bundlePath(), "--in", goodInputs->file ("good.wav"), "--load-state",
                                              goodInputs->file ("good.state"), "--out", goodInputs->file ("reloaded.wav") });
        ASSERT_EQ (reload.exitCode, 0) << reload.err;
    }

    static void TearDownTestSuite() { goodInputs.reset(); }

    void SetUp() override
    {
        // Copies keep a test from spoiling the inputs of the next one.
        for (const auto* name : { "good.wav", "good.state" })
            std::filesystem::copy_file (goodInputs->file (name), dir.file (name));
    }

    static inline std::unique_ptr<TempDir> goodInputs;
    TempDir dir;
};

TEST_P (OfflineHostErrors, FailsWithAMessageAndWritesNothing)
{
    const auto& errorCase = GetParam();
    errorCase.prepare (dir);
    // Listed after prepare, so the files it makes do not count as left by the host.
    const auto before = dir.entries();

    const auto run = runOfflineHost (errorCase.arguments (dir));

    EXPECT_NE (run.exitCode, 0);
    // The runner gives -1 for a host that a signal ended or that ran out of time, which the check
    // for non-zero alone would accept as a proper failure.
    EXPECT_NE (run.exitCode, -1) << "the host crashed or hung: " << run.err;
    EXPECT_NE (run.err.find (errorCase.expectedMessage), std::string::npos) << run.err;
    EXPECT_NE (run.err.find (errorCase.offendingFile), std::string::npos) << run.err;
    EXPECT_TRUE (run.out.empty()) << run.out;
    EXPECT_EQ (dir.entries(), before) << "the failed command left a file behind";
}

INSTANTIATE_TEST_SUITE_P (BadInputs, OfflineHostErrors, testing::ValuesIn (errorCases),
                          [] (const testing::TestParamInfo<ErrorCase>& info) { return std::string (info.param.name); });

} // namespace
} // namespace kvn::e2e
