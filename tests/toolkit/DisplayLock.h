#pragma once

#include <juce_core/juce_core.h>

namespace kvn::test
{
// Held by every test that shows a window (an editor, an alert): test processes that share the
// display take turns, so no other window covers what a test reads of the screen, takes the focus
// a popup menu or a title bar needs, or takes a real click meant for this window.
class DisplayLock
{
public:
    DisplayLock() : lock("quorvane_display_" + juce::SystemStats::getEnvironmentVariable("DISPLAY", "none"))
    {
        lock.enter();
    }
    ~DisplayLock() { lock.exit(); }

private:
    juce::InterProcessLock lock;
};
} // namespace kvn::test
