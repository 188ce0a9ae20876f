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

/** One step the screenshot command takes in the open windows before it takes the picture: a pause,
    pointer and key input sent through the X server (in the coordinates of the window the input
    goes to), a choice of that window, a picture of it, what a DAW does to an instance, or a stop of
    the host for another program to look at it. */
struct WindowAction
{
    enum class Kind { wait, move, click, rightClick, drag, key, type, window, shot, closeEditor, reopenEditor, deleteInstance, stop };

    Kind kind = Kind::wait;
    int milliseconds = 0;
    struct Point
    {
        int x = 0, y = 0;
    };

    Point from, to;
    juce::String keyName; // an X keysym name: Escape, Return, a, ...
    juce::String text;    // the characters type sends
    int instance = 1;     // the instance window, close-editor, reopen-editor and delete-instance act on, from 1
    int times = 1;        // how often reopen-editor closes and opens the window
    juce::File picture;   // the PNG shot writes
};

/** What the host does around the blocks of heap-calls, besides the notes and the play head. */
struct HeapCheckActions
{
    int blocks = 400;
    std::vector<juce::String> automated; // parameters given a new value before every block
    std::vector<double> allNotesOffSeconds;
    int notesPerBlock = 0;
    int jumpEvery = 0; // in blocks; 0 never
    int stopEvery = 0;
    std::vector<juce::File> restoreStates;
    int restoreEvery = 0;
    int bypassEvery = 0;

    static constexpr int maxBlocks = 100000;
    static constexpr int maxNotesPerBlock = 1000;
};

/** The parsed command line of the offline host. */
struct HostOptions
{
    enum class Command { help, info, render, saveState, screenshot, heapCalls };

    Command command = Command::help;
    juce::File bundle;
    juce::File outputFile; // the WAV of render, the state file of save-state, the PNG of screenshot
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
    std::optional<juce::File> loadPreset; // a preset document (JSON), loaded as the host state
    std::optional<juce::File> saveState;
    int channels = 2;
    int bitsPerSample = 32;
    int seed = 1;
    std::vector<WindowAction> actions;
    int instances = 1; // screenshot: instances of the bundle, each with its editor in a window
    double settleSeconds = 2.0;
    bool wholeScreen = false; // picture the whole screen, not only the window
    std::optional<double> holdSeconds;
    HeapCheckActions heapCheck;

    static constexpr int maxInstances = 2;
    static constexpr int maxReopenings = 10000;
    static constexpr int defaultSampleRate = 48000;
    static constexpr double defaultSeconds = 2.0;

    /** Reads the arguments after the program name; throws HostError (badUsage) on anything malformed. */
    static HostOptions parse (const juce::StringArray& arguments);

    static juce::String usage();
};

} // namespace kvn
