#include "TopBarWindow.h"

#include <gtest/gtest.h>
#include <thread>

using namespace kvn;
using namespace kvn::test;

namespace
{
// A state the host loads on a thread of its own while the window is open reaches the window
// as a posted refresh; nothing the window does in between writes an older routing over it.
TEST(TopBarStateThread, AStateLoadedOnAHostThreadWinsOverTheWindowsRefresh)
{
    ShownEditor shown(8);
    auto& processor = *shown.processor;
    auto& editor = *shown.editor;
    auto& state = processor.apvts.state;

    state.getChildWithName("misc").setProperty("routing", TopBar::parallelRouting, nullptr);
    state.getChildWithName("string").setProperty("preset_name", "FROM THE HOST", nullptr);
    juce::MemoryBlock saved;
    processor.getStateInformation(saved);

    for (int round = 0; round < 5; ++round)
    {
        SCOPED_TRACE(round);
        state.getChildWithName("misc").setProperty("routing", TopBar::serialRouting, nullptr);
        state.getChildWithName("string").setProperty("preset_name", "IN THE WINDOW", nullptr);
        // The refresh runs and the host loads before the message loop gets to anything else.
        editor.refreshFromState();
        std::thread host([&] { processor.setStateInformation(saved.getData(), static_cast<int>(saved.getSize())); });
        host.join();

        EXPECT_TRUE(pumpUntil([&] { return editor.topBar.patchSelector.text == "FROM THE HOST"; }, 2000));
        pump(50);
        EXPECT_EQ(static_cast<int>(state.getChildWithName("misc")["routing"]), TopBar::parallelRouting);
        EXPECT_EQ(editor.topBar.routingBox.getSelectedId(), TopBar::parallelRouting);
        EXPECT_EQ(processor.routingMode.load(), TopBar::parallelRouting);
    }
}
} // namespace
