#include "presets/BusyWait.h"

#include <sqlite3.h>
#include <algorithm>
#include <chrono>
#include <thread>

namespace kvn
{
BusyWait::Timing BusyWait::Timing::steady()
{
    // One clock for both: a sleep lasts at least what it asks on the clock that measures it,
    // which is what bounds the number of waits.
    return { []
             {
                 return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
                     .count();
             },
             [](double ms) { std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms)); } };
}

BusyWait::BusyWait(Timing t) : timing(std::move(t))
{
}

void BusyWait::attachTo(sqlite3* db)
{
    if (db != nullptr)
        sqlite3_busy_handler(db, &BusyWait::onBusy, this);
}

int BusyWait::onBusy(void* self, int)
{
    return static_cast<BusyWait*>(self)->waitOnce() ? 1 : 0;
}

bool BusyWait::waitOnce()
{
    const double now = timing.now();
    if (! deadline.has_value())
    {
        deadline = now + timeoutMs;
        // Posted only by an action that met a busy index: the others leave the queue alone.
        triggerAsyncUpdate();
    }
    const double left = *deadline - now;
    if (left <= 0.0)
        return false;
    timing.sleep(std::min(pollMs, left));
    return true;
}

void BusyWait::handleAsyncUpdate()
{
    deadline.reset();
}
} // namespace kvn
