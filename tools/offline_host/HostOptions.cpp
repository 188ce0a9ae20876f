#include "HostOptions.h"

#include "HostError.h"

#include <cmath>
#include <cstdlib>
#include <functional>

namespace kvn
{
namespace
{
enum CommandMask : unsigned
{
    infoCommand = 1,
    renderCommand = 2,
    saveStateCommand = 4,
    anyCommand = infoCommand | renderCommand | saveStateCommand
};

[[noreturn]] void badUsage (const juce::String& message)
{
    throw HostError (message.toStdString(), HostError::badUsage);
}

double parseNumber (const juce::String& text, const juce::String& what, double minimum, double maximum)
{
    const auto trimmed = text.trim();
    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    const double value = std::strtod (utf8.c_str(), &end);

    if (utf8.empty() || end != utf8.c_str() + utf8.size() || ! std::isfinite (value))
        badUsage (what + " must be a number, not '" + text + "'");

    if (value < minimum || value > maximum)
        badUsage (what + " must lie between " + juce::String (minimum) + " and " + juce::String (maximum)
                  + ", not " + trimmed);

    return value;
}

int parseInteger (const juce::String& text, const juce::String& what, int minimum, int maximum)
{
    const double value = parseNumber (text, what, minimum, maximum);

    if (value != std::floor (value))
        badUsage (what + " must be a whole number, not '" + text + "'");

    return (int) value;
}

SignalSpec parseSignal (const juce::String& text)
{
    static const std::pair<const char*, SignalSpec::Kind> plainKinds[] = {
        { "noise", SignalSpec::Kind::noise },     { "drums", SignalSpec::Kind::drums },
        { "impulse", SignalSpec::Kind::impulse }, { "sweep", SignalSpec::Kind::sweep },
        { "silence", SignalSpec::Kind::silence },
    };

    for (const auto& [name, kind] : plainKinds)
        if (text == name)
            return { kind, 0.0 };

    if (text == "sine")
        return {};

    if (text.startsWith ("sine:"))
        return { SignalSpec::Kind::sine, parseNumber (text.fromFirstOccurrenceOf (":", false, false),
                                                      "the sine frequency", 0.001, 1.0e6) };

    badUsage ("unknown signal '" + text + "' (use sine[:HZ], noise, drums, impulse, sweep or silence)");
}

NoteEvent parseNote (const juce::String& text)
{
    auto fields = juce::StringArray::fromTokens (text, ":", "");

    if (fields.size() < 3 || fields.size() > 4)
        badUsage ("--note takes NOTE:START:LENGTH[:VELOCITY], not '" + text + "'");

    NoteEvent note;
    note.noteNumber = parseInteger (fields[0], "the note number", 0, 127);
    note.startSeconds = parseNumber (fields[1], "the note start (seconds)", 0.0, 1.0e5);
    note.lengthSeconds = parseNumber (fields[2], "the note length (seconds)", 0.0, 1.0e5);

    if (fields.size() == 4)
        note.velocity = parseInteger (fields[3], "the note velocity", 1, 127);

    return note;
}

ParameterSetting parseSetting (const juce::String& text)
{
    const int equals = text.indexOfChar ('=');

    if (equals <= 0)
        badUsage ("--set takes PARAMETER=VALUE or PARAMETER=norm:VALUE, not '" + text + "'");

    ParameterSetting setting;
    setting.parameter = text.substring (0, equals).trim();
    setting.value = text.substring (equals + 1).trim();

    if (setting.value.startsWith ("norm:"))
    {
        setting.normalised = true;
        setting.value = setting.value.fromFirstOccurrenceOf ("norm:", false, false);
        parseNumber (setting.value, "the normalised value of " + setting.parameter, 0.0, 1.0);
    }

    return setting;
}

/** A file named on the command line, relative to the working directory unless absolute. */
juce::File fileArgument (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

struct OptionRule
{
    const char* name;
    unsigned commands;
    std::function<void (HostOptions&, const juce::String&)> apply;
};

const std::vector<OptionRule>& optionRules()
{
    using O = HostOptions;
    static const std::vector<OptionRule> rules {
        { "--out", renderCommand, [] (O& o, const juce::String& v) { o.outputFile = fileArgument (v); } },
        { "--in", renderCommand, [] (O& o, const juce::String& v) { o.inputWav = fileArgument (v); } },
        { "--signal", renderCommand, [] (O& o, const juce::String& v) { o.signal = parseSignal (v); } },
        { "--seconds", renderCommand, [] (O& o, const juce::String& v) { o.seconds = parseNumber (v, "--seconds", 0.0, 3600.0); } },
        { "--rate", anyCommand, [] (O& o, const juce::String& v) { o.sampleRate = parseInteger (v, "--rate", 1, 1000000); } },
        { "--block", anyCommand, [] (O& o, const juce::String& v) { o.blockSize = parseInteger (v, "--block", 1, 1 << 20); } },
        { "--bpm", renderCommand, [] (O& o, const juce::String& v) { o.bpm = parseNumber (v, "--bpm", 1.0, 999.0); } },
        { "--playing", renderCommand, [] (O& o, const juce::String& v) { o.playing = parseInteger (v, "--playing", 0, 1) == 1; } },
        { "--start-beats", renderCommand, [] (O& o, const juce::String& v) { o.startBeats = parseNumber (v, "--start-beats", 0.0, 1.0e7); } },
        { "--note", renderCommand, [] (O& o, const juce::String& v) { o.notes.push_back (parseNote (v)); } },
        { "--set", anyCommand, [] (O& o, const juce::String& v) { o.settings.push_back (parseSetting (v)); } },
        { "--load-state", anyCommand, [] (O& o, const juce::String& v) { o.loadState = fileArgument (v); } },
        { "--save-state", renderCommand, [] (O& o, const juce::String& v) { o.saveState = fileArgument (v); } },
        { "--channels", anyCommand, [] (O& o, const juce::String& v) { o.channels = parseInteger (v, "--channels", 1, 2); } },
        { "--bits", renderCommand, [] (O& o, const juce::String& v) {
              o.bitsPerSample = parseInteger (v, "--bits", 16, 32);
              if (o.bitsPerSample != 16 && o.bitsPerSample != 24 && o.bitsPerSample != 32)
                  badUsage ("--bits must be 16, 24 or 32 (32 is float)");
          } },
        { "--seed", renderCommand, [] (O& o, const juce::String& v) { o.seed = parseInteger (v, "--seed", 0, 1 << 30); } },
    };
    return rules;
}

std::pair<HostOptions::Command, unsigned> parseCommand (const juce::String& word)
{
    if (word == "info")
        return { HostOptions::Command::info, infoCommand };
    if (word == "render")
        return { HostOptions::Command::render, renderCommand };
    if (word == "save-state")
        return { HostOptions::Command::saveState, saveStateCommand };

    badUsage ("unknown command '" + word + "' (use info, render or save-state)");
}
} // namespace

HostOptions HostOptions::parse (const juce::StringArray& arguments)
{
    HostOptions options;

    if (arguments.isEmpty())
        badUsage ("no command given");

    if (arguments[0] == "help" || arguments[0] == "--help" || arguments[0] == "-h")
        return options;

    const auto [command, mask] = parseCommand (arguments[0]);
    options.command = command;

    juce::StringArray positional;

    for (int i = 1; i < arguments.size(); ++i)
    {
        const auto& word = arguments[i];

        if (! word.startsWith ("--"))
        {
            positional.add (word);
            continue;
        }

        const auto& rules = optionRules();
        const auto rule = std::find_if (rules.begin(), rules.end(), [&] (const OptionRule& r) { return word == r.name; });

        if (rule == rules.end())
            badUsage ("unknown option " + word);

        if ((rule->commands & mask) == 0)
            badUsage ("option " + word + " does not apply to " + arguments[0]);

        if (i + 1 >= arguments.size())
            badUsage ("option " + word + " needs a value");

        rule->apply (options, arguments[++i]);
    }

    const int expectedPositional = command == Command::saveState ? 2 : 1;

    if (positional.size() != expectedPositional)
        badUsage (arguments[0] + (command == Command::saveState ? " takes a bundle and a state file" : " takes one bundle"));

    options.bundle = fileArgument (positional[0]);

    if (command == Command::saveState)
        options.outputFile = fileArgument (positional[1]);

    if (command == Command::render)
    {
        if (options.outputFile == juce::File())
            badUsage ("render needs --out FILE.wav");

        if (options.inputWav.has_value() && options.signal.has_value())
            badUsage ("give either --in or --signal, not both");
    }

    return options;
}

juce::String HostOptions::usage()
{
    return R"(usage:
  offline_host info <bundle.vst3> [--load-state FILE] [--set P=V]... [--channels 1|2] [--rate HZ] [--block N]
  offline_host render <bundle.vst3> --out FILE.wav [options]
  offline_host save-state <bundle.vst3> <FILE> [--load-state FILE] [--set P=V]... [--channels 1|2]

render options:
  --in FILE.wav         input audio (its rate is the default --rate; its length the default --seconds)
  --signal KIND         generated input: sine[:HZ] (default sine:440), noise, drums, impulse, sweep, silence
  --seconds S           length of the render (default 2, or the input file's length)
  --rate HZ             sample rate (default 48000, or the input file's rate)
  --block N             block size; the last block may be shorter (default 512)
  --bpm B               tempo of the play head (default 120)
  --playing 1|0         transport playing (default 1); a stopped transport stays at --start-beats
  --start-beats X       transport position of the first sample, in quarter notes (default 0)
  --note N:START:LEN[:VEL]  MIDI note N (0-127) from START for LEN seconds, velocity 1-127 (default 100)
  --set P=V             parameter P (VST3 id, name or JUCE parameter id) to the plug-in's text V;
                        P=norm:X sets the normalised value X (0-1); applied after --load-state
  --load-state FILE     load a state before rendering
  --save-state FILE     save the state after rendering
  --channels 1|2        mono or stereo buses (default 2)
  --bits 32|24|16       output format: 32-bit float (default) or integer PCM
  --seed N              seed of noise and drums (default 1)

state files hold the plug-in component's state exactly as a DAW stores it.
exit status: 0 done, 1 failed (nothing written), 2 bad command line.
)";
}

} // namespace kvn
