/*
 * Carries out one parsed command line: run picks the sub-command, which does its work on the
 * plug-in and prints the results as lines on standard output. The commands that load a plug-in do
 * so through ConfiguredPlugin, which also applies the state and the parameter settings. Files to
 * write are gathered in a PendingOutputs and committed together, and the lines that report them
 * follow the commit. A failure leaves by exception, so the later steps, the commit among them, are
 * not reached.
 */
#include "HostCommands.h"

#include "AudioThreadHeapCheck.h"
#include "EditorScreenshot.h"
#include "HostError.h"
#include "HostState.h"
#include "OfflineRenderer.h"
#include "OutputLine.h"
#include "ParameterAccess.h"
#include "PendingOutputs.h"
#include "PluginInfo.h"
#include "PluginLoader.h"
#include "SignalLevels.h"
#include "TestSignal.h"
#include "WavFile.h"

#include <cmath>
#include <iostream>

namespace kvn
{
namespace
{
/** A loaded plug-in with the command's state and parameter settings applied, in that order. */
struct ConfiguredPlugin
{
    // Once this returns, the instance is ready for use. If a step throws, the members built so far
    // are destroyed in the usual reverse order, so a half-configured plug-in does not outlive the
    // failure.
    ConfiguredPlugin (const HostOptions& options, double sampleRate)
    {
        // Read the state before loading, so that a bad file fails fast and the plug-in is never touched.
        const auto state = options.loadState    ? HostState::readFile (*options.loadState)
                           : options.loadPreset ? HostState::readPresetFile (*options.loadPreset)
                                                : juce::MemoryBlock();
        instance = loader.load (options.bundle, sampleRate, options.blockSize, options.channels);

        // Without a state option the block is empty, and the plug-in keeps the state it was
        // created with.
        if (! state.isEmpty())
            HostState::restore (*instance, state);

        // The settings come last so that a --set value wins over the value the restored state
        // holds for the same parameter.
        ParameterAccess::apply (*instance, options.settings);
    }

    // The loader is declared before the instance because members are destroyed in reverse order:
    // the instance must be gone before the loader that created it.
    PluginLoader loader;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

/** The input a plug-in sees: each of its channels reads the file channel of the same number, or the
    file's last channel when the file has fewer; past the file's end it reads silence. */
juce::AudioBuffer<float> fitToChannels (const juce::AudioBuffer<float>& source, int numChannels, int numSamples)
{
    juce::AudioBuffer<float> fitted (numChannels, numSamples);
    // A new juce::AudioBuffer holds undefined samples, so without this the part past the end of a
    // short file would be noise instead of silence.
    fitted.clear();
    const int copied = std::min (numSamples, source.getNumSamples());

    // With a mono file and a stereo plug-in, channel 0 reads min (0, 0) = 0 and channel 1 reads
    // min (1, 0) = 0, so both sides hear the same audio. A file longer than numSamples is cut
    // there.
    for (int ch = 0; ch < numChannels; ++ch)
        fitted.copyFrom (ch, 0, source, std::min (ch, source.getNumChannels() - 1), 0, copied);

    return fitted;
}

// Encodes into memory rather than straight into a file, so an encoding failure throws while the
// outputs are still uncommitted.
juce::MemoryBlock pngBytes (const juce::Image& picture)
{
    juce::MemoryOutputStream png;

    if (! juce::PNGImageFormat().writeImageToStream (picture, png))
        throw HostError ("cannot encode the picture as PNG");

    return png.getMemoryBlock();
}

// An explicit --seconds wins, then the length of the input file, then the default. At 44100 Hz,
// 0.5 seconds gives 22050 samples; a product that is not whole goes to the nearest sample.
int renderLength (const HostOptions& options, double sampleRate, const std::optional<WavFile>& inputWav)
{
    const double samples = options.seconds ? std::round (*options.seconds * sampleRate)
                                           : (inputWav ? inputWav->audio.getNumSamples()
                                                       : std::round (HostOptions::defaultSeconds * sampleRate));

    // The comparison is made in double, before the cast, because a long request may not fit an
    // int: 3600 seconds at 1000000 Hz would be 3600000000 samples. At 48000 Hz the same 3600
    // seconds are 172800000 samples, which is also over the limit.
    if (samples > (double) HostCommands::maxRenderSamples)
        throw HostError (("the render would be longer than " + juce::String (HostCommands::maxRenderSamples)
                          + " samples; shorten --seconds")
                             .toStdString(),
                         HostError::badUsage);

    return (int) samples;
}
} // namespace

// The status is 0 whenever this returns, since a command that fails throws and its exit code
// travels in the HostError.
int HostCommands::run (const HostOptions& options)
{
    switch (options.command)
    {
        case HostOptions::Command::help:      std::cout << HostOptions::usage(); break;
        case HostOptions::Command::info:      info (options); break;
        case HostOptions::Command::render:    render (options); break;
        case HostOptions::Command::saveState: saveState (options); break;
        case HostOptions::Command::screenshot: screenshot (options); break;
        case HostOptions::Command::heapCalls: heapCalls (options); break;
    }

    return 0;
}

void HostCommands::info (const HostOptions& options)
{
    ConfiguredPlugin plugin (options, options.sampleRate.value_or (HostOptions::defaultSampleRate));
    PluginInfo::print (*plugin.instance, plugin.loader.getDescription());
}

void HostCommands::saveState (const HostOptions& options)
{
    ConfiguredPlugin plugin (options, options.sampleRate.value_or (HostOptions::defaultSampleRate));
    // The state is captured after the loaded state and the --set values were applied, so the file
    // holds their combined result.
    const auto state = HostState::capture (*plugin.instance);

    PendingOutputs outputs;
    outputs.add (options.outputFile, state);
    outputs.commit();

    OutputLine ("state").add (options.outputFile.getFullPathName()).print();
    OutputLine ("state_bytes").add ((juce::int64) state.getSize()).print();
}

void HostCommands::screenshot (const HostOptions& options)
{
    const auto sampleRate = options.sampleRate.value_or (HostOptions::defaultSampleRate);
    // The instances are deleted before their loaders, as when each is a ConfiguredPlugin.
    std::vector<std::unique_ptr<ConfiguredPlugin>> loaded;
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;

    // Each round builds a full ConfiguredPlugin with its own loader and reads the state file
    // again, so all instances start from the same state and settings.
    for (int i = 0; i < options.instances; ++i)
    {
        loaded.push_back (std::make_unique<ConfiguredPlugin> (options, sampleRate));
        // The instance moves out and leaves a null pointer behind; the ConfiguredPlugin stays in
        // loaded only to keep its loader alive.
        instances.push_back (std::move (loaded.back()->instance));
    }

    EditorScreenshot::Settings settings;
    settings.sampleRate = sampleRate;
    settings.blockSize = options.blockSize;
    settings.bpm = options.bpm;
    settings.playing = options.playing;
    settings.settleSeconds = options.settleSeconds;
    settings.wholeScreen = options.wholeScreen;
    settings.actions = options.actions;
    settings.holdSeconds = options.holdSeconds;

    const auto result = EditorScreenshot::take (instances, settings);

    PendingOutputs outputs;
    // All pictures are encoded before the commit, so one that cannot be encoded keeps the others
    // from being written too.
    outputs.add (options.outputFile, pngBytes (result.picture));

    for (const auto& shot : result.shots)
        outputs.add (shot.file, pngBytes (shot.picture));

    outputs.commit();

    OutputLine ("screenshot").add (options.outputFile.getFullPathName()).print();

    for (const auto& shot : result.shots)
        OutputLine ("shot").add (shot.file.getFullPathName()).print();

    OutputLine ("width").add (result.picture.getWidth()).print();
    OutputLine ("height").add (result.picture.getHeight()).print();
    OutputLine ("resizable").add (result.resizable ? 1 : 0).print();
    OutputLine ("editor_open_ms").add (result.editorOpenMs).print();

    if (result.cpuPercent)
        OutputLine ("cpu_percent").add (*result.cpuPercent).print();

    // The changes point at parameters that belong to the plug-in instances, so they must be
    // printed while instances still holds those.
    for (const auto& change : result.changes)
        OutputLine ("changed")
            .add (change.instance)
            .add (ParameterAccess::idOf (*change.parameter))
            .add (change.parameter->getName (1024))
            .add (change.before)
            .add (change.after)
            .add (change.parameter->getText (change.after, 1024))
            .print();
}

void HostCommands::render (const HostOptions& options)
{
    std::optional<WavFile> inputWav;

    if (options.inputWav)
        inputWav = WavFile::read (*options.inputWav, maxRenderSamples);

    double sampleRate = options.sampleRate.value_or (HostOptions::defaultSampleRate);

    if (inputWav)
    {
        // Half a hertz of tolerance lets equal rates match although both are doubles; a real
        // difference, such as 44100 against 48000, is refused.
        if (options.sampleRate && std::abs (inputWav->sampleRate - *options.sampleRate) > 0.5)
            throw HostError (("the input WAV is at " + juce::String (inputWav->sampleRate) + " Hz but --rate asks for "
                              + juce::String (*options.sampleRate) + " Hz; the host does not resample")
                                 .toStdString(),
                             HostError::badUsage);

        sampleRate = inputWav->sampleRate;
    }

    // The length is settled before the plug-in loads, so a render that is too long fails early.
    const int numSamples = renderLength (options, sampleRate, inputWav);
    ConfiguredPlugin plugin (options, sampleRate);
    auto& instance = *plugin.instance;
    // The channel count is known only from the loaded instance, so the input has to be built after
    // loading.
    const int numInputs = instance.getTotalNumInputChannels();

    const auto input = inputWav ? fitToChannels (inputWav->audio, numInputs, numSamples)
                                : TestSignal::generate (options.signal.value_or (SignalSpec {}), numInputs, numSamples,
                                                        { sampleRate, options.bpm, options.startBeats }, options.seed);

    const auto output = OfflineRenderer::render (
        instance, input,
        { sampleRate, options.blockSize, options.bpm, options.startBeats, options.playing, options.notes });

    PendingOutputs outputs;
    WavFile::write (outputs.addEmpty (options.outputFile), output, sampleRate, options.bitsPerSample);

    // The state is taken after the render, so it includes whatever processing the blocks changed
    // in it.
    if (options.saveState)
        outputs.add (*options.saveState, HostState::capture (instance));

    outputs.commit();

    OutputLine ("output").add (options.outputFile.getFullPathName()).print();
    OutputLine ("sample_rate").add (sampleRate).print();
    OutputLine ("channels").add (output.getNumChannels()).print();
    OutputLine ("samples").add (output.getNumSamples()).print();
    OutputLine ("seconds").add (output.getNumSamples() / sampleRate).print();
    OutputLine ("bits").add (options.bitsPerSample).print();
    SignalLevels::measure (output).print();

    if (options.saveState)
        OutputLine ("state").add (options.saveState->getFullPathName()).print();
}

void HostCommands::heapCalls (const HostOptions& options)
{
    const auto& actions = options.heapCheck;
    const double sampleRate = options.sampleRate.value_or (HostOptions::defaultSampleRate);
    // The cast comes before the multiplication so that the product is formed in 64 bits: 2048
    // blocks of 1048576 samples would already be one more than an int can hold. The check below
    // then makes the later cast to int fit.
    const auto numSamples = (juce::int64) actions.blocks * options.blockSize;

    if (numSamples > maxRenderSamples)
        throw HostError (("the blocks would hold more than " + juce::String (maxRenderSamples)
                          + " samples; give fewer --blocks")
                             .toStdString(),
                         HostError::badUsage);

    // The states are held in memory from the start, so no file has to be read between blocks and a
    // bad file fails before the plug-in loads.
    std::vector<juce::MemoryBlock> states;

    for (const auto& file : actions.restoreStates)
        states.push_back (HostState::readFile (file));

    ConfiguredPlugin plugin (options, sampleRate);
    auto& instance = *plugin.instance;
    const auto input = TestSignal::generate (options.signal.value_or (SignalSpec {}), instance.getTotalNumInputChannels(),
                                             (int) numSamples, { sampleRate, options.bpm, options.startBeats }, options.seed);

    // This must follow the loading, because it looks for loaded objects inside the bundle's folder
    // and throws when there are none.
    HeapCallCounter::watchObjectsIn (options.bundle);
    const int formsChecked = HeapCallCounter::checkEveryFormIsCounted();

    const auto result = AudioThreadHeapCheck::run (
        instance, input, states,
        { { sampleRate, options.blockSize, options.bpm, options.startBeats, options.playing, options.notes }, actions });
    const auto& counts = result.counts;
    using Kind = HeapCallCounter::Kind;

    OutputLine ("heap_counter_check").add (formsChecked).print();
    OutputLine ("heap_blocks").add (result.blocks).print();
    OutputLine ("heap_calls").add ((juce::int64) counts.total()).print();
    // The divisor is at least 1, so a run without blocks does not divide by zero. With 3 calls in
    // 400 blocks the line shows 0.0075.
    OutputLine ("heap_calls_per_block").add ((double) counts.total() / std::max (1, result.blocks)).print();
    OutputLine ("heap_new").add ((juce::int64) counts.of (Kind::newCall)).print();
    OutputLine ("heap_delete").add ((juce::int64) counts.of (Kind::deleteCall)).print();
    OutputLine ("heap_malloc").add ((juce::int64) counts.of (Kind::allocation)).print();
    OutputLine ("heap_free").add ((juce::int64) counts.of (Kind::freeCall)).print();
    OutputLine ("heap_blocks_with_calls").add (result.blocksWithCalls).print();
    OutputLine ("heap_host_calls").add ((juce::int64) counts.hostOnly).print();
    OutputLine ("heap_restores").add (result.restores).print();
    OutputLine ("heap_jumps").add (result.jumps).print();
    OutputLine ("heap_stops").add (result.stops).print();
    OutputLine ("heap_bypassed_blocks").add (result.bypassedBlocks).print();
}

} // namespace kvn
