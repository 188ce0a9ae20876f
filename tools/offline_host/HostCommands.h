#pragma once

#include "HostOptions.h"

namespace kvn
{

/** The sub-commands of the offline host. Each reads all of its inputs before it loads the plug-in
    and writes its outputs only once everything has succeeded; failures throw HostError. */
class HostCommands
{
public:
    /** Runs the command on the message thread; returns the exit status. */
    static int run (const HostOptions& options);

    /** The longest render, per channel; it keeps a render's memory within a few hundred megabytes. */
    static constexpr juce::int64 maxRenderSamples = 50'000'000;

private:
    static void info (const HostOptions& options);
    static void render (const HostOptions& options);
    static void saveState (const HostOptions& options);
    static void screenshot (const HostOptions& options);
    static void heapCalls (const HostOptions& options);
};

} // namespace kvn
