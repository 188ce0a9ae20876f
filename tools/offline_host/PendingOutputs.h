#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace kvn
{

/** Output files are first written beside their targets under temporary names and only moved into
    place once every output of the command is complete, so a failed command leaves no file behind. */
class PendingOutputs
{
public:
    /** Writes the bytes to a temporary file for the target; throws HostError when it cannot. */
    void add (const juce::File& target, const juce::MemoryBlock& bytes);

    /** A temporary file for the target that the caller fills itself. */
    juce::File addEmpty (const juce::File& target);

    /** Moves every temporary file onto its target; throws HostError when a move fails. */
    void commit();

private:
    std::vector<std::unique_ptr<juce::TemporaryFile>> files;
};

} // namespace kvn
