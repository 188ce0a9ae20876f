#pragma once

#include <juce_core/juce_core.h>
#include <cstdlib>
#include <string>

// Points HOME at a fresh empty folder for the lifetime of the object, so settings, the preset
// database and preset files of a test land there, and puts the previous HOME back afterwards.
class TemporaryHome
{
public:
    TemporaryHome()
        : folder(juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getNonexistentChildFile("quorvane_home", "", false))
    {
        if (const char* home = std::getenv("HOME"))
            previous = home;
        folder.createDirectory();
        setenv("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome()
    {
        setenv("HOME", previous.c_str(), 1);
        folder.deleteRecursively();
    }

    const juce::File folder;

private:
    std::string previous;
};
