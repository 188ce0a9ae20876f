#pragma once

#include <functional>

namespace kvn
{
// JUCE's value trees are not thread-safe, and the message thread works on the state's trees all
// the time (the parameter store's own timer writes them even with no window open). A host that
// sets or gets the state on a thread of its own therefore hands the tree work to the message
// thread and waits for it, but only for a while: a message thread that is itself waiting for the
// host's thread would otherwise hang both.
enum class LateWork
{
    runsLater, // still runs when the message thread gets to it
    dropped    // never runs: the caller does the work itself
};

// Runs work on the message thread (at once when called there, or when there is no message
// thread) and waits up to timeoutMs for it. Says whether it ran before this returned.
bool runOnMessageThread(std::function<void()> work, int timeoutMs, LateWork late);

// How long a host's thread waits for the message thread before it goes on.
constexpr int messageThreadWaitMs = 1000;
} // namespace kvn
