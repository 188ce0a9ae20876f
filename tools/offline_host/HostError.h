#pragma once

#include <stdexcept>
#include <string>

namespace kvn
{

/** A failure the offline host reports on stderr before it exits without writing anything. */
struct HostError : std::runtime_error
{
    enum ExitCode
    {
        failed = 1,  // the request was well formed but could not be carried out
        badUsage = 2 // the command line itself is wrong
    };

    HostError (const std::string& message, ExitCode code = failed)
        : std::runtime_error (message), exitCode (code)
    {
    }

    ExitCode exitCode;
};

} // namespace kvn
