#include "HostState.h"

#include "HostError.h"
#include "engine/DepthLimitedBuilder.h"

#include <nlohmann/json.hpp>

namespace kvn
{
namespace
{
[[noreturn]] void badStateFile (const juce::File& file, const juce::String& reason)
{
    throw HostError (("cannot read state file '" + file.getFullPathName() + "': " + reason).toStdString());
}
} // namespace

juce::MemoryBlock HostState::readFile (const juce::File& file)
{
    if (! file.existsAsFile())
        badStateFile (file, file.isDirectory() ? "it is a directory" : "no such file");

    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
        badStateFile (file, "the file is not readable");

    if (bytes.isEmpty())
        badStateFile (file, "the file is empty");

    return bytes;
}

juce::MemoryBlock HostState::readPresetFile (const juce::File& file)
{
    const auto text = readFile (file);

    try
    {
        // Converting to BSON descends one call per level: a deeper document than the plug-in
        // reads as its state is refused here, before it could exhaust the stack.
        const auto* begin = static_cast<const char*> (text.getData());
        nlohmann::json document;
        DepthLimitedBuilder builder (document);
        const bool parsed = nlohmann::json::sax_parse (begin, begin + text.getSize(), &builder);

        if (builder.wasTooDeep())
            badStateFile (file, "it nests deeper than the " + juce::String (DepthLimitedBuilder::maxDepth)
                                    + " levels the plug-in reads in a state");

        if (! parsed)
            badStateFile (file, "it is not a JSON document");

        const auto bson = nlohmann::json::to_bson (document);
        return { bson.data(), bson.size() };
    }
    catch (const nlohmann::json::exception& error)
    {
        badStateFile (file, juce::String ("it is not a JSON document (") + error.what() + ")");
    }
}

void HostState::restore (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& componentState)
{
    // The hosted instance takes its state in its own wrapper; with only the component part given,
    // it sets the component, tells the controller and re-reads every parameter, as a DAW would.
    juce::XmlElement wrapper (wrapperTag);
    wrapper.createNewChildElement (componentTag)->addTextElement (componentState.toBase64Encoding());

    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary (wrapper, wrapped);
    plugin.setStateInformation (wrapped.getData(), (int) wrapped.getSize());
}

juce::MemoryBlock HostState::capture (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock wrapped;
    plugin.getStateInformation (wrapped);

    juce::MemoryBlock componentState;

    if (const auto wrapper = juce::AudioProcessor::getXmlFromBinary (wrapped.getData(), (int) wrapped.getSize()))
        if (const auto* component = wrapper->getChildByName (componentTag))
            componentState.fromBase64Encoding (component->getAllSubText());

    if (componentState.isEmpty())
        throw HostError ("the plug-in returned no state");

    return componentState;
}

} // namespace kvn
