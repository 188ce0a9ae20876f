#pragma once

#include "engine/SmallFileReader.h"
#include <juce_core/juce_core.h>
#include <string>
#include <string_view>

namespace kvn
{
// The per-user settings shared by every plug-in instance of the process. They are read from
// ~/.local/share/quorvane/configuration.conf on first use and the whole file is written again
// whenever a caller changes a field and calls saveDataToFile(); there is no save on exit.
class QuorvaneConfigFileManager
{
public:
    static QuorvaneConfigFileManager& getInstance();

    // Resets the fields to their defaults and reads the file again from the current home
    // folder (creating the folder, and the file when there is none). Construction runs it once;
    // it is public so that a fresh home folder can be read without a new process. Tells what
    // was found at the path and how much of it was read.
    SmallFileReader::Result loadFromFile();

    // Resets the fields to their defaults and takes what the text of a settings file holds. Text
    // that is not a settings document (not well-formed XML, another root, or a document type
    // declaration, which the program never writes) leaves the defaults; says whether it was one.
    bool readFromText(const std::string& text);

    // Writes all five fields, through a temporary file in the same folder that is moved over
    // the settings file, so a failed write leaves the previous file whole.
    void saveDataToFile() const;

    // The characters of the author the file keeps. Each is written as a reference of up to ten
    // bytes, and a file this long stays below what the reader takes: a longer author would make
    // the next start refuse the whole file as too large.
    static constexpr int longestSavedAuthor = 6000;

    static juce::File getDataFolder();
    static juce::File getSettingsFile();

    int gui_size = 8;
    bool was_modulated = false;
    bool warn_openGL = true;
    bool tour_taken = false;
    std::string preset_author;

private:
    QuorvaneConfigFileManager();
    void setDefaults();
    // Takes the "data" text of a child of the root named `name`; other names are no setting.
    void takeSetting(std::string_view name, const char* data);

    JUCE_DECLARE_NON_COPYABLE(QuorvaneConfigFileManager)
};
} // namespace kvn
