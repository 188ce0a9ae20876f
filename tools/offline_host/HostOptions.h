#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace kvn
{

/** A MIDI note the render places at its sample position (channel 1). */
struct NoteEvent
{
    int noteNumber = 60;
    double startSeconds = 0.0;
    double lengthSeconds = 1.0;
    int velocity = 100;
};

/** One --set: a parameter picked by id or name, and its value as the plug-in's own text or normalised. */
struct ParameterSetting
{
    juce::String parameter;
    juce::String value;
    bool normalised = false;
};

/** The generated input when no WAV file is given. */
struct SignalSpec
{
    enum class Kind { sine, noise, drums, impulse, sweep, silence };

    Kind kind = Kind::sine;
    double frequency = 440.0;
};

/** The parsed command line of the offline host. */
struct HostOptions
{
    enum class Command { help, info, render, saveState };

    Command command = Command::help;
    juce::File bundle;
    juce::File outputFile; // the WAV of render, the state file of save-state
    std::optional<juce::File> inputWav;
    std::optional<SignalSpec> signal; // the generated input when there is no WAV; a sine by default
    std::optional<double> seconds;
    std::optional<int> sampleRate;
    int blockSize = 512;
    double bpm = 120.0;
    bool playing = true;
    double startBeats = 0.0;
    std::vector<NoteEvent> notes;
    std::vector<ParameterSetting> settings;
    std::optional<juce::File> loadState;
    std::optional<juce::File> saveState;
    int channels = 2;
    int bitsPerSample = 32;
    int seed = 1;

    static constexpr int defaultSampleRate = 48000;
    static constexpr double defaultSeconds = 2.0;

    /** Reads the arguments after the program name; throws HostError (badUsage) on anything malformed. */
    static HostOptions parse (const juce::StringArray& arguments);

    static juce::String usage();
};

} // namespace kvn
