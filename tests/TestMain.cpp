#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <cstdlib>
#include <string>

namespace
{
// Under ctest with a resource spec, each test process is handed a display of its own (resource
// "displays", whose ids are display numbers), so window tests run side by side; without one the
// process uses $DISPLAY as it is.
void takeTheDisplayCtestGave()
{
    const char* count = std::getenv("CTEST_RESOURCE_GROUP_COUNT");
    if (count == nullptr)
        return;
    for (int group = 0; group < std::atoi(count); ++group)
    {
        const auto prefix = "CTEST_RESOURCE_GROUP_" + std::to_string(group);
        const char* type = std::getenv(prefix.c_str());
        const char* allocation = std::getenv((prefix + "_DISPLAYS").c_str());
        if (type == nullptr || std::string(type) != "displays" || allocation == nullptr)
            continue;
        // The allocation reads "id:93,slots:1".
        const std::string text(allocation);
        const auto start = text.find("id:");
        if (start == std::string::npos)
            continue;
        const auto id = text.substr(start + 3, text.find(',', start) - start - 3);
        setenv("DISPLAY", (":" + id).c_str(), 1);
        return;
    }
}
} // namespace

int main(int argc, char** argv)
{
    takeTheDisplayCtestGave();
    ::testing::InitGoogleTest(&argc, argv);
    // Processors, value trees and async alerts expect a live message manager on this thread.
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
