#include "toolkit/ConfigFileManager.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <limits>
#include <string>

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

// A settings file nests two elements deep (the root and one element per setting); a few more
// levels of stray elements are ignored as before, but not the thousands with which JUCE's
// parser, which descends one call per level, runs out of stack.
constexpr int deepestNesting = 8;

// Whether the text may go to JUCE's XML parser: no document type declaration (the program never
// writes one, and JUCE expands entities that refer to each other for ever) and no nesting beyond
// `deepestNesting`. Comments, CDATA and processing instructions are passed over whole so that
// their content is not taken for markup; attribute values may hold '>'.
bool isPlainSettingsText(const std::string& text)
{
    const auto skipPast = [&text](size_t from, const char* end) {
        const auto found = text.find(end, from);
        return found == std::string::npos ? found : found + std::char_traits<char>::length(end);
    };
    int depth = 0;
    size_t at = 0;
    while ((at = text.find('<', at)) != std::string::npos)
    {
        if (text.compare(at, 4, "<!--") == 0)
            at = skipPast(at + 4, "-->");
        else if (text.compare(at, 9, "<![CDATA[") == 0)
            at = skipPast(at + 9, "]]>");
        else if (text.compare(at, 2, "<!") == 0)
            return false;
        else if (text.compare(at, 2, "<?") == 0)
            at = skipPast(at + 2, "?>");
        else if (text.compare(at, 2, "</") == 0)
        {
            --depth;
            at = skipPast(at + 2, ">");
        }
        else
        {
            char quote = 0;
            size_t end = at + 1;
            for (; end < text.size(); ++end)
            {
                const char c = text[end];
                if (quote != 0)
                    quote = c == quote ? 0 : quote;
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                    break;
            }
            if (end >= text.size())
                return false;
            const bool empty = text[end - 1] == '/';
            if (! empty && ++depth > deepestNesting)
                return false;
            at = end + 1;
        }
        // Markup left open at the end is not well-formed XML anyway.
        if (at == std::string::npos)
            return false;
    }
    return true;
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
    if (text.size() > (size_t) std::numeric_limits<int>::max())
        return false;
    // As JUCE reads a file: UTF-16 after its byte-order mark, otherwise UTF-8.
    const auto decoded = juce::String::createStringFromData(text.data(), static_cast<int>(text.size()));
    if (! isPlainSettingsText(decoded.toStdString()))
        return false;
    juce::XmlDocument document(decoded);
    const auto root = document.getDocumentElement();
    if (root == nullptr || ! root->getTagName().equalsIgnoreCase("main_config"))
        return false;
    readSettings(*root);
    return true;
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
