/*
 * Both ways of adding an output pass through addEmpty(), which rejects an unusable target before
 * any byte is written, and commit() then moves the files in the order they were added. Until then
 * the object owns the temporaries, and destroying it deletes those not yet moved.
 */
#include "PendingOutputs.h"

#include "HostError.h"

namespace kvn
{
namespace
{
[[noreturn]] void cannotWrite (const juce::File& target, const juce::String& reason)
{
    throw HostError (("cannot write '" + target.getFullPathName() + "': " + reason).toStdString());
}
} // namespace

juce::File PendingOutputs::addEmpty (const juce::File& target)
{
    if (target.isDirectory())
        cannotWrite (target, "it is a directory");

    if (! target.getParentDirectory().isDirectory())
        cannotWrite (target, "its folder does not exist");

    files.push_back (std::make_unique<juce::TemporaryFile> (target, juce::TemporaryFile::useHiddenFile));
    return files.back()->getFile();
}

void PendingOutputs::add (const juce::File& target, const juce::MemoryBlock& bytes)
{
    const auto temporary = addEmpty (target);

    if (! temporary.replaceWithData (bytes.getData(), bytes.getSize()))
        cannotWrite (target, "the folder is not writable or the disk is full");
}

void PendingOutputs::commit()
{
    for (auto& file : files)
        if (! file->overwriteTargetFileWithTemporary())
            cannotWrite (file->getTargetFile(), "could not move the finished file into place");

    // Dropping the entries keeps a second commit() from moving the same files again.
    files.clear();
}

} // namespace kvn
