#pragma once

// Pictures of the plug-in's window in the offline host, for end-to-end tests: the settings of a
// user's data folder, the host's screenshot command and comparisons of the pictures it takes.

#include "OfflineHostRunner.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <string>
#include <vector>

namespace kvn::e2e
{

// The settings a user's data folder holds: a zoom, the tour already taken.
inline void writeSettings (const juce::File& home, int zoom, bool warnOpenGL = true)
{
    const auto folder = home.getChildFile (".local/share/quorvane");
    folder.createDirectory();
    folder.getChildFile ("configuration.conf")
        .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<main_config>\n"
                          "  <gui_size data=\"" + juce::String (zoom) + "\"/>\n  <was_modulated data=\"0\"/>\n"
                          "  <warn_openGL data=\"" + juce::String (warnOpenGL ? 1 : 0) + "\"/>\n"
                          "  <preset_author data=\"\"/>\n  <tour_taken data=\"1\"/>\n</main_config>\n");
}

// The host's "key<TAB>value" lines.
inline std::map<std::string, std::string> outputLines (const std::string& out)
{
    std::map<std::string, std::string> lines;
    for (const auto& line : juce::StringArray::fromLines (out))
        if (line.contains ("\t"))
            lines[line.upToFirstOccurrenceOf ("\t", false, false).toStdString()] =
                line.fromFirstOccurrenceOf ("\t", false, false).toStdString();
    return lines;
}

inline juce::File screenshotFolder()
{
    // <build>/screenshots, next to the build's test programs.
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getParentDirectory()
        .getParentDirectory()
        .getChildFile ("screenshots");
}

struct Shot
{
    RunResult run;
    juce::Image picture;
    std::map<std::string, std::string> lines;
};

inline Shot screenshot (const juce::File& png, std::vector<std::string> extra = {})
{
    std::vector<std::string> arguments { "screenshot", bundlePath(), png.getFullPathName().toStdString() };
    arguments.insert (arguments.end(), extra.begin(), extra.end());
    Shot shot;
    shot.run = runOfflineHost (arguments);
    shot.lines = outputLines (shot.run.out);
    shot.picture = juce::ImageFileFormat::loadFrom (png);
    return shot;
}

// The share of pixels two pictures of one size disagree on (all, when the sizes differ).
inline double differingShare (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || a.getBounds() != b.getBounds())
        return 1.0;
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return (double) differing / (double) (a.getWidth() * a.getHeight());
}

} // namespace kvn::e2e
