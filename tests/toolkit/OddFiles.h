#pragma once

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace juce
{
// JUCE's own dispatch step of the Linux message loop: lets a test run what was posted to the
// message thread without a modal loop.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

// What a user's data folder may hold where the plug-in expects a small file, made at a path:
// the entries of the tables the readers' tests go through.
namespace kvn::test
{
enum class OddFile
{
    fifo,
    linkToDevZero,
    linkToFileElsewhere,
    hundredMegabytes,
    directory
};

inline const char* nameOf(OddFile kind)
{
    switch (kind)
    {
        case OddFile::fifo: return "FIFO";
        case OddFile::linkToDevZero: return "link to /dev/zero";
        case OddFile::linkToFileElsewhere: return "link to a file elsewhere";
        case OddFile::hundredMegabytes: return "100 MB file";
        case OddFile::directory: return "directory";
    }
    return "";
}

// Makes `kind` at `path`; a link to a file elsewhere leads to `elsewhere`, which must exist.
inline bool makeOddFile(OddFile kind, const juce::File& path, const juce::File& elsewhere = {})
{
    path.getParentDirectory().createDirectory();
    const auto* target = path.getFullPathName().toRawUTF8();
    switch (kind)
    {
        case OddFile::fifo: return ::mkfifo(target, 0644) == 0;
        case OddFile::linkToDevZero: return ::symlink("/dev/zero", target) == 0;
        case OddFile::linkToFileElsewhere:
            return elsewhere.existsAsFile() && ::symlink(elsewhere.getFullPathName().toRawUTF8(), target) == 0;
        // Sparse: it takes no room on the disk but reads as 100 MB of zeros.
        case OddFile::hundredMegabytes: return path.create().wasOk() && ::truncate(target, 100LL * 1024 * 1024) == 0;
        case OddFile::directory: return path.createDirectory().wasOk();
    }
    return false;
}

// The maker of `kind` for a table of cases.
inline std::function<bool(const juce::File&)> oddFileMaker(OddFile kind, const juce::File& elsewhere = {})
{
    return [kind, elsewhere](const juce::File& path) { return makeOddFile(kind, path, elsewhere); };
}

// A settings file with zoom 12 whose root holds elements nested `depth` levels below it.
inline std::string nestedSettings(int depth)
{
    std::string text = "<main_config><gui_size data=\"12\"/>";
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text + "</main_config>";
}

// What lies at a path, without following a link: its kind, size, time and, for a link, where
// it leads. Equal before and after a read means nothing was written over it.
inline std::string entryAt(const juce::File& path)
{
    struct stat info {};
    if (::lstat(path.getFullPathName().toRawUTF8(), &info) != 0)
        return "nothing";
    std::string entry = std::to_string(info.st_mode) + " " + std::to_string(info.st_size) + " "
                        + std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
    if (S_ISLNK(info.st_mode))
        entry += " -> " + path.getLinkedTarget().getFullPathName().toStdString();
    return entry;
}

// Runs `work` on a thread of its own and says whether it finished: a reader that blocks (on a
// FIFO) or never ends (on a device) fails the test instead of hanging the whole run. The wait
// is long, only a hang exceeds it; a thread that does hang is left behind. Meanwhile the message
// loop runs, as a host's does, for what the work hands to the message thread.
inline bool finishes(std::function<void()> work)
{
    auto task = std::make_shared<std::packaged_task<void()>>(std::move(work));
    auto done = task->get_future();
    std::thread([task] { (*task)(); }).detach();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (done.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        if (juce::MessageManager::existsAndIsCurrentThread())
            while (juce::dispatchNextMessageOnSystemQueue(true))
            {
            }
    }
    return true;
}
} // namespace kvn::test
