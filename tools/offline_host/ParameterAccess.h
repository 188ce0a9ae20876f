#pragma once

#include "HostOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace kvn
{

/** Finds and sets a hosted plug-in's parameters the way the command line names them. */
class ParameterAccess
{
public:
    /** The id the host sees: the VST3 parameter id, as text. */
    static juce::String idOf (juce::AudioProcessorParameter& parameter);

    /** Finds a parameter by its VST3 id, by its name, or by the JUCE parameter id a JUCE plug-in
        derives its VST3 id from. Throws HostError when none matches. */
    static juce::AudioProcessorParameter& find (juce::AudioProcessor& plugin, const juce::String& key);

    /** Applies the settings in order and prints one "set" line for each. */
    static void apply (juce::AudioProcessor& plugin, const std::vector<ParameterSetting>& settings);
};

} // namespace kvn
