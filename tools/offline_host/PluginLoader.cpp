/*
 * Takes a bundle path to a running instance in three steps: findDescription() checks the path and
 * scans it, the format manager creates the instance, and load() then settles the main bus layout.
 * Any step that fails ends in cannotLoad(), which throws with the bundle's path and a reason.
 */
#include "PluginLoader.h"

#include "HostError.h"

namespace kvn
{
namespace
{
[[noreturn]] void cannotLoad (const juce::File& bundle, const juce::String& reason)
{
    throw HostError (("cannot load plug-in bundle '" + bundle.getFullPathName() + "': " + reason).toStdString());
}
} // namespace

PluginLoader::PluginLoader()
{
    // The manager owns the format. It is the only one added, so findDescription() can fetch it as
    // index 0.
    formatManager.addFormat (new juce::VST3PluginFormat());
}

juce::PluginDescription PluginLoader::findDescription (const juce::File& bundle)
{
    if (! bundle.exists())
        cannotLoad (bundle, "no such file or directory");

    auto& format = *formatManager.getFormat (0);

    if (! format.fileMightContainThisPluginType (bundle.getFullPathName()))
        cannotLoad (bundle, "not a .vst3 bundle");

    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());

    if (found.isEmpty())
        cannotLoad (bundle, "it holds no loadable VST3 audio class");

    // Returned by value, because the array deletes its descriptions when it goes out of scope.
    return *found.getFirst();
}

std::unique_ptr<juce::AudioPluginInstance> PluginLoader::load (const juce::File& bundle, double sampleRate,
                                                               int blockSize, int numChannels)
{
    description = findDescription (bundle);

    juce::String error;
    auto instance = formatManager.createPluginInstance (description, sampleRate, blockSize, error);

    if (instance == nullptr)
        cannotLoad (bundle, error.isNotEmpty() ? error : juce::String ("the plug-in failed to start"));

    const auto channelSet = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    auto layout = instance->getBusesLayout();

    // Only the first bus of each direction is changed; side chains and extra outputs keep their
    // layout. An instrument without inputs has an empty list there, which is skipped.
    for (auto* buses : { &layout.inputBuses, &layout.outputBuses })
        if (! buses->isEmpty())
            buses->getReference (0) = channelSet;

    if (! instance->setBusesLayout (layout))
        cannotLoad (bundle, "it does not accept " + channelSet.getDescription() + " buses");

    return instance;
}

} // namespace kvn
