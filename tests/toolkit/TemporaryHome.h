#pragma once

#include <juce_core/juce_core.h>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

// Points HOME at a fresh empty folder for the lifetime of the object, so settings, the preset
// database and preset files of a test land there, and puts the previous HOME back afterwards.
// The folder is made by mkdtemp: test processes run in parallel and must never share one.
class TemporaryHome
{
public:
    TemporaryHome() : folder(makeFolder())
    {
        if (const char* home = std::getenv("HOME"))
            previous = home;
        setenv("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome()
    {
        if (previous.has_value())
            setenv("HOME", previous->c_str(), 1);
        else
            unsetenv("HOME");
        folder.deleteRecursively();
    }

    const juce::File folder;

private:
    static juce::File makeFolder()
    {
        auto pattern = juce::File::getSpecialLocation(juce::File::tempDirectory)
                           .getChildFile("quorvane_home_XXXXXX")
                           .getFullPathName()
                           .toStdString();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary home folder");
        return juce::File(pattern);
    }

    std::optional<std::string> previous;
};
