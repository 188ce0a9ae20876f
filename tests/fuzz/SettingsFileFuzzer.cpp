#include "toolkit/ConfigFileManager.h"
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

// Random bytes as the settings file, read the way the first window of a process reads it: the
// settings must come out as the format allows them (one of the five zooms), without a crash, a
// hang or a stack exhausted by JUCE's XML parser.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The settings object writes its defaults where HOME says on first use: never the real one.
    std::string home = "/tmp/quorvane_settings_fuzz_XXXXXX";
    if (mkdtemp(home.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary home folder");
    setenv("HOME", home.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto& settings = kvn::QuorvaneConfigFileManager::getInstance();
    settings.readFromText(std::string(reinterpret_cast<const char*>(data), size));
    const int zoom = settings.gui_size;
    if (zoom != 4 && zoom != 6 && zoom != 8 && zoom != 10 && zoom != 12)
        std::abort();
    return 0;
}
