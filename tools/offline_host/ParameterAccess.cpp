/*
 * Finds plug-in parameters by the key a user typed and sets them. Applying a list looks up each
 * key, converts its value to the normalised range, sets it and prints a line. An unknown key
 * throws, leaving the earlier settings in place.
 */
#include "ParameterAccess.h"

#include "HostError.h"
#include "OutputLine.h"

namespace kvn
{
namespace
{
/** JUCE's VST3 client turns a parameter id into a VST3 id by hashing it and, by default,
    clearing the top bit; a plug-in built without that option keeps the full hash. */
bool isJuceIdOf (const juce::String& key, const juce::String& vst3Id)
{
    // A hash of 0x80000005 matches the id "5" or "2147483653".
    const auto hash = (juce::uint32) key.hashCode();
    return vst3Id == juce::String (hash & 0x7fffffffu) || vst3Id == juce::String (hash);
}
} // namespace

juce::String ParameterAccess::idOf (juce::AudioProcessorParameter& parameter)
{
    if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (&parameter))
        return hosted->getParameterID();

    return juce::String (parameter.getParameterIndex());
}

juce::AudioProcessorParameter& ParameterAccess::find (juce::AudioProcessor& plugin, const juce::String& key)
{
    const auto& parameters = plugin.getParameters();
    // Ordered by precedence: each matcher tries all parameters before the next one runs, so an
    // exact id beats another parameter's identical name, and the hash comes last.
    const std::function<bool (juce::AudioProcessorParameter&)> matchers[] = {
        [&] (juce::AudioProcessorParameter& p) { return idOf (p) == key; },
        [&] (juce::AudioProcessorParameter& p) { return p.getName (1024) == key; },
        [&] (juce::AudioProcessorParameter& p) { return isJuceIdOf (key, idOf (p)); },
    };

    for (const auto& matches : matchers)
        for (auto* parameter : parameters)
            if (matches (*parameter))
                return *parameter;

    throw HostError (("no parameter '" + key + "' (see the ids and names that info lists)").toStdString());
}

void ParameterAccess::apply (juce::AudioProcessor& plugin, const std::vector<ParameterSetting>& settings)
{
    for (const auto& setting : settings)
    {
        auto& parameter = find (plugin, setting.parameter);
        const float normalised = setting.normalised ? setting.value.getFloatValue()
                                                    : parameter.getValueForText (setting.value);
        // Out-of-range values are clamped, so a normalised 1.5 is set as 1.0.
        parameter.setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));

        // The value and text are read back from the parameter, so the line shows what it reports
        // after the change.
        OutputLine ("set")
            .add (idOf (parameter))
            .add (parameter.getName (1024))
            .add (parameter.getValue())
            .add (parameter.getCurrentValueAsText())
            .print();
    }
}

} // namespace kvn
