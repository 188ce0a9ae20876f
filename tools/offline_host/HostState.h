#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kvn
{

/** The plug-in's state as a DAW keeps it in a project: the raw bytes of the VST3 component state. */
class HostState
{
public:
    /** Throws HostError when the file is missing, unreadable or empty. */
    static juce::MemoryBlock readFile (const juce::File& file);

    /** The state a preset document (JSON) stands for: the document encoded as BSON, which is the
        form the plug-in keeps it in. Throws HostError when the file is missing or not JSON. */
    static juce::MemoryBlock readPresetFile (const juce::File& file);

    /** Hands the component state to the plug-in the way a DAW restores a project. */
    static void restore (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& componentState);

    /** The plug-in's current component state; throws HostError when the plug-in gives none. */
    static juce::MemoryBlock capture (juce::AudioPluginInstance& plugin);

private:
    // JUCE's hosted VST3 instance wraps the component and controller states in this element.
    static constexpr const char* wrapperTag = "VST3PluginState";
    static constexpr const char* componentTag = "IComponent";
};

} // namespace kvn
