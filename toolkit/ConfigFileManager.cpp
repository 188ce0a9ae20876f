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

// Whether every '&' in text[from, to) starts a reference XML knows without a document type: one
// of the five named ones, or a character by its number. JUCE 7.0.5 reads on past the end of the
// text after an unfinished "&#x", and turns any number into a character.
bool hasOnlyCompleteReferences(const std::string& text, size_t from, size_t to)
{
    for (auto at = text.find('&', from); at < to; at = text.find('&', at + 1))
    {
        const auto end = text.find(';', at);
        if (end >= to)
            return false;
        const auto name = text.substr(at + 1, end - at - 1);
        if (name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos")
            continue;
        if (name.empty() || name[0] != '#')
            return false;
        const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
        const auto digits = name.substr(hex ? 2 : 1);
        if (digits.empty() || digits.size() > 8
            || digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
            return false;
        const auto code = std::stoul(digits, nullptr, hex ? 16 : 10);
        if (code == 0 || code > 0x10FFFF)
            return false;
    }
    return true;
}

// Whether the text may go to JUCE's XML parser: no document type declaration (the program never
// writes one, and JUCE expands entities that refer to each other for ever), no processing
// instruction after the root's start (JUCE loops for ever on one followed by text in an element),
// no unfinished reference and no nesting beyond `deepestNesting`. Comments, CDATA and the declaration before the root are
// passed over whole so that their content is not taken for markup. Every '<' outside them starts
// markup, as XML has it (none inside a tag or an attribute value), so that this count of levels
// and JUCE's own stay the same whatever the text.
bool isPlainSettingsText(const std::string& text)
{
    const auto skipPast = [&text](size_t from, const char* end) {
        const auto found = text.find(end, from);
        return found == std::string::npos ? found : found + std::char_traits<char>::length(end);
    };
    int depth = 0;
    bool rootStarted = false;
    size_t at = 0;
    for (;;)
    {
        const auto textEnd = text.find('<', at);
        if (! hasOnlyCompleteReferences(text, at, textEnd))
            return false;
        if (textEnd == std::string::npos)
            break;
        at = textEnd;
        if (text.compare(at, 4, "<!--") == 0)
            at = skipPast(at + 4, "-->");
        else if (text.compare(at, 9, "<![CDATA[") == 0)
            at = skipPast(at + 9, "]]>");
        else if (text.compare(at, 2, "<!") == 0)
            return false;
        else if (text.compare(at, 2, "<?") == 0)
        {
            if (rootStarted)
                return false;
            at = skipPast(at + 2, "?>");
        }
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
                if (c == '<')
                    return false;
                if (quote != 0)
                    quote = c == quote ? 0 : quote;
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                    break;
            }
            if (end >= text.size() || ! hasOnlyCompleteReferences(text, at, end))
                return false;
            rootStarted = true;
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
