#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kvn
{

/** Prints what a DAW learns of a loaded plug-in: identity, buses, MIDI, programs and parameters. */
class PluginInfo
{
public:
    static void print (juce::AudioPluginInstance& plugin, const juce::PluginDescription& description);

private:
    static void printBuses (juce::AudioProcessor& plugin, bool isInput);
    static void printParameters (juce::AudioProcessor& plugin);
};

} // namespace kvn
