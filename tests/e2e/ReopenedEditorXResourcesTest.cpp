#include "EditorWindowShot.h"
#include "toolkit/TemporaryHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>

// Xlib's names (None, Success, Bool, ...) collide with JUCE's and gtest's, so it comes after their headers.
#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>

// A DAW user opens and closes a plug-in's window again and again over a long session. Whatever an
// opening makes in the X server (windows, colormaps, pixmaps, graphics contexts, pictures, cursors,
// the OpenGL driver's drawables) must go with the window: the server keeps what a client leaves
// until the host quits. The X Resource extension tells what the server holds for a process, type
// by type, while the host waits stopped.
namespace kvn::e2e
{
namespace
{
using ResourceCounts = std::map<std::string, unsigned>;

struct DisplayCloser
{
    void operator() (Display* display) const { XCloseDisplay (display); }
};

/** What the X server holds for all the connections of a process, by resource type. */
ResourceCounts heldResources (Display* display, pid_t pid)
{
    XResClientIdSpec everyClient { None, XRES_CLIENT_ID_PID_MASK };
    long numIds = 0;
    XResClientIdValue* ids = nullptr;
    ResourceCounts counts;

    if (XResQueryClientIds (display, 1, &everyClient, &numIds, &ids) != Success)
        return counts;

    for (long i = 0; i < numIds; ++i)
    {
        int numTypes = 0;
        XResType* types = nullptr;

        if (XResGetClientPid (&ids[i]) != pid || ! XResQueryClientResources (display, ids[i].spec.client, &numTypes, &types))
            continue;

        for (int t = 0; t < numTypes; ++t)
        {
            char* name = XGetAtomName (display, types[t].resource_type);
            counts[name] += types[t].count;
            XFree (name);
        }

        XFree (types);
    }

    XResClientIdsDestroy (numIds, ids);
    return counts;
}

/** Runs the offline host on a thread of its own; each time the host stops itself (its "stop"
    action), calls look with the host's process id, then lets the host go on. */
RunResult runHostLookingAtEachStop (const std::vector<std::string>& arguments, const std::function<void (pid_t)>& look)
{
    auto host = std::async (std::launch::async, [&] { return runOfflineHost (arguments); });

    // The host is this program's only child: its stops come here, its end goes to the runner,
    // which waits for that alone.
    while (host.wait_for (std::chrono::milliseconds (5)) != std::future_status::ready)
    {
        siginfo_t stopped {};

        if (waitid (P_ALL, 0, &stopped, WSTOPPED | WNOHANG) == 0 && stopped.si_pid != 0)
        {
            look (stopped.si_pid);
            kill (stopped.si_pid, SIGCONT);
        }
    }

    return host.get();
}

TEST (ReopenedEditorInTheXServer, HundredsOfOpeningsLeaveNoMoreOfAnyResourceType)
{
    TemporaryHome home;
    writeSettings (home.folder, 2);
    const std::unique_ptr<Display, DisplayCloser> display (XOpenDisplay (nullptr));
    ASSERT_NE (display, nullptr) << "no X display";
    int eventBase = 0, errorBase = 0;
    ASSERT_TRUE (XResQueryExtension (display.get(), &eventBase, &errorBase)) << "the X server has no X Resource extension";

    // Both looks are taken with the window closed. The first comes after 21 openings (the first
    // window and 20 more), so what a process makes once (the OpenGL driver's, fonts, cursors) is
    // there already; the second after 300 more, each window open 0 to 99 ms, some closed before
    // their first frame.
    std::vector<ResourceCounts> looks;
    const auto run = runHostLookingAtEachStop (
        { "screenshot", bundlePath(), home.folder.getChildFile ("last.png").getFullPathName().toStdString(), "--settle", "0.5",
          "--do", "reopen-editor:1:20", "--do", "close-editor:1", "--do", "stop",
          "--do", "reopen-editor:1:300", "--do", "close-editor:1", "--do", "stop",
          "--do", "reopen-editor:1:1" },
        [&] (pid_t host) { looks.push_back (heldResources (display.get(), host)); });
    ASSERT_EQ (run.exitCode, 0) << "the host died or failed: " << run.err;
    ASSERT_EQ (looks.size(), 2u);
    ASSERT_GT (looks[0]["WINDOW"], 0u) << "the X server knows no window of the host";

    for (const auto& [type, count] : looks[1])
        EXPECT_LE (count, looks[0][type]) << type << " held by the host after 21 openings: " << looks[0][type]
                                          << ", after 321: " << count;
}
} // namespace
} // namespace kvn::e2e
