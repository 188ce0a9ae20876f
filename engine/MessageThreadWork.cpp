#include "engine/MessageThreadWork.h"

#include <juce_events/juce_events.h>
#include <atomic>
#include <memory>

namespace kvn
{
namespace
{
struct Job
{
    enum State
    {
        waiting,
        taken,
        dropped
    };

    std::function<void()> work;
    std::atomic<int> state { waiting };
    juce::WaitableEvent done;
};
} // namespace

bool runOnMessageThread(std::function<void()> work, int timeoutMs, LateWork late)
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || messageManager->isThisTheMessageThread())
    {
        work();
        return true;
    }

    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    const bool posted = juce::MessageManager::callAsync(
        [job]
        {
            int expected = Job::waiting;
            if (job->state.compare_exchange_strong(expected, Job::taken))
            {
                job->work();
                job->done.signal();
            }
        });
    // A message thread that is shutting down takes no more work: there is nobody to race with.
    if (! posted)
    {
        job->work();
        return true;
    }

    if (job->done.wait(timeoutMs))
        return true;
    if (late == LateWork::runsLater)
        return false;

    int expected = Job::waiting;
    if (job->state.compare_exchange_strong(expected, Job::dropped))
        return false;
    // The message thread took it just now; it finishes without waiting for anything of ours.
    job->done.wait(-1);
    return true;
}
} // namespace kvn
