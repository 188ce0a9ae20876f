#include "toolkit/ConfigFileManager.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace kvn
{
namespace
{
// Decimal text read as the C library's atoi reads it (leading blanks, a sign, digits up to the
// first other character, 0 without digits), except that a number beyond int gives 0 instead
// of undefined behaviour: no such number is a valid zoom or flag anyway.
int readInteger(const juce::String& text)
{
    const auto utf8 = text.toStdString();
    errno = 0;
    const long value = std::strtol(utf8.c_str(), nullptr, 10);

    if (errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return 0;

    return static_cast<int>(value);
}

bool isValidZoom(int size)
{
    return size == 4 || size == 6 || size == 8 || size == 10 || size == 12;
}
} // namespace

QuorvaneConfigFileManager& QuorvaneConfigFileManager::getInstance()
{
    static QuorvaneConfigFileManager instance;
    return instance;
}

QuorvaneConfigFileManager::QuorvaneConfigFileManager()
{
    loadFromFile();
}

juce::File QuorvaneConfigFileManager::getDataFolder()
{
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory)
        .getChildFile(".local")
        .getChildFile("share")
        .getChildFile("quorvane");
}

juce::File QuorvaneConfigFileManager::getSettingsFile()
{
    return getDataFolder().getChildFile("configuration.conf");
}

void QuorvaneConfigFileManager::loadFromFile()
{
    gui_size = 8;
    was_modulated = false;
    warn_openGL = true;
    tour_taken = false;
    preset_author.clear();

    const auto file = getSettingsFile();
    const bool fileExists = file.existsAsFile();

    // A file that is not XML or has another root keeps the defaults and stays as it is until
    // the next change rewrites it.
    if (fileExists)
        if (const auto root = juce::XmlDocument::parse(file))
            if (root->getTagName().equalsIgnoreCase("main_config"))
                readSettings(*root);

    // Writing the defaults also creates the data folder.
    if (!fileExists)
        saveDataToFile();
}

void QuorvaneConfigFileManager::readSettings(const juce::XmlElement& root)
{
    for (const auto* child : root.getChildIterator())
    {
        if (child->isTextElement())
            continue;

        const auto& name = child->getTagName();
        // The attribute name is compared exactly; a missing one reads as empty text.
        const auto& data = child->getStringAttribute("data");

        if (name.equalsIgnoreCase("gui_size"))
            gui_size = readInteger(data);
        else if (name.equalsIgnoreCase("was_modulated"))
            was_modulated = readInteger(data) == 1;
        else if (name.equalsIgnoreCase("warn_openGL"))
            warn_openGL = readInteger(data) == 1;
        else if (name.equalsIgnoreCase("tour_taken"))
            tour_taken = readInteger(data) == 1;
        else if (name.equalsIgnoreCase("preset_author"))
            preset_author = data.toStdString();
    }

    // Images and layout exist only for the five zooms.
    if (!isValidZoom(gui_size))
        gui_size = 8;
}

void QuorvaneConfigFileManager::saveDataToFile() const
{
    juce::XmlElement root("main_config");
    root.createNewChildElement("gui_size")->setAttribute("data", gui_size);
    root.createNewChildElement("was_modulated")->setAttribute("data", was_modulated ? "1" : "0");
    root.createNewChildElement("warn_openGL")->setAttribute("data", warn_openGL ? "1" : "0");
    root.createNewChildElement("preset_author")->setAttribute("data", juce::String::fromUTF8(preset_author.c_str()));
    root.createNewChildElement("tour_taken")->setAttribute("data", tour_taken ? "1" : "0");

    // A data folder removed while the plug-in runs is made again. The default format gives the
    // UTF-8 declaration and CR LF line ends; failures stay silent.
    getDataFolder().createDirectory();
    root.writeTo(getSettingsFile());
}
} // namespace kvn
