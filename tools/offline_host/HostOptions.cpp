/*
 * Turns the words of the command line into a HostOptions, or throws a HostError that carries the
 * badUsage exit code. parse takes the first word as the command and gets its bit, then walks the
 * rest: a word that starts with "--" is looked up in optionRules, and the others are kept as
 * positional file names. The rule found tells which commands accept the option and how its value
 * is parsed and stored. Checks that involve several options come after the walk, so they do not
 * depend on the order in which the options were given. Files are only named here, not opened.
 */
#include "HostOptions.h"

#include "HostError.h"

#include <cmath>
#include <cstdlib>
#include <functional>

namespace kvn
{
namespace
{
// Each command has a bit of its own, so one unsigned value can name a set of commands. The sets
// come to 31 for anyCommand, 26 (2 + 8 + 16) for audioCommand and 18 (2 + 16) for blocksCommand. A
// new command needs the next free power of two, and its bit must also join each set whose options
// it takes.
enum CommandMask : unsigned
{
    infoCommand = 1,
    renderCommand = 2,
    saveStateCommand = 4,
    screenshotCommand = 8,
    heapCallsCommand = 16,
    anyCommand = infoCommand | renderCommand | saveStateCommand | screenshotCommand | heapCallsCommand,
    audioCommand = renderCommand | screenshotCommand | heapCallsCommand,
    blocksCommand = renderCommand | heapCallsCommand
};

// It is marked noreturn because parseSignal and parseCommand end in a call to it without returning
// a value, and the other parsers count on it to stop before a bad value is used.
[[noreturn]] void badUsage (const juce::String& message)
{
    throw HostError (message.toStdString(), HostError::badUsage);
}

// Apart from spaces around it, the whole text must be one finite number within the limits, which
// are themselves allowed. The name in what only serves the messages, so a user sees which value
// was wrong.
double parseNumber (const juce::String& text, const juce::String& what, double minimum, double maximum)
{
    const auto trimmed = text.trim();
    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    // strtod reads as far as it can and leaves end at the first character it did not use. It takes
    // exponents, so "1e3" gives 1000, and its decimal mark follows the numeric locale of the
    // process, a point in the default C locale.
    const double value = std::strtod (utf8.c_str(), &end);

    // Empty text needs a test of its own: strtod converts nothing, so end stays at the start,
    // which is then also the end of the text. In "12abc" end stops after 2 of 5 characters, so the
    // text is refused. "nan", "inf" and the overflowing "1e999" are read to their end and are
    // caught by isfinite.
    if (utf8.empty() || end != utf8.c_str() + utf8.size() || ! std::isfinite (value))
        badUsage (what + " must be a number, not '" + text + "'");

    // The finite test has to come first, because both comparisons are false for a NaN and would
    // let it through.
    if (value < minimum || value > maximum)
        badUsage (what + " must lie between " + juce::String (minimum) + " and " + juce::String (maximum)
                  + ", not " + trimmed);

    return value;
}

int parseInteger (const juce::String& text, const juce::String& what, int minimum, int maximum)
{
    // Going through double loses nothing, since it holds each 32-bit integer exactly. The limits
    // are checked there as well, so the cast at the end cannot overflow.
    const double value = parseNumber (text, what, minimum, maximum);

    // What counts is the value, not the spelling: "8.0" and "1e3" pass as 8 and 1000, while "2.5"
    // differs from its floor of 2 and is refused.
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

    // A sine without a frequency is the default SignalSpec, the same one the commands use when
    // --signal is not given at all.
    if (text == "sine")
        return {};

    // "sine:1000" gives 1000 Hz. With "sine:" the text after the colon is empty and parseNumber
    // refuses it; the lower limit keeps out zero and negative frequencies.
    if (text.startsWith ("sine:"))
        return { SignalSpec::Kind::sine, parseNumber (text.fromFirstOccurrenceOf (":", false, false),
                                                      "the sine frequency", 0.001, 1.0e6) };

    badUsage ("unknown signal '" + text + "' (use sine[:HZ], noise, drums, impulse, sweep or silence)");
}

NoteEvent parseNote (const juce::String& text)
{
    // The text is split at each colon, and an empty field is kept, so "60::1" has three fields and
    // fails on its empty start time instead of shifting the length into its place.
    auto fields = juce::StringArray::fromTokens (text, ":", "");

    if (fields.size() < 3 || fields.size() > 4)
        badUsage ("--note takes NOTE:START:LENGTH[:VELOCITY], not '" + text + "'");

    // "60:0.5:1" gives note 60 from 0.5 seconds for 1 second. With three fields the velocity keeps
    // the value NoteEvent starts with.
    NoteEvent note;
    note.noteNumber = parseInteger (fields[0], "the note number", 0, 127);
    note.startSeconds = parseNumber (fields[1], "the note start (seconds)", 0.0, 1.0e5);
    note.lengthSeconds = parseNumber (fields[2], "the note length (seconds)", 0.0, 1.0e5);

    // The velocity starts at 1, because in MIDI a note-on with velocity 0 means a note-off.
    if (fields.size() == 4)
        note.velocity = parseInteger (fields[3], "the note velocity", 1, 127);

    return note;
}

ParameterSetting parseSetting (const juce::String& text)
{
    // The split is at the first equals sign, so a value may contain further ones: "Mode=a=b" sets
    // Mode to "a=b".
    const int equals = text.indexOfChar ('=');

    // The index is -1 when there is no equals sign and 0 when no name stands before it; both are
    // refused.
    if (equals <= 0)
        badUsage ("--set takes PARAMETER=VALUE or PARAMETER=norm:VALUE, not '" + text + "'");

    ParameterSetting setting;
    setting.parameter = text.substring (0, equals).trim();
    setting.value = text.substring (equals + 1).trim();

    // "Gain=norm:0.25" becomes the parameter Gain with normalised set and the value "0.25". Other
    // values are the plug-in's own text, which cannot be judged before it is loaded, so they pass
    // unchecked.
    if (setting.value.startsWith ("norm:"))
    {
        setting.normalised = true;
        setting.value = setting.value.fromFirstOccurrenceOf ("norm:", false, false);
        // Called only for its check, and the number is dropped: the value stays text, but a bad or
        // out-of-range one fails here, before any loading.
        parseNumber (setting.value, "the normalised value of " + setting.parameter, 0.0, 1.0);
    }

    return setting;
}

/** A file named on the command line, relative to the working directory unless absolute. */
juce::File fileArgument (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// "10,20" gives X 10 and Y 20. Whether the point lies inside the window cannot be told yet, as no
// window exists while the command line is parsed.
WindowAction::Point parsePoint (const juce::String& text, const juce::String& what)
{
    const auto fields = juce::StringArray::fromTokens (text, ",", "");

    if (fields.size() != 2)
        badUsage (what + " takes X,Y in window pixels, not '" + text + "'");

    return { parseInteger (fields[0], what + " X", 0, 100000), parseInteger (fields[1], what + " Y", 0, 100000) };
}

WindowAction parseAction (const juce::String& text)
{
    // Only the first colon separates the kind from its argument, so "drag:10,20:30,40" leaves
    // "10,20:30,40" and "type:a:b" types "a:b". Without a colon the kind is the whole text and the
    // argument is empty.
    const auto kind = text.upToFirstOccurrenceOf (":", false, false);
    const auto argument = text.fromFirstOccurrenceOf (":", false, false);
    WindowAction action;

    if (kind == "wait")
    {
        // The kind is not set here, so this branch relies on a new WindowAction being a wait.
        action.milliseconds = parseInteger (argument, "wait", 0, 600000);
    }
    else if (kind == "move" || kind == "click" || kind == "right-click")
    {
        // These three share a branch because each takes a single point, kept in from; only a drag
        // also uses to.
        action.kind = kind == "move" ? WindowAction::Kind::move
                                     : (kind == "click" ? WindowAction::Kind::click : WindowAction::Kind::rightClick);
        action.from = parsePoint (argument, kind);
    }
    else if (kind == "drag")
    {
        action.kind = WindowAction::Kind::drag;
        const auto ends = juce::StringArray::fromTokens (argument, ":", "");

        if (ends.size() != 2)
            badUsage ("drag takes X1,Y1:X2,Y2, not '" + argument + "'");

        // Each half goes through parsePoint, so "10,20:30,40" drags from (10, 20) to (30, 40).
        action.from = parsePoint (ends[0], "drag");
        action.to = parsePoint (ends[1], "drag");
    }
    else if (kind == "key" && argument.isNotEmpty() && argument.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_"))
    {
        // The condition above admits letters, digits and underscores only. A name with other
        // characters, or an empty one, falls through the remaining branches and is reported as an
        // unknown action.
        action.kind = WindowAction::Kind::key;
        action.keyName = argument;
    }
    else if (kind == "type")
    {
        // The keys of a US keyboard, with or without shift: printable ASCII.
        bool printable = argument.isNotEmpty();

        // One character outside the range turns the flag false for good. Empty text starts out
        // false, so it is refused as well.
        for (const auto c : argument)
            printable = printable && c >= 0x20 && c < 0x7f;

        if (! printable)
            badUsage ("type takes printable ASCII text, not '" + argument + "'");

        action.kind = WindowAction::Kind::type;
        action.text = argument;
    }
    else if (kind == "window" || kind == "close-editor" || kind == "delete-instance")
    {
        action.kind = kind == "window"         ? WindowAction::Kind::window
                      : kind == "close-editor" ? WindowAction::Kind::closeEditor
                                               : WindowAction::Kind::deleteInstance;
        // Instances count from 1. The limit here is the most the host accepts; parse compares the
        // number with the actual --instances once all options are read.
        action.instance = parseInteger (argument, kind, 1, HostOptions::maxInstances);
    }
    else if (kind == "reopen-editor")
    {
        action.kind = WindowAction::Kind::reopenEditor;
        const auto fields = juce::StringArray::fromTokens (argument, ":", "");

        if (fields.size() != 2)
            badUsage ("reopen-editor takes N:TIMES, not '" + argument + "'");

        action.instance = parseInteger (fields[0], kind, 1, HostOptions::maxInstances);
        // At least one reopening is required, so the action cannot silently do nothing.
        action.times = parseInteger (fields[1], kind + " times", 1, HostOptions::maxReopenings);
    }
    else if (text == "stop")
    {
        // The whole text is compared, not just the kind, so "stop:1" is not taken for a stop.
        action.kind = WindowAction::Kind::stop;
    }
    else if (kind == "shot" && argument.endsWithIgnoreCase (".png"))
    {
        action.kind = WindowAction::Kind::shot;
        // The path is resolved against the working directory now, while the picture itself is
        // taken and written much later.
        action.picture = fileArgument (argument);
    }
    else
    {
        // A known kind also ends here when its condition failed, such as a shot whose file name
        // does not end in .png.
        badUsage ("unknown action '" + text + "' (use wait:MS, move:X,Y, click:X,Y, right-click:X,Y, drag:X1,Y1:X2,Y2, "
                  "key:NAME, type:TEXT, window:N, shot:FILE.png, close-editor:N, reopen-editor:N:TIMES, "
                  "delete-instance:N or stop)");
    }

    return action;
}

// One row of the option table. commands is a set of CommandMask bits, and apply receives the raw
// text of the value, parses it and stores it, or throws on bad text.
struct OptionRule
{
    const char* name;
    unsigned commands;
    std::function<void (HostOptions&, const juce::String&)> apply;
};

const std::vector<OptionRule>& optionRules()
{
    using O = HostOptions;
    // The table is built on the first call and shared by later ones. Rules that assign let the
    // last of several equal options win, while those that call push_back, such as --set, --note
    // and --do, collect them in the order given. Number limits stand beside each option, so a bad
    // value is refused before anything loads.
    static const std::vector<OptionRule> rules {
        { "--out", renderCommand, [] (O& o, const juce::String& v) { o.outputFile = fileArgument (v); } },
        { "--in", renderCommand, [] (O& o, const juce::String& v) { o.inputWav = fileArgument (v); } },
        { "--signal", blocksCommand, [] (O& o, const juce::String& v) { o.signal = parseSignal (v); } },
        { "--seconds", renderCommand, [] (O& o, const juce::String& v) { o.seconds = parseNumber (v, "--seconds", 0.0, 3600.0); } },
        { "--rate", anyCommand, [] (O& o, const juce::String& v) { o.sampleRate = parseInteger (v, "--rate", 1, 1000000); } },
        { "--block", anyCommand, [] (O& o, const juce::String& v) { o.blockSize = parseInteger (v, "--block", 1, 1 << 20); } },
        { "--bpm", audioCommand, [] (O& o, const juce::String& v) { o.bpm = parseNumber (v, "--bpm", 1.0, 999.0); } },
        { "--playing", audioCommand, [] (O& o, const juce::String& v) { o.playing = parseInteger (v, "--playing", 0, 1) == 1; } },
        { "--start-beats", blocksCommand, [] (O& o, const juce::String& v) { o.startBeats = parseNumber (v, "--start-beats", 0.0, 1.0e7); } },
        { "--note", blocksCommand, [] (O& o, const juce::String& v) { o.notes.push_back (parseNote (v)); } },
        { "--set", anyCommand, [] (O& o, const juce::String& v) { o.settings.push_back (parseSetting (v)); } },
        { "--load-state", anyCommand, [] (O& o, const juce::String& v) { o.loadState = fileArgument (v); } },
        { "--load-preset", anyCommand, [] (O& o, const juce::String& v) { o.loadPreset = fileArgument (v); } },
        { "--do", screenshotCommand, [] (O& o, const juce::String& v) { o.actions.push_back (parseAction (v)); } },
        { "--instances", screenshotCommand, [] (O& o, const juce::String& v) { o.instances = parseInteger (v, "--instances", 1, HostOptions::maxInstances); } },
        { "--settle", screenshotCommand, [] (O& o, const juce::String& v) { o.settleSeconds = parseNumber (v, "--settle", 0.0, 60.0); } },
        { "--whole-screen", screenshotCommand, [] (O& o, const juce::String& v) { o.wholeScreen = parseInteger (v, "--whole-screen", 0, 1) == 1; } },
        { "--hold", screenshotCommand, [] (O& o, const juce::String& v) { o.holdSeconds = parseNumber (v, "--hold", 0.1, 600.0); } },
        { "--blocks", heapCallsCommand, [] (O& o, const juce::String& v) { o.heapCheck.blocks = parseInteger (v, "--blocks", 1, HeapCheckActions::maxBlocks); } },
        { "--automate", heapCallsCommand, [] (O& o, const juce::String& v) { o.heapCheck.automated.push_back (v.trim()); } },
        { "--all-notes-off", heapCallsCommand, [] (O& o, const juce::String& v) { o.heapCheck.allNotesOffSeconds.push_back (parseNumber (v, "--all-notes-off", 0.0, 1.0e5)); } },
        { "--notes-per-block", heapCallsCommand, [] (O& o, const juce::String& v) { o.heapCheck.notesPerBlock = parseInteger (v, "--notes-per-block", 0, HeapCheckActions::maxNotesPerBlock); } },
        { "--jump-every", heapCallsCommand, [] (O& o, const juce::String& v) { o.heapCheck.jumpEvery = parseInteger (v, "--jump-every", 1, HeapCheckActions::maxBlocks); } },
        { "--stop-every", heapCallsCommand, [] (O& o, const juce::String& v) { o.heapCheck.stopEvery = parseInteger (v, "--stop-every", 1, HeapCheckActions::maxBlocks); } },
        { "--restore-state", heapCallsCommand, [] (O& o, const juce::String& v) { o.heapCheck.restoreStates.push_back (fileArgument (v)); } },
        { "--restore-every", heapCallsCommand, [] (O& o, const juce::String& v) { o.heapCheck.restoreEvery = parseInteger (v, "--restore-every", 1, HeapCheckActions::maxBlocks); } },
        { "--bypass-every", heapCallsCommand, [] (O& o, const juce::String& v) { o.heapCheck.bypassEvery = parseInteger (v, "--bypass-every", 1, HeapCheckActions::maxBlocks); } },
        { "--save-state", renderCommand, [] (O& o, const juce::String& v) { o.saveState = fileArgument (v); } },
        { "--channels", anyCommand, [] (O& o, const juce::String& v) { o.channels = parseInteger (v, "--channels", 1, 2); } },
        { "--bits", renderCommand, [] (O& o, const juce::String& v) {
              // The range check alone would let values such as 20 through, so the three supported
              // depths are compared one by one afterwards.
              o.bitsPerSample = parseInteger (v, "--bits", 16, 32);
              if (o.bitsPerSample != 16 && o.bitsPerSample != 24 && o.bitsPerSample != 32)
                  badUsage ("--bits must be 16, 24 or 32 (32 is float)");
          } },
        { "--seed", blocksCommand, [] (O& o, const juce::String& v) { o.seed = parseInteger (v, "--seed", 0, 1 << 30); } },
    };
    return rules;
}

// Returns the command together with its bit, which parse tests against each option's set. The help
// words are not known here, because parse handles them before it calls this.
std::pair<HostOptions::Command, unsigned> parseCommand (const juce::String& word)
{
    if (word == "info")
        return { HostOptions::Command::info, infoCommand };
    if (word == "render")
        return { HostOptions::Command::render, renderCommand };
    if (word == "save-state")
        return { HostOptions::Command::saveState, saveStateCommand };
    if (word == "screenshot")
        return { HostOptions::Command::screenshot, screenshotCommand };
    if (word == "heap-calls")
        return { HostOptions::Command::heapCalls, heapCallsCommand };

    badUsage ("unknown command '" + word + "' (use info, render, save-state, screenshot or heap-calls)");
}
} // namespace

HostOptions HostOptions::parse (const juce::StringArray& arguments)
{
    HostOptions options;

    if (arguments.isEmpty())
        badUsage ("no command given");

    // Help is answered at once with the default options, so whatever follows the word is neither
    // read nor checked.
    if (arguments[0] == "help" || arguments[0] == "--help" || arguments[0] == "-h")
        return options;

    const auto [command, mask] = parseCommand (arguments[0]);
    options.command = command;
    // A picture of the window shows the transport stopped unless asked otherwise.
    options.playing = command != Command::screenshot;

    // Words that are not options are gathered here and counted after the walk, so files may stand
    // before, between or after the options.
    juce::StringArray positional;

    for (int i = 1; i < arguments.size(); ++i)
    {
        const auto& word = arguments[i];

        // Only two dashes mark an option; a word with a single dash counts as a file name.
        if (! word.startsWith ("--"))
        {
            positional.add (word);
            continue;
        }

        const auto& rules = optionRules();
        // The names must match in full, so "--block" and "--blocks" stay apart although one begins
        // with the other.
        const auto rule = std::find_if (rules.begin(), rules.end(), [&] (const OptionRule& r) { return word == r.name; });

        if (rule == rules.end())
            badUsage ("unknown option " + word);

        // For heap-calls the mask is 16: --bits allows 2, and 2 & 16 is 0, so it is refused;
        // --rate allows 31, and 31 & 16 is 16, so it passes.
        if ((rule->commands & mask) == 0)
            badUsage ("option " + word + " does not apply to " + arguments[0]);

        if (i + 1 >= arguments.size())
            badUsage ("option " + word + " needs a value");

        // The increment consumes the value, so the loop does not see it as a word of its own. The
        // value is taken as it stands, even if it begins with dashes.
        rule->apply (options, arguments[++i]);
    }

    // These two commands name their output as a second positional file, while render takes it
    // through --out and the others write none.
    const bool takesOutput = command == Command::saveState || command == Command::screenshot;

    if (positional.size() != (takesOutput ? 2 : 1))
        badUsage (arguments[0] + (command == Command::saveState    ? " takes a bundle and a state file"
                                  : command == Command::screenshot ? " takes a bundle and a PNG file"
                                                                   : " takes one bundle"));

    options.bundle = fileArgument (positional[0]);

    if (takesOutput)
        options.outputFile = fileArgument (positional[1]);

    if (options.loadState.has_value() && options.loadPreset.has_value())
        badUsage ("give either --load-state or --load-preset, not both");

    // The check waits until all options are read, because --do may come before --instances. With
    // one instance loaded, "window:2" is refused here. Actions that name no instance keep the
    // number WindowAction starts with, which must be at most 1 for them to pass.
    for (const auto& action : options.actions)
        if (action.instance > options.instances)
            badUsage ("the actions name instance " + juce::String (action.instance) + " of "
                      + juce::String (options.instances) + " (see --instances)");

    if (command == Command::render)
    {
        // A file that was never set equals a default-constructed juce::File, which is how a
        // missing --out shows.
        if (options.outputFile == juce::File())
            badUsage ("render needs --out FILE.wav");

        if (options.inputWav.has_value() && options.signal.has_value())
            badUsage ("give either --in or --signal, not both");
    }

    // The two sides differ exactly when one option was given without the other: an interval with
    // no state to restore, or states with no interval to restore them at.
    if ((options.heapCheck.restoreEvery > 0) != ! options.heapCheck.restoreStates.empty())
        badUsage ("--restore-state and --restore-every go together");

    return options;
}

// HostCommands::run prints this text for the help command. Nothing derives it from optionRules, so
// a new option, a changed default or a changed limit has to be written here as well.
juce::String HostOptions::usage()
{
    // A raw string literal keeps its line breaks and spaces as typed, so the indentation of these
    // lines is what the user sees, and quotes or backslashes need no escaping.
    return R"(usage:
  offline_host info <bundle.vst3> [--load-state FILE] [--set P=V]... [--channels 1|2] [--rate HZ] [--block N]
  offline_host render <bundle.vst3> --out FILE.wav [options]
  offline_host save-state <bundle.vst3> <FILE> [--load-state FILE] [--set P=V]... [--channels 1|2]
  offline_host screenshot <bundle.vst3> <FILE.png> [--load-state FILE | --load-preset FILE.json] [--set P=V]...
                          [--instances 1|2] [--do ACTION]... [--settle S] [--whole-screen 1] [--hold S]
                          [--playing 1|0] [--bpm B] [--rate HZ] [--block N]
  offline_host heap-calls <bundle.vst3> [--load-state FILE | --load-preset FILE.json] [--set P=V]... [options]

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
  --load-preset FILE    load a preset document (JSON) as the state, instead of --load-state
  --save-state FILE     save the state after rendering
  --channels 1|2        mono or stereo buses (default 2)
  --bits 32|24|16       output format: 32-bit float (default) or integer PCM
  --seed N              seed of noise and drums (default 1)

screenshot: opens the plug-in's editor in a top-level window on the X display ($DISPLAY), with audio
blocks processed in real time meanwhile, and writes a PNG of what the screen shows inside the window
(OpenGL content included; no window-manager frame). The plug-in reads its settings, such as the zoom,
from its settings file under $HOME, as it does in a DAW. Options (and --load-state, --load-preset,
--set, which apply before the window opens):
  --instances 1|2       load the bundle this many times, each instance with its audio blocks and its
                        editor in a window of its own, side by side (default 1)
  --settle S            wait S seconds after the windows show, before the actions (default 2)
  --do ACTION           after settling, in order (pointer and keys sent through the X server, as a
                        user's; points in pixels of the current window, at first that of instance 1):
                          wait:MS  move:X,Y  click:X,Y  right-click:X,Y  drag:X1,Y1:X2,Y2
                          key:KEYSYM        press a key (an X key name such as Escape, Return, a)
                          type:TEXT         type printable ASCII text, shift pressed where needed
                          window:N          the window of instance N becomes the current window
                          shot:FILE.png     picture the current window now (written at the end)
                          close-editor:N    close instance N's window, destroying its editor
                          reopen-editor:N:TIMES  close instance N's window and open it again with a
                                            new editor, TIMES times (at most 10000): each stays open
                                            0 to 99 ms, some closing before their first frame; the
                                            last one stays open
                          delete-instance:N close its window if open, then stop and delete instance N
                          stop              the host stops itself (SIGSTOP) until it is sent SIGCONT,
                                            for another program to look at what it holds then
                        Keys go to the window that has the X focus, as a user's do.
  --whole-screen 1      picture the whole screen instead (for menus and alerts beyond the window)
  --playing 1|0         transport of the processed blocks (default 0: stopped)
  --bpm B, --rate HZ, --block N   as for render
  --hold S              keep the window open S seconds after the picture and print the host's CPU use
                        over that time (cpu_percent: 100 is one core busy)
  The picture, of the current window, is taken once its content stands still (two captures 150 ms
  apart agree, at most 5 s after the actions). The display lock quorvane_display_$DISPLAY is held
  while the windows show, so test programs on the same display take turns with it.
  Prints: screenshot FILE, width, height, editor_open_ms, a shot line per shot, with --hold
  cpu_percent, and a changed line (instance, parameter id, name, value before and after the actions,
  text after) for each parameter of a remaining instance that the actions changed.

heap-calls: runs blocks through the plug-in on an audio thread of the host's, as a DAW plays, and
counts the heap calls (operator new and delete in every form, the malloc family, free) made on that
thread inside each process call with the bundle's code on the stack. First it checks that the
counter sees every form. Options (--signal, --seed, --note, --bpm, --playing, --start-beats,
--rate, --block, --channels as for render; notes in seconds from the first block):
  --blocks N            how many blocks (default 400)
  --automate P          host automation: P gets a new value before every block (repeatable)
  --all-notes-off S     controller 123 (all notes off) at S seconds (repeatable)
  --notes-per-block N   N note-ons and N note-offs in every block (at most 1000)
  --jump-every N        every N blocks the play head jumps, forward 8 bars and back to the start by turns
  --stop-every N        every N blocks the transport stops or starts again
  --restore-state FILE  a state the message thread restores between two blocks (repeatable; in turn)
  --restore-every N     how often, in blocks, a state is restored
  --bypass-every N      every N blocks the host's bypass switches (bypassed blocks are the host's
                        bypassed process calls)
  Prints: heap_counter_check (forms checked), heap_blocks, heap_calls (all counted),
  heap_calls_per_block, heap_new, heap_delete, heap_malloc (the malloc family), heap_free,
  heap_blocks_with_calls, heap_host_calls (calls inside the process call with only the host's code
  on the stack, not counted), and what the host did: heap_restores, heap_jumps, heap_stops,
  heap_bypassed_blocks.

state files hold the plug-in component's state exactly as a DAW stores it.
exit status: 0 done, 1 failed (nothing written), 2 bad command line.
)";
}

} // namespace kvn
