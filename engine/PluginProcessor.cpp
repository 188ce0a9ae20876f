/*
 * Connects parameters, curves, modulation matrix and filter slots, and runs the audio through
 * them. The constructor builds the state trees, then the listeners, then the pointers between the
 * DSP objects, and prepareToPlay sizes the working buffers. processBlock cuts a host block into
 * pieces of at most the prepared size; in each piece the curves run first, the matrix spreads
 * their output, and the two slots filter in place. Listeners hand their changes to the audio code
 * through flags and values that it picks up as it runs. Saving and loading go through
 * presetDocument.
 */
#include "engine/PluginProcessor.h"

#include "editor/PluginEditor.h"
#include "engine/PostedRequest.h"
#include "engine/SafeNumbers.h"
#include "engine/ScopedFlushToZero.h"
#include "engine/dsp/FilterSlotBinding.h"
#include "presets/JsonFileSaver.h"

namespace kvn
{
namespace
{
// The value of the "routing" property that chains the slots; processPiece runs them in parallel
// for other values.
constexpr int serialRouting = 2;
constexpr int controlStep = 32;

// An interval of 0 makes the range continuous, and a skew below 1 gives the low values more of the
// control's travel. For 20 to 20000 with a skew of 0.25, the middle of the travel is 20 + 19980 *
// 0.5^4, about 1269.
std::unique_ptr<juce::AudioParameterFloat> makeFloat(const juce::String& id, const juce::String& name, float min,
                                                     float max, float interval, float skew, float defaultValue)
{
    return std::make_unique<juce::AudioParameterFloat>(juce::ParameterID { id, 1 }, name,
                                                       juce::NormalisableRange<float>(min, max, interval, skew),
                                                       defaultValue);
}

std::unique_ptr<juce::AudioParameterBool> makeBool(const juce::String& id, const juce::String& name, bool defaultValue)
{
    return std::make_unique<juce::AudioParameterBool>(
        juce::ParameterID { id, 1 }, name, defaultValue,
        juce::AudioParameterBoolAttributes().withLabel({}).withStringFromValueFunction(
            [](bool value, int) { return juce::String(value ? "On" : "Off"); }));
}

// Slots count from 0 in code and from 1 in ids and names, so slot 0 owns the "fil1_" parameters.
juce::String slotText(int slot)
{
    return juce::String(slot + 1);
}
} // namespace

QuorvaneAudioProcessor::QuorvaneAudioProcessor()
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      apvts(*this, nullptr, "Quorvane", createParameterLayout())
{
    // The same modes that createChildTrees stores as the default filter types. Those defaults are
    // written before the listeners exist, so they trigger no callback.
    ladderFilters[0].mode = 10;
    ladderFilters[1].mode = 90;

    // The order matters: the listeners attach to the trees made first, and bindDsp passes pointers
    // to those same trees on.
    createChildTrees();
    bindListeners();
    bindDsp();
}

QuorvaneAudioProcessor::~QuorvaneAudioProcessor()
{
    // No save dialog outlives the instance that opened it.
    JsonFileSaver::getInstance().discardChooserOf(this);
    // Undoes what bindListeners attached, so that no tree or parameter calls into a listener while
    // the members are being destroyed.
    miscTree.removeListener(&routingListener);
    miscTree.removeListener(&modulationData.miscListener);
    filterTree.removeListener(&filterTypeListener);
    for (const auto* id : { "enabled", "fil1_enabled", "fil2_enabled" })
        apvts.removeParameterListener(id, &enabledListener);
}

juce::AudioProcessorValueTreeState::ParameterLayout QuorvaneAudioProcessor::createParameterLayout()
{
    // Hosts and saved states refer to parameters by these ids, and the listeners and DSP objects
    // build the same strings, so a renamed id must change everywhere and loses its stored values.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add(makeFloat("dry_wet", "DryWet", 0.0f, 1.0f, 0.0f, 1.0f, 1.0f));
    layout.add(makeBool("enabled", "Plugin Enabled", true));

    for (int slot = 0; slot < 2; ++slot)
    {
        const auto prefix = "fil" + slotText(slot) + "_";
        const auto name = "Filter" + slotText(slot) + " ";
        // The slots start at opposite ends of the range: the first at 20000, the second at 20.
        layout.add(makeFloat(prefix + "freq", name + "Frequency", 20.0f, 20000.0f, 0.0f, 0.25f,
                             slot == 0 ? 20000.0f : 20.0f));
        layout.add(makeFloat(prefix + "formant", name + "Formant", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f));
        layout.add(makeFloat(prefix + "res", name + "Resonance", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f));
        layout.add(makeFloat(prefix + "drive", name + "Drive", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f));
        layout.add(makeFloat(prefix + "vol", name + "Volume", -55.0f, 15.0f, 0.0f, 1.0f, 0.0f));
        layout.add(makeFloat(prefix + "pan", name + "Pan", -1.0f, 1.0f, 0.0f, 1.0f, 0.0f));
        layout.add(makeBool(prefix + "enabled", name + "Enabled", true));
    }

    for (int curve = 1; curve <= 4; ++curve)
    {
        const auto prefix = "mseg" + juce::String(curve) + "_";
        const auto name = "Curve " + juce::String(curve) + " ";
        layout.add(makeFloat(prefix + "rate", name + "Rate", 0.01f, 50.0f, 0.0f, 0.15f, 1.0f));
        layout.add(makeFloat(prefix + "beat", name + "Beat", 1.0f, 16.0f, 1.0f, 1.0f, 7.0f));
        layout.add(makeFloat(prefix + "smooth", name + "Smooth", 0.0f, 100.0f, 1.0f, 0.6f, 0.0f));
        layout.add(makeFloat(prefix + "grid_x", name + "Grid X", 1.0f, 32.0f, 1.0f, 1.0f, 8.0f));
        layout.add(makeFloat(prefix + "grid_y", name + "Grid Y", 1.0f, 24.0f, 1.0f, 1.0f, 4.0f));
        layout.add(makeFloat(prefix + "scale", name + "Scale", 0.0f, 2.0f, 0.0f, 1.0f, 1.0f));
        layout.add(makeBool(prefix + "rand", name + "Random", false));
    }
    return layout;
}

void QuorvaneAudioProcessor::createChildTrees()
{
    miscTree = juce::ValueTree("misc");
    // A ValueTree is a handle to shared data, so what is set through miscTree below also lands in
    // the state's child. The null undo manager keeps these writes out of any undo history.
    apvts.state.appendChild(miscTree, nullptr);
    miscTree.setProperty("routing", serialRouting, nullptr);
    miscTree.setProperty("mseg_selected", 1, nullptr);
    for (int curve = 1; curve <= 4; ++curve)
    {
        const auto prefix = "mseg" + juce::String(curve) + "_";
        miscTree.setProperty(prefix + "timemode", 20, nullptr);
        // Agrees with the initial isBipolar flags, which are false and change only when this
        // property is set to 1.
        miscTree.setProperty(prefix + "bi", 2, nullptr);
        miscTree.setProperty(prefix + "run", 10, nullptr);
        miscTree.setProperty(prefix + "brush", (int) BrushMode::Free, nullptr);
    }

    stringTree = juce::ValueTree("string");
    apvts.state.appendChild(stringTree, nullptr);
    stringTree.setProperty("preset_name", "INIT PATCH", nullptr);
    stringTree.setProperty("preset_author", "Sollumbra", nullptr);
    stringTree.setProperty("preset_comment", "", nullptr);
    stringTree.setProperty("preset_category", "-", nullptr);
    stringTree.setProperty("preset_date", juce::Time::getCurrentTime().formatted("%Y-%m-%d %H:%M"), nullptr);

    filterTree = juce::ValueTree("filter");
    apvts.state.appendChild(filterTree, nullptr);
    filterTree.setProperty("fil1_type", 10, nullptr);
    filterTree.setProperty("fil2_type", 90, nullptr);
}

void QuorvaneAudioProcessor::bindListeners()
{
    enabledListener.onValueChange = [this](const juce::String& id, float value)
    {
        // Only switching off asks for a clear, so that a slot does not come back with the remains
        // of old audio in its filters.
        if (value >= 0.5f)
            return;
        // The master switch passes both tests and clears both slots; a slot's own switch clears
        // just that slot.
        if (id == "enabled" || id == "fil1_enabled")
            requestSlotClear(0);
        if (id == "enabled" || id == "fil2_enabled")
            requestSlotClear(1);
    };
    // Parameter listeners can be called on the audio thread as well as on others, which is why the
    // callback does no more than set a flag.
    for (const auto* id : { "enabled", "fil1_enabled", "fil2_enabled" })
        apvts.addParameterListener(id, &enabledListener);

    routingListener.onValueChange = [this](juce::ValueTree& tree, const juce::Identifier& property)
    {
        // Runs when the property changes; the audio thread loads the resulting value once per
        // piece.
        if (property.toString() == "routing")
            routingMode = truncatedInt(tree.getProperty(property));
    };
    miscTree.addListener(&routingListener);

    filterTypeListener.onValueChange = [this](juce::ValueTree& tree, const juce::Identifier& property)
    {
        const auto name = property.toString();
        if (name == "fil1_type")
            filterTypes[0] = filterTypeFromVar(tree.getProperty(property));
        else if (name == "fil2_type")
            filterTypes[1] = filterTypeFromVar(tree.getProperty(property));
    };
    filterTree.addListener(&filterTypeListener);

    // Looked up once here, so that the audio thread reads the values through pointers without
    // searching by id. The pointers stay valid as long as apvts does; an id missing from the
    // layout would give null.
    dryWetValue = apvts.getRawParameterValue("dry_wet");
    enabledValue = apvts.getRawParameterValue("enabled");

    modulationData.setMiscValueTree(&miscTree);
}

void QuorvaneAudioProcessor::bindDsp()
{
    for (int slot = 0; slot < 2; ++slot)
    {
        const auto text = slotText(slot).toStdString();
        ladderFilters[slot].setAPVTS(&apvts, &filterTree, text);
        combFilters[slot].setAPVTS(&apvts, &filterTree, text);
        formantFilters[slot].setAPVTS(&apvts, text);
        amps[slot].setAPVTS(&apvts, text);
    }

    const bool standalone = wrapperType == wrapperType_Standalone;
    for (int curve = 0; curve < 4; ++curve)
    {
        // Gives 100, 200, 300 and 400, the values of ModSource::MSEG1 to MSEG4. refreshInUseFlags
        // casts the number back to find the curve's routings.
        msegs[curve].source = (curve + 1) * 100;
        modulationData.registerChangeListener(&msegs[curve]);
    }
    for (int curve = 0; curve < 4; ++curve)
    {
        auto& mseg = msegs[curve];
        mseg.setAPVTS(&apvts, &miscTree, std::to_string(curve + 1));
        mseg.curve = &msegData[curve];
        mseg.isStandalone = standalone;
        // Milliseconds times 1000: the start time is kept in microseconds.
        if (standalone)
            mseg.startTime = juce::Time::getCurrentTime().toMilliseconds() * 1000;
    }

    // These slots must be filled before any routing is created, because makeRow copies the
    // pointers into the row.
    for (int curve = 0; curve < 4; ++curve)
        modMatrix.sourceBuffers[curve] = &msegs[curve].output;
    modMatrix.sourceBuffers[4] = &stereoBuffer;

    auto& d = modMatrix.destinations;
    // Ladder and comb share the frequency and resonance inputs of their slot. That works because
    // runSlot picks one filter per piece, and a routing then stays in force when the filter type
    // changes.
    ModDestFilter* slots[2] = { &d.filter1, &d.filter2 };
    for (int slot = 0; slot < 2; ++slot)
    {
        ladderFilters[slot].freqModulation = &slots[slot]->freq;
        ladderFilters[slot].resModulation = &slots[slot]->res;
        combFilters[slot].freqModulation = &slots[slot]->freq;
        combFilters[slot].resModulation = &slots[slot]->res;
        formantFilters[slot].formantModulation = &slots[slot]->formant;
        amps[slot].driveModulation = &slots[slot]->drive;
        amps[slot].volModulation = &slots[slot]->vol;
        amps[slot].panModulation = &slots[slot]->pan;
    }
    // Written by the matrix after the curves have run, so a curve's rate and scale inputs hold the
    // result of the previous piece.
    juce::AudioBuffer<float>* rates[4] = { &d.mseg1Rate, &d.mseg2Rate, &d.mseg3Rate, &d.mseg4Rate };
    juce::AudioBuffer<float>* scales[4] = { &d.mseg1Scale, &d.mseg2Scale, &d.mseg3Scale, &d.mseg4Scale };
    for (int curve = 0; curve < 4; ++curve)
    {
        msegs[curve].rateModulation = rates[curve];
        msegs[curve].scaleModulation = scales[curve];
    }
}

const juce::String QuorvaneAudioProcessor::getName() const
{
    return "Quorvane";
}

void QuorvaneAudioProcessor::prepareToPlay(double sampleRate, int samplesPerBlock)
{
    // A host that announces no block size still gets working buffers; longer blocks are split.
    const int blockSize = samplesPerBlock > 0 ? samplesPerBlock : 512;
    // Upper limit for a piece: the buffers sized below hold this many samples, and processBlock
    // never hands on more.
    preparedBlockSize = blockSize;
    // A missing sample rate falls back to 44100, so that later divisions by it are valid.
    preparedSampleRate = sampleRate > 0.0 ? sampleRate : 44100.0;

    for (int slot = 0; slot < 2; ++slot)
    {
        ladderFilters[slot].setSamplerate((float) preparedSampleRate);
        formantFilters[slot].setSamplerate(preparedSampleRate);
        combFilters[slot].setSamplerate((float) preparedSampleRate);
    }
    for (auto& mseg : msegs)
        mseg.setSamplerate((float) preparedSampleRate, (size_t) blockSize);

    // Also forgets which destinations were written, so the first piece starts from silent
    // modulation.
    modMatrix.destinations.setSize(blockSize);
    for (auto* buffer : { &parallelBuffer, &dryBuffer, &stereoBuffer, &monoBuffer })
        buffer->setSize(2, blockSize);
    // As a modulation source this is a constant 0 on the left and 1 on the right: a routing with
    // amount 0.5 leaves the left side alone and shifts the right by 0.5.
    stereoBuffer.clear(0, 0, blockSize);
    // Asking for the write pointer also marks the buffer as not cleared; a buffer still marked
    // cleared would be skipped by the matrix.
    juce::FloatVectorOperations::fill(stereoBuffer.getWritePointer(1), 1.0f, blockSize);
    // Room for the events of a split host block (each short event takes a few bytes more than its data).
    pieceMidi.ensureSize(4096 * 16);
}

void QuorvaneAudioProcessor::releaseResources() {}

// Can be called from any thread. Several requests before the next block lead to a single clear.
void QuorvaneAudioProcessor::requestSlotClear(int slot)
{
    slotClearRequested[slot].store(true);
}

// Resets the three filters whichever one is selected, so that a later change of type does not
// bring back old audio.
void QuorvaneAudioProcessor::clearSlot(int slot)
{
    ladderFilters[slot].reset();
    combFilters[slot].reset();
    formantFilters[slot].reset();
}

void QuorvaneAudioProcessor::honourRequests()
{
    for (int slot = 0; slot < 2; ++slot)
        if (takeRequest(slotClearRequested[slot]))
            clearSlot(slot);
}

void QuorvaneAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Has to be a named variable: the mode lasts until the end of the scope and so covers the
    // whole block.
    const ScopedFlushToZero flushToZero;
    // Comes before the enabled test, because switching the plugin off requests a clear and the
    // blocks after that return early.
    honourRequests();

    // When disabled, the buffer goes back as it came, so the input passes through unchanged.
    if (enabledValue->load() <= 0.5f)
        return;

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    // A prepared size of 0 would keep the loop below from ever advancing.
    if (numSamples == 0 || numChannels == 0 || preparedBlockSize == 0)
        return;

    // Blocks longer than the prepared size are processed in pieces; each piece sees its own part of
    // the MIDI and the transport position at which it starts.
    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        // A host block of 1200 samples with a prepared size of 512 gives pieces of 512, 512 and
        // 176, starting at 0, 512 and 1024.
        const int length = juce::jmin(preparedBlockSize, numSamples - start);
        const bool whole = start == 0 && length == numSamples;

        const juce::MidiBuffer* pieceEvents = &midi;
        // A block that fits in one piece uses the host's MIDI buffer directly and saves the copy.
        if (! whole)
        {
            pieceMidi.clear();
            // The end of the range is exclusive, so no event lands in two pieces: with pieces of
            // 512, an event at 512 belongs to the second one and gets position 0 there.
            for (const auto event : midi)
                if (event.samplePosition >= start && event.samplePosition < start + length)
                    pieceMidi.addEvent(event.data, event.numBytes, event.samplePosition - start);
            pieceEvents = &pieceMidi;
        }

        juce::AudioPlayHead* head = getPlayHead();
        // The first piece starts where the host says, so it needs no shift. pieceHead is reused
        // for later pieces and is valid for the current one only. A missing host play head is
        // fine: it then reports no position.
        if (start > 0)
        {
            pieceHead.setSource(head, start, preparedSampleRate);
            head = &pieceHead;
        }

        if (numChannels >= 2)
        {
            float* channels[2] = { buffer.getWritePointer(0, start), buffer.getWritePointer(1, start) };
            processPiece(channels, length, *pieceEvents, head);
        }
        else
        {
            // A mono bus runs the stereo path on a copy and takes back the sum of both sides.
            float* channels[2] = { monoBuffer.getWritePointer(0), monoBuffer.getWritePointer(1) };
            // Both sides get the same input; they can still end up different, since the stereo
            // source and the pan affect left and right separately.
            const float* input = buffer.getReadPointer(0, start);
            juce::FloatVectorOperations::copy(channels[0], input, length);
            juce::FloatVectorOperations::copy(channels[1], input, length);
            processPiece(channels, length, *pieceEvents, head);
            float* output = buffer.getWritePointer(0, start);
            juce::FloatVectorOperations::copy(output, channels[0], length);
            juce::FloatVectorOperations::add(output, channels[1], length);
            // Halving turns the sum into the mean, so sides of 0.6 and 0.2 give 0.4 and an
            // unprocessed signal keeps its level.
            juce::FloatVectorOperations::multiply(output, 0.5f, length);
        }
    }
}

void QuorvaneAudioProcessor::processPiece(float* const* channels, int numSamples, const juce::MidiBuffer& midi,
                                          juce::AudioPlayHead* playHead)
{
    // The block refers to the caller's memory without copying it, so the filters and amps below
    // overwrite the input in place.
    juce::dsp::AudioBlock<float> block(channels, 2, (size_t) numSamples);

    // A fully wet mix (the usual setting) needs no dry copy: it would be added times 0.
    const float wet = dryWetValue->load();
    // The value is loaded once, so the decision to keep a dry copy and the mix at the end agree
    // even if the parameter moves in between. The copy has to be made here, before the slots
    // overwrite the input.
    const bool mixesDry = wet != 1.0f;
    if (mixesDry)
        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::copy(dryBuffer.getWritePointer(channel), channels[channel], numSamples);

    // A curve no routing uses costs nothing once it has stopped.
    for (int curve = 3; curve >= 0; --curve)
        if (! msegs[curve].idle())
        {
            // The events have to be handed over before the curve runs on this piece.
            msegs[curve].setMidiBuffer(midi, numSamples);
            msegs[curve].processBlock(block, playHead);
        }

    // Runs after the curves and before the slots, so the filters and amps use modulation made for
    // this same piece.
    modMatrix.apply();

    if (routingMode.load() == serialRouting)
    {
        // In series the second slot filters what the first one has left in the block.
        runSlot(0, block);
        runSlot(1, block);
    }
    else
    {
        // The second slot needs the untouched input, so it is copied before the first slot
        // overwrites it.
        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::copy(parallelBuffer.getWritePointer(channel), channels[channel], numSamples);
        runSlot(0, block);
        juce::dsp::AudioBlock<float> parallelBlock(parallelBuffer.getArrayOfWritePointers(), 2, (size_t) numSamples);
        runSlot(1, parallelBlock);
        // The branches are added without scaling: 0.3 from each slot gives 0.6.
        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::add(channels[channel], parallelBuffer.getReadPointer(channel), numSamples);
    }

    if (! mixesDry)
        return;
    for (int channel = 0; channel < 2; ++channel)
    {
        // Wet 0.25 with a processed sample of 0.8 and a dry one of 0.4 gives 0.2 + 0.3 = 0.5.
        // Scaling has to come first, or the dry part would be scaled as well.
        juce::FloatVectorOperations::multiply(channels[channel], wet, numSamples);
        juce::FloatVectorOperations::addWithMultiply(channels[channel], dryBuffer.getReadPointer(channel),
                                                     1.0f - wet, numSamples);
    }
}

void QuorvaneAudioProcessor::runSlot(int slot, juce::dsp::AudioBlock<float>& block)
{
    // The type is read once per piece, so a change takes effect at a piece boundary. Values that
    // are not listed, unknown ones included, go to the ladder filter, which takes its variant from
    // its own mode.
    switch (filterTypes[slot].load())
    {
        case 220:
        case 230: combFilters[slot].processBlock(block); break;
        case 200: formantFilters[slot].processBlock(block); break;
        default: ladderFilters[slot].processBlock(block); break;
    }
    // The amp follows whichever filter ran, so drive, volume and pan apply to every type.
    amps[slot].processBlock(block);
}

void QuorvaneAudioProcessor::reset()
{
    // Clears the filters at once instead of leaving a request for the next block; curves and amps
    // keep their state.
    clearSlot(0);
    clearSlot(1);
}

double QuorvaneAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool QuorvaneAudioProcessor::acceptsMidi() const { return true; }
bool QuorvaneAudioProcessor::producesMidi() const { return false; }
bool QuorvaneAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* QuorvaneAudioProcessor::createEditor()
{
    // The caller takes ownership of the returned editor; openEditor is just this object's way to
    // reach it.
    auto* editor = new QuorvaneEditor(*this, apvts);
    openEditor = editor;
    editor->refreshFromState();
    return editor;
}

bool QuorvaneAudioProcessor::hasEditor() const
{
    return true;
}

int QuorvaneAudioProcessor::getNumPrograms() { return 1; }
int QuorvaneAudioProcessor::getCurrentProgram() { return 0; }
void QuorvaneAudioProcessor::setCurrentProgram(int) {}

// Validators reject a program without a name.
const juce::String QuorvaneAudioProcessor::getProgramName(int) { return "Default"; }
void QuorvaneAudioProcessor::changeProgramName(int, const juce::String&) {}

void QuorvaneAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    // Host states are BSON, so this and setStateInformation have to change together.
    presetDocument.writeBson(destData);
}

void QuorvaneAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // An empty state is nothing to restore, not a damaged one.
    if (data == nullptr || sizeInBytes <= 0)
        return;
    presetDocument.readBson(data, (size_t) sizeInBytes);
}

void QuorvaneAudioProcessor::apvtsToJson(nlohmann::json& document)
{
    presetDocument.write(document);
}

void QuorvaneAudioProcessor::jsonToApvts(const nlohmann::json& document)
{
    presetDocument.read(document, PresetDocument::Origin::preset);
}

void QuorvaneAudioProcessor::loadStateFromBinaryData(const void* data, size_t size)
{
    // Unlike setStateInformation, this reads the bytes as text, not as BSON.
    presetDocument.readText(data, size);
}

void QuorvaneAudioProcessor::loadStateFromLocation(juce::StringRef path)
{
    presetDocument.readFile(path);
}

void QuorvaneAudioProcessor::loadStateWithFileChooser()
{
    // The dialog opens on the user's preset folder once it exists.
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    const auto presets = home.getChildFile(".local/share/quorvane/presets");
    // The member keeps the chooser alive after this function returns, since the dialog runs
    // asynchronously. Opening a new one replaces and thereby closes an earlier one, and destroying
    // the processor does the same, so the captured `this` does not outlive the object.
    fileChooser = std::make_unique<juce::FileChooser>("Choose a file to load...",
                                                      presets.isDirectory() ? presets : home, "*.json");
    // The callback also runs when the user cancels; the URL passed on is then empty.
    fileChooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                             [this](const juce::FileChooser& chooser)
                             { presetDocument.readChosenFile(chooser.getURLResult()); });
}

bool QuorvaneAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    // A disabled output is neither mono nor stereo and is refused here as well.
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;
    // Input and output must match because audio is processed in place: mono to mono and stereo to
    // stereo are accepted, mono to stereo is not.
    return layouts.getMainInputChannelSet() == output;
}
} // namespace kvn

// The entry point by which JUCE's plugin wrappers create an instance; the wrapper owns and deletes
// it.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new kvn::QuorvaneAudioProcessor();
}
