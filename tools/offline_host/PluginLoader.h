#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kvn
{

/** Loads a VST3 bundle the way a DAW does: scan the file for its classes, create the first one,
    then ask for the bus layout. Keep the loader alive as long as the instance. */
class PluginLoader
{
public:
    PluginLoader();

    /** Throws HostError when the bundle is missing, holds no VST3 class, fails to start or
        refuses main buses of numChannels (1 or 2) in and out. */
    std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& bundle, double sampleRate, int blockSize,
                                                     int numChannels);

    const juce::PluginDescription& getDescription() const noexcept { return description; }

private:
    juce::PluginDescription findDescription (const juce::File& bundle);

    juce::AudioPluginFormatManager formatManager;
    juce::PluginDescription description;
};

} // namespace kvn
