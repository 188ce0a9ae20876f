#include "toolkit/ConfigFileManager.h"
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

// Random bytes as the settings file, read the way the first window of a process reads it. The
// settings must come out as the format allows them (one of the five zooms; all defaults when the
// text is not a settings document), without a crash or a hang. What a settings document gave must
// survive a save and a reload unchanged, but for an author cut to the length the file keeps:
// whatever the reader takes, the writer writes so that the reader reads it again.
namespace
{
struct Values
{
    int zoom;
    bool modulated, warn, tour;
    std::string author;

    explicit Values(const kvn::QuorvaneConfigFileManager& s)
        : zoom(s.gui_size), modulated(s.was_modulated), warn(s.warn_openGL), tour(s.tour_taken), author(s.preset_author)
    {
    }
    bool operator==(const Values& o) const
    {
        return zoom == o.zoom && modulated == o.modulated && warn == o.warn && tour == o.tour && author == o.author;
    }
    bool areDefaults() const { return zoom == 8 && ! modulated && warn && ! tour && author.empty(); }
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The settings object writes its defaults where HOME says on first use: never the real one.
    // Every document read is written and read again, and each write is flushed to the disk: in a
    // folder in memory, where the system has one, the fuzzing runs many times faster.
    const bool inMemory = ::access("/dev/shm", W_OK) == 0;
    std::string home = std::string(inMemory ? "/dev/shm" : "/tmp") + "/quorvane_settings_fuzz_XXXXXX";
    if (mkdtemp(home.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary home folder");
    setenv("HOME", home.c_str(), 1);
    // libFuzzer ends the process with exit(), also after a finding: the folder goes with it.
    static std::string made = home;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(made, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto& settings = kvn::QuorvaneConfigFileManager::getInstance();
    const bool isSettings = settings.readFromText(std::string(reinterpret_cast<const char*>(data), size));
    const Values read(settings);
    const int zoom = read.zoom;
    if (zoom != 4 && zoom != 6 && zoom != 8 && zoom != 10 && zoom != 12)
        std::abort();
    if (! isSettings)
    {
        if (! read.areDefaults())
            std::abort();
        return 0;
    }

    settings.saveDataToFile();
    settings.loadFromFile();
    auto expected = read;
    expected.author = juce::String::fromUTF8(read.author.c_str())
                          .substring(0, kvn::QuorvaneConfigFileManager::longestSavedAuthor)
                          .toStdString();
    if (! (Values(settings) == expected))
        std::abort();
    return 0;
}
