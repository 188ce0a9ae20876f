/*
 * Turns a loaded plug-in into output lines, one fact or list entry per line, in a fixed order.
 * Identity comes from the scanned description, while buses, MIDI, latency, programs and parameters
 * are asked of the live instance, so they reflect its state at the time of the call. Nothing here
 * changes the plug-in.
 */
#include "PluginInfo.h"

#include "OutputLine.h"
#include "ParameterAccess.h"

namespace kvn
{

void PluginInfo::print (juce::AudioPluginInstance& plugin, const juce::PluginDescription& description)
{
    OutputLine ("name").add (description.name).print();
    OutputLine ("vendor").add (description.manufacturerName).print();
    OutputLine ("version").add (description.version).print();
    OutputLine ("category").add (description.category).print();
    OutputLine ("format").add (description.pluginFormatName).print();
    OutputLine ("identifier").add (description.createIdentifierString()).print();
    printBuses (plugin, true);
    printBuses (plugin, false);
    OutputLine ("midi_input").add (plugin.acceptsMidi() ? 1 : 0).print();
    OutputLine ("midi_output").add (plugin.producesMidi() ? 1 : 0).print();
    OutputLine ("latency_samples").add (plugin.getLatencySamples()).print();
    OutputLine ("tail_seconds").add (plugin.getTailLengthSeconds()).print();
    OutputLine ("programs").add (plugin.getNumPrograms()).print();

    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        OutputLine ("program").add (i).add (plugin.getProgramName (i)).print();

    printParameters (plugin);
}

void PluginInfo::printBuses (juce::AudioProcessor& plugin, bool isInput)
{
    // A disabled bus still gets its line, with 0 channels and a final 0, so the printed index
    // stays the plug-in's own bus index.
    for (int i = 0; i < plugin.getBusCount (isInput); ++i)
    {
        const auto* bus = plugin.getBus (isInput, i);
        OutputLine ("bus")
            .add (isInput ? "in" : "out")
            .add (i)
            .add (bus->getName())
            .add (bus->getNumberOfChannels())
            .add (bus->getCurrentLayout().getDescription())
            .add (bus->isEnabled() ? 1 : 0)
            .print();
    }
}

void PluginInfo::printParameters (juce::AudioProcessor& plugin)
{
    // A DAW offers only the automatable parameters; the rest are the stand-ins for MIDI controllers
    // that JUCE's VST3 client adds to plug-ins with a MIDI input, counted but not listed.
    juce::Array<juce::AudioProcessorParameter*> automatable;

    for (auto* parameter : plugin.getParameters())
        if (parameter->isAutomatable())
            automatable.add (parameter);

    OutputLine ("parameters").add (automatable.size()).print();
    // The two counts add up to the plug-in's full list: of 140 parameters with 12 automatable,
    // this prints 12 above and 128 here.
    OutputLine ("unlisted_parameters").add (plugin.getParameters().size() - automatable.size()).print();

    // The index printed is the position in the full list, not in the filtered one, so the numbers
    // can have gaps.
    for (auto* parameter : automatable)
    {
        // Default and current values are normalised to 0..1, and each is followed by the plug-in's
        // own text for it. The 1024 caps the length of the name and of the default's text.
        const float defaultValue = parameter->getDefaultValue();
        OutputLine ("param")
            .add (parameter->getParameterIndex())
            .add (ParameterAccess::idOf (*parameter))
            .add (parameter->getName (1024))
            .add (defaultValue)
            .add (parameter->getText (defaultValue, 1024))
            .add (parameter->getValue())
            .add (parameter->getCurrentValueAsText())
            .print();
    }
}

} // namespace kvn
