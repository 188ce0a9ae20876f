#pragma once

// Runs the built offline host (and through it the built bundle) from end-to-end tests.
// The build passes OFFLINE_HOST_PATH and QUORVANE_BUNDLE_PATH as compile definitions.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kvn::e2e
{

inline std::string offlineHostPath() { return OFFLINE_HOST_PATH; }
inline std::string bundlePath() { return QUORVANE_BUNDLE_PATH; }

/** A fresh folder under the system's temporary folder, removed with everything in it. */
class TempDir
{
public:
    TempDir()
    {
        auto pattern = (std::filesystem::temp_directory_path() / "quorvane-e2e-XXXXXX").string();

        if (mkdtemp (pattern.data()) == nullptr)
            throw std::runtime_error ("cannot create a temporary folder");

        root = pattern;
    }

    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all (root, ignored);
    }

    TempDir (const TempDir&) = delete;
    TempDir& operator= (const TempDir&) = delete;

    std::string file (const std::string& name) const { return (root / name).string(); }

    /** The names of everything in the folder, hidden files included, sorted. */
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;

        for (const auto& entry : std::filesystem::directory_iterator (root))
            names.push_back (entry.path().filename().string());

        std::sort (names.begin(), names.end());
        return names;
    }

    void write (const std::string& name, const std::string& bytes) const
    {
        std::ofstream (file (name), std::ios::binary) << bytes;
    }

    std::string read (const std::string& name) const
    {
        std::ifstream in (file (name), std::ios::binary);
        return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
    }

private:
    std::filesystem::path root;
};

/** What a finished program left: its exit status (-1 when it was killed or timed out) and its output. */
struct RunResult
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

/** Runs a program without a shell, so arguments pass unchanged; stdout and stderr are kept apart. */
inline RunResult runProgram (const std::string& program, const std::vector<std::string>& arguments,
                             std::chrono::seconds timeout = std::chrono::seconds (300))
{
    const TempDir captureDir;
    const auto outPath = captureDir.file ("stdout");
    const auto errPath = captureDir.file ("stderr");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    std::vector<char*> argv { const_cast<char*> (program.c_str()) };

    for (const auto& argument : arguments)
        argv.push_back (const_cast<char*> (argument.c_str()));

    argv.push_back (nullptr);

    pid_t pid = 0;
    const int spawnError = posix_spawn (&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);

    RunResult result;

    if (spawnError != 0)
    {
        result.err = "cannot start " + program;
        return result;
    }

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;

    while (waitpid (pid, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            kill (pid, SIGKILL);
            waitpid (pid, &status, 0);
            result.err = program + " timed out\n";
            return result;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    result.out = captureDir.read ("stdout");
    result.err = captureDir.read ("stderr");
    return result;
}

inline RunResult runOfflineHost (const std::vector<std::string>& arguments)
{
    return runProgram (offlineHostPath(), arguments);
}

} // namespace kvn::e2e
