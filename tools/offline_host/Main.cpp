/*
 * Turns the arguments into options, runs the chosen command and maps its outcome to the exit code.
 * Parsing comes before JUCE starts, so a malformed command line fails without it. Unwinding shuts
 * JUCE down before a handler prints.
 */
#include "HostCommands.h"
#include "HostError.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char* argv[])
{
    juce::StringArray arguments;

    // Starts at 1 to skip the program name.
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    try
    {
        const auto options = kvn::HostOptions::parse (arguments);
        // The plug-in is created, run and destroyed on this thread while the message manager exists.
        const juce::ScopedJuceInitialiser_GUI juceInitialiser;
        return kvn::HostCommands::run (options);
    }
    catch (const kvn::HostError& error)
    {
        std::cerr << "offline_host: " << error.what() << '\n';

        if (error.exitCode == kvn::HostError::badUsage)
            std::cerr << "run 'offline_host help' for the usage\n";

        return error.exitCode;
    }
    catch (const std::exception& error)
    {
        std::cerr << "offline_host: " << error.what() << '\n';
        return kvn::HostError::failed;
    }
}
