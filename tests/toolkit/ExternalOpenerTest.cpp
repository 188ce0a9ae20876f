#include "toolkit/ExternalOpener.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

using namespace kvn;

namespace
{
// A folder holding a stand-in xdg-open that writes its arguments, one a line, to a file beside
// it; PATH points at the folder (and a relative entry before it) while the object lives.
class FakeDesktop
{
public:
    FakeDesktop()
    {
        folder.createDirectory();
        const auto opener = folder.getChildFile("xdg-open");
        // The test's PATH holds only this folder: the stand-in names its own tools' folders.
        opener.replaceWithText("#!/bin/sh\nPATH=/usr/bin:/bin\nprintf '%s\\n' \"$#\" \"$@\" > \"$(dirname \"$0\")/arguments.tmp\"\n"
                               "mv \"$(dirname \"$0\")/arguments.tmp\" \"$(dirname \"$0\")/arguments\"\n",
                               false, false, "\n");
        opener.setExecutePermission(true);
        if (const char* path = std::getenv("PATH"))
            previousPath = path;
        setPath("relative/bin:" + folder.getFullPathName());
    }

    ~FakeDesktop()
    {
        if (previousPath.has_value())
            setenv("PATH", previousPath->c_str(), 1);
        else
            unsetenv("PATH");
        folder.deleteRecursively();
    }

    static void setPath(const juce::String& path) { setenv("PATH", path.toRawUTF8(), 1); }

    // The arguments the opener was started with, once it has run; empty if it did not run.
    juce::StringArray arguments(int waitMs) const
    {
        const auto file = folder.getChildFile("arguments");
        for (int waited = 0; waited < waitMs && !file.existsAsFile(); waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        juce::StringArray lines;
        if (file.existsAsFile())
            lines.addLines(file.loadFileAsString().trimEnd());
        file.deleteFile();
        return lines;
    }

    const juce::File folder { juce::File::createTempFile("opener") };

private:
    std::optional<std::string> previousPath;
};

TEST(ExternalOpener, RunsTheOpenerWithTheAddressAsItsOneArgumentAndNoShell)
{
    FakeDesktop desktop;
    const auto documents = desktop.folder.getChildFile("odd $(touch pwned) 'name'; `id` \"x\"");
    documents.createDirectory();
    const auto manual = documents.getChildFile("Manual & notes $HOME.pdf");
    manual.replaceWithText("%PDF");
    const auto script = documents.getChildFile("run.sh");
    script.replaceWithText("#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\n", false, false, "\n");
    script.setExecutePermission(true);

    struct Case
    {
        juce::URL url;
        std::optional<juce::String> argument; // none: refused, the opener does not run
    };
    const Case cases[] = {
        { juce::URL(manual), juce::URL(manual).toString(false) },
        // An executable file is handed over as a document; it is never run from here.
        { juce::URL(script), juce::URL(script).toString(false) },
        { juce::URL("https://www.example.com/a page;$(id)&`id`|x"),
          juce::String("https://www.example.com/a page;$(id)&`id`|x") },
        { juce::URL(documents), std::nullopt },
        { juce::URL(documents.getChildFile("missing.pdf")), std::nullopt },
        { juce::URL(juce::File("/dev/null")), std::nullopt },
        { juce::URL("http://www.example.com/"), std::nullopt },
        { juce::URL("javascript:alert(1)"), std::nullopt },
        { juce::URL("-h"), std::nullopt },
        { juce::URL(), std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.url.toString(true));
        EXPECT_EQ(openWithDesktop(c.url), c.argument.has_value());
        const auto arguments = desktop.arguments(c.argument.has_value() ? 5000 : 200);
        if (c.argument.has_value())
            EXPECT_EQ(arguments.joinIntoString("\n"), "1\n" + *c.argument);
        else
            EXPECT_TRUE(arguments.isEmpty());
    }
    EXPECT_EQ(juce::URL(juce::URL(manual).toString(false)).getLocalFile(), manual);
    EXPECT_FALSE(documents.getChildFile("ran").exists());
    EXPECT_FALSE(juce::File::getCurrentWorkingDirectory().getChildFile("pwned").exists());
    EXPECT_FALSE(desktop.folder.getChildFile("pwned").exists());
}

TEST(ExternalOpener, WithoutAnOpenerOnThePathNothingHappens)
{
    FakeDesktop desktop;
    const auto manual = desktop.folder.getChildFile("manual.pdf");
    manual.replaceWithText("%PDF");

    // Only a relative entry leads to an opener: it would depend on the host's working folder.
    const auto previousFolder = juce::File::getCurrentWorkingDirectory();
    desktop.folder.setAsCurrentWorkingDirectory();
    FakeDesktop::setPath(".:" + desktop.folder.getChildFile("empty").getFullPathName());
    EXPECT_FALSE(openWithDesktop(juce::URL(manual)));
    FakeDesktop::setPath("");
    EXPECT_FALSE(openWithDesktop(juce::URL("https://www.example.com/")));
    previousFolder.setAsCurrentWorkingDirectory();
    EXPECT_TRUE(desktop.arguments(200).isEmpty());
}

TEST(ExternalOpener, AReplacedOpenerTakesEveryOpenUntilItIsRemoved)
{
    FakeDesktop desktop;
    const auto manual = desktop.folder.getChildFile("manual.pdf");
    manual.replaceWithText("%PDF");
    juce::StringArray seen;
    setExternalOpener([&seen](const juce::URL& url) {
        seen.add(url.toString(true));
        return false;
    });

    EXPECT_FALSE(openExternal(juce::URL(manual)));
    EXPECT_FALSE(openExternal(juce::URL("https://www.example.com/")));
    EXPECT_EQ(seen, juce::StringArray(juce::URL(manual).toString(true), "https://www.example.com/"));
    EXPECT_TRUE(desktop.arguments(200).isEmpty());

    setExternalOpener({});
    EXPECT_TRUE(openExternal(juce::URL(manual)));
    EXPECT_EQ(desktop.arguments(5000).size(), 2);
}
} // namespace
