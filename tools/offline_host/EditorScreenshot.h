#pragma once

#include "HostOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>
#include <vector>

namespace kvn
{

/** Opens plug-ins' editors in top-level windows as a DAW does, while audio blocks run in real
    time, takes the windows through a list of actions and pictures what the screen then shows. */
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

    /** A picture the shot action took. */
    struct Shot
    {
        juce::File file;
        juce::Image picture;
    };

    /** A parameter of an instance that the actions changed. */
    struct Change
    {
        int instance = 1; // from 1
        juce::AudioProcessorParameter* parameter = nullptr;
        float before = 0.0f, after = 0.0f;
    };

    struct Result
    {
        juce::Image picture;
        bool resizable = false;
        double editorOpenMs = 0.0;          // createEditor until the editor is built, of the first instance
        std::optional<double> cpuPercent;   // over the hold; 100 is one core busy
        std::vector<Shot> shots;
        std::vector<Change> changes;        // of the instances still there; their parameters live as long
    };

    /** Runs on the message thread; throws HostError when there is no display or no editor. The
        delete-instance action destroys an instance and leaves its pointer null. */
    static Result take (std::vector<std::unique_ptr<juce::AudioPluginInstance>>& plugins, const Settings& settings);
};

} // namespace kvn
