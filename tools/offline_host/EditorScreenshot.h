#pragma once

#include "HostOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

namespace kvn
{

/** Opens a plug-in's editor in a top-level window as a DAW does, while audio blocks run in real
    time, takes the window through a list of actions and pictures what the screen then shows. */
class EditorScreenshot
{
public:
    struct Settings
    {
        double sampleRate = 48000.0;
        int blockSize = 512;
        double bpm = 120.0;
        bool playing = false;
        double settleSeconds = 2.0;
        bool wholeScreen = false;
        std::vector<WindowAction> actions;
        std::optional<double> holdSeconds;
    };

    struct Result
    {
        juce::Image picture;
        bool resizable = false;
        double editorOpenMs = 0.0;          // createEditor until the editor is built
        std::optional<double> cpuPercent;   // over the hold; 100 is one core busy
    };

    /** Runs on the message thread; throws HostError when there is no display or no editor. */
    static Result take (juce::AudioPluginInstance& plugin, const Settings& settings);
};

} // namespace kvn
