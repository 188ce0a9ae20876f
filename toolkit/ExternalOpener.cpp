#include "toolkit/ExternalOpener.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#if JUCE_LINUX
 #include <unistd.h>
#endif

namespace kvn
{
namespace
{
ExternalOpener& replacedOpener()
{
    static ExternalOpener opener;
    return opener;
}

bool isRegularFile(const juce::File& file)
{
    // Follows links, so a link to a folder or a device is refused as the folder itself is.
    std::error_code error;
    return std::filesystem::is_regular_file(file.getFullPathName().toStdString(), error);
}

// A local file must be a regular file; anything else must be an https address.
bool isOpenable(const juce::URL& url)
{
    if (url.isLocalFile())
        return isRegularFile(url.getLocalFile());
    return url.getScheme() == "https" && url.getDomain().isNotEmpty();
}

#if JUCE_LINUX
juce::File findProgram(const juce::String& name)
{
    const auto path = juce::SystemStats::getEnvironmentVariable("PATH", {});
    for (const auto& folder : juce::StringArray::fromTokens(path, ":", {}))
    {
        // A relative entry would resolve against whatever folder the host runs in.
        if (!juce::File::isAbsolutePath(folder))
            continue;
        const auto candidate = juce::File(folder).getChildFile(name);
        if (isRegularFile(candidate) && ::access(candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// Openers started earlier, kept until they have exited: an exited child that nobody waits for
// stays in the process table for as long as the host runs.
std::vector<std::unique_ptr<juce::ChildProcess>>& startedOpeners()
{
    static std::vector<std::unique_ptr<juce::ChildProcess>> children;
    return children;
}

bool startOpener(const juce::File& program, const juce::String& argument)
{
    auto& children = startedOpeners();
    children.erase(std::remove_if(children.begin(), children.end(), [](const auto& c) { return !c->isRunning(); }),
                   children.end());

    auto child = std::make_unique<juce::ChildProcess>();
    if (!child->start(juce::StringArray { program.getFullPathName(), argument }, 0))
        return false;
    children.push_back(std::move(child));
    return true;
}
#endif
} // namespace

bool openExternal(const juce::URL& url)
{
    const auto& opener = replacedOpener();
    return opener ? opener(url) : openWithDesktop(url);
}

void setExternalOpener(ExternalOpener opener)
{
    replacedOpener() = std::move(opener);
}

bool openWithDesktop(const juce::URL& url)
{
    if (!isOpenable(url))
        return false;

#if JUCE_LINUX
    const auto program = findProgram("xdg-open");
    if (program == juce::File())
        return false;
    // A file goes as a file:// address rebuilt from its path, which always starts with that
    // scheme, so the opener never takes it for an option.
    const auto argument = url.isLocalFile() ? juce::URL(url.getLocalFile()).toString(false) : url.toString(true);
    return startOpener(program, argument);
#else
    return url.launchInDefaultBrowser();
#endif
}
} // namespace kvn
