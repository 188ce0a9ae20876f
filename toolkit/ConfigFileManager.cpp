#include "toolkit/ConfigFileManager.h"

#include <expat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace kvn
{
namespace
{
// Decimal text read as the C library's atoi reads it (leading blanks, a sign, digits up to the
// first other character, 0 without digits), except that a number beyond int gives 0 instead
// of undefined behaviour: no such number is a valid zoom or flag anyway.
int readInteger(const char* text)
{
    errno = 0;
    const long value = std::strtol(text, nullptr, 10);

    if (errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return 0;

    return static_cast<int>(value);
}

bool isValidZoom(int size)
{
    return size == 4 || size == 6 || size == 8 || size == 10 || size == 12;
}

// The names the file is read by are ASCII: their letters are compared as ASCII, so that the
// comparison does not depend on the process's locale.
bool equalsIgnoringCase(std::string_view name, std::string_view expected)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (name.size() != expected.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (lower(name[i]) != lower(expected[i]))
            return false;
    return true;
}

// The value of the attribute named exactly "data" among a start tag's name/value pairs, or the
// empty text when the tag has none.
const char* dataAttribute(const XML_Char** attributes)
{
    for (; attributes[0] != nullptr; attributes += 2)
        if (std::string_view(attributes[0]) == "data")
            return attributes[1];
    return "";
}

using ChildHandler = std::function<void(std::string_view name, const char* data)>;

// Hands each direct child of the root to `handle`, with its "data" attribute, in document order,
// and says whether the text is a well-formed XML document whose root is "main_config". Expat
// decides well-formedness as XML does: invalid or overlong UTF-8, an encoded surrogate, a reference
// to nothing or a tag left open anywhere refuses the whole text, also after children were handed
// on. It keeps no call per nesting level. A document type declaration stops the reading: the
// program never writes one, and only one can define entities.
bool forEachChildOfTheRoot(const std::string& text, const ChildHandler& handle)
{
    if (text.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        return false;
    const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr),
                                                                              XML_ParserFree);
    if (parser == nullptr)
        return false;

    struct Reading
    {
        XML_Parser parser;
        const ChildHandler& handle;
        int depth = 0;
        bool isSettings = false;
    } reading { parser.get(), handle };

    XML_SetUserData(parser.get(), &reading);
    XML_SetElementHandler(
        parser.get(),
        [](void* data, const XML_Char* name, const XML_Char** attributes) {
            auto& r = *static_cast<Reading*>(data);
            if (r.depth == 0)
            {
                r.isSettings = equalsIgnoringCase(name, "main_config");
                if (! r.isSettings)
                    XML_StopParser(r.parser, XML_FALSE);
            }
            else if (r.depth == 1 && r.isSettings)
                r.handle(name, dataAttribute(attributes));
            ++r.depth;
        },
        [](void* data, const XML_Char*) { --static_cast<Reading*>(data)->depth; });
    XML_SetStartDoctypeDeclHandler(parser.get(),
                                   [](void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
                                       XML_StopParser(static_cast<Reading*>(data)->parser, XML_FALSE);
                                   });

    return XML_Parse(parser.get(), text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_OK
           && reading.isSettings;
}

// Whether XML 1.0 can hold the character at all, as text or as a reference.
bool isXmlCharacter(juce::juce_wchar c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

static_assert(QuorvaneConfigFileManager::longestSavedAuthor * 10 + 1024 < SmallFileReader::settingsLimit,
              "a file with the longest author and every other setting must stay readable");

// The text without the characters XML cannot hold. JUCE writes such a character (a control
// character, a lone surrogate, U+FFFE) as a reference that no conformant parser reads: one in
// the author would make the whole file read as the defaults.
juce::String withXmlCharactersOnly(const std::string& utf8)
{
    juce::MemoryOutputStream kept;
    for (auto c = juce::CharPointer_UTF8(utf8.c_str()); ! c.isEmpty();)
    {
        const auto character = c.getAndAdvance();
        if (isXmlCharacter(character))
            kept.appendUTF8Char(character);
    }
    return kept.toUTF8();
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

void QuorvaneConfigFileManager::setDefaults()
{
    gui_size = 8;
    was_modulated = false;
    warn_openGL = true;
    tour_taken = false;
    preset_author.clear();
}

SmallFileReader::Result QuorvaneConfigFileManager::loadFromFile()
{
    // Whatever lies at the path (a FIFO, a link to a device, a huge file) keeps the defaults and
    // stays as it is until the next change replaces it with a settings file; so does a file that
    // is not a settings document.
    auto content = SmallFileReader::read(getSettingsFile(), SmallFileReader::settingsLimit);
    readFromText(content.bytes);

    // Writing the defaults also creates the data folder.
    if (content.status == SmallFileReader::Status::missing)
        saveDataToFile();
    return content;
}

bool QuorvaneConfigFileManager::readFromText(const std::string& text)
{
    setDefaults();
    const bool isSettings = forEachChildOfTheRoot(
        text, [this](std::string_view name, const char* data) { takeSetting(name, data); });

    // What the children of a text that turned out not to be well-formed gave is not kept.
    if (! isSettings)
    {
        setDefaults();
        return false;
    }

    // Images and layout exist only for the five zooms.
    if (! isValidZoom(gui_size))
        gui_size = 8;
    return true;
}

void QuorvaneConfigFileManager::takeSetting(std::string_view name, const char* data)
{
    if (equalsIgnoringCase(name, "gui_size"))
        gui_size = readInteger(data);
    else if (equalsIgnoringCase(name, "was_modulated"))
        was_modulated = readInteger(data) == 1;
    else if (equalsIgnoringCase(name, "warn_openGL"))
        warn_openGL = readInteger(data) == 1;
    else if (equalsIgnoringCase(name, "tour_taken"))
        tour_taken = readInteger(data) == 1;
    else if (equalsIgnoringCase(name, "preset_author"))
        preset_author = data;
}

void QuorvaneConfigFileManager::saveDataToFile() const
{
    juce::XmlElement root("main_config");
    root.createNewChildElement("gui_size")->setAttribute("data", gui_size);
    root.createNewChildElement("was_modulated")->setAttribute("data", was_modulated ? "1" : "0");
    root.createNewChildElement("warn_openGL")->setAttribute("data", warn_openGL ? "1" : "0");
    root.createNewChildElement("preset_author")->setAttribute("data", withXmlCharactersOnly(preset_author).substring(0, longestSavedAuthor));
    root.createNewChildElement("tour_taken")->setAttribute("data", tour_taken ? "1" : "0");

    // A data folder removed while the plug-in runs is made again. The default format gives the
    // UTF-8 declaration and CR LF line ends; failures stay silent.
    getDataFolder().createDirectory();
    root.writeTo(getSettingsFile());
}
} // namespace kvn
