#pragma once

#include <juce_events/juce_events.h>
#include <functional>
#include <optional>

struct sqlite3;

namespace kvn
{
// How long the preset store waits for an index that another connection holds (a second host
// saving a preset, a database tool with a transaction open). A brief lock is waited for, but
// one user action - an opening of the window, a browse, a save - waits at most one timeout in
// all, however many statements it runs: once the time is spent, every further statement of that
// action fails at once instead of freezing the host again. A user action is everything the
// message thread runs before it next dispatches messages, so the next action may wait again.
class BusyWait : private juce::AsyncUpdater
{
public:
    // The clock and the sleep of the waits, in milliseconds; tests give their own.
    struct Timing
    {
        std::function<double()> now;
        std::function<void(double)> sleep;

        static Timing steady();
    };

    static constexpr double timeoutMs = 2000.0;
    // A lock given up is noticed within one poll.
    static constexpr double pollMs = 25.0;
    // Each wait sleeps a full poll until less than that is left of the timeout, so one user
    // action makes at most this many.
    static constexpr int mostWaitsPerAction = static_cast<int>(timeoutMs / pollMs);

    explicit BusyWait(Timing timing);

    // Makes the connection wait as described; a null connection is left alone.
    void attachTo(sqlite3* db);

private:
    static int onBusy(void* self, int attemptsSoFar);
    // Sleeps one poll, or what is left of the action's timeout; false when nothing is left.
    bool waitOnce();
    // The action is over.
    void handleAsyncUpdate() override;

    Timing timing;
    // When the current action's waiting ends; none before its first busy statement.
    std::optional<double> deadline;

    JUCE_DECLARE_NON_COPYABLE(BusyWait)
};
} // namespace kvn
