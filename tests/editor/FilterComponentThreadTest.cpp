#include "editor/FilterComponentWindow.h"
#include <gtest/gtest.h>
#include <atomic>
#include <set>
#include <thread>
#include <utility>

using namespace kvn;
using namespace kvn::test;
using namespace kvn::test::filterpanel;
using kvn::test::modknob::PeerMouse;

namespace
{
// A host state made by another instance: the given slot-1 type and drive, and one routing.
juce::MemoryBlock hostState(int firstType, float driveNormalised)
{
    QuorvaneAudioProcessor other;
    filterTree(other).setProperty("fil1_type", firstType, nullptr);
    setNormalised(other, "fil1_drive", driveNormalised);
    other.modulationData.createModulation(ModSource::MSEG3, ModDestination::Filter1Drive, 0.4f);
    juce::MemoryBlock state;
    other.getStateInformation(state);
    return state;
}

void loadOnHostThread(QuorvaneAudioProcessor& processor, const juce::MemoryBlock& state)
{
    std::thread host([&] { processor.setStateInformation(state.getData(), (int) state.getSize()); });
    host.join();
}

class FilterComponentThreadTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { shown = std::make_unique<ShownEditor>(8); }
    static void TearDownTestSuite()
    {
        shown.reset();
    }

    void TearDown() override
    {
        PeerMouse(editor()).release({ 700, 700 });
        processor().modulationData.deleteModulation(ModSource::MSEG3, ModDestination::Filter1Drive);
        filterTree(processor()).setProperty("fil1_type", 10, nullptr);
        editor().refreshFromState();
    }

    static QuorvaneEditor& editor() { return *shown->editor; }
    static QuorvaneAudioProcessor& processor() { return *shown->processor; }

    static inline std::unique_ptr<ShownEditor> shown;
};

TEST_F(FilterComponentThreadTest, RefreshLeavesNothingBehindThatOverwritesALaterHostLoad)
{
    // The window shows a type that changed in the state; a host then loads another state from
    // its own thread before the message loop runs again. The loaded type must stand.
    filterTree(processor()).setProperty("fil1_type", 30, nullptr);
    editor().refreshFromState();
    loadOnHostThread(processor(), hostState(220, 0.2f));

    pumpUntil([] { return panelOf(editor(), 1).combFreqKnob.isVisible(); }, 2000);
    pump(200);
    EXPECT_EQ((int) filterTree(processor())["fil1_type"], 220);
    EXPECT_EQ(panelOf(editor(), 1).typeBox.getSelectedId(), 220);
    EXPECT_TRUE(panelOf(editor(), 1).combFreqKnob.isVisible());
}

TEST_F(FilterComponentThreadTest, HostLoadDuringAKnobDragWins)
{
    const auto state = hostState(10, 0.9f);
    auto& knob = panelOf(editor(), 1).driveKnob;
    PeerMouse mouse(editor());
    const auto from = centreInWindow(editor(), knob);

    // Loads race the drag: nothing may crash or tear.
    mouse.move(from);
    mouse.press(from);
    std::thread host([&] {
        for (int i = 0; i < 5; ++i)
            processor().setStateInformation(state.getData(), (int) state.getSize());
    });
    for (int step = 1; step <= 20; ++step)
    {
        mouse.dragTo(from - juce::Point<int>(0, step * 2));
        pump(2);
    }
    host.join();
    mouse.release(from - juce::Point<int>(0, 40));
    pump(100);

    // A load while the knob is held: once it has reached the window, the loaded value stands.
    mouse.press(from);
    mouse.dragTo(from - juce::Point<int>(0, 10));
    loadOnHostThread(processor(), state);
    pump(200);
    mouse.release(from - juce::Point<int>(0, 10));
    pump(50);

    EXPECT_FLOAT_EQ(normalised(processor(), "fil1_drive"), 0.9f);
    EXPECT_FLOAT_EQ((float) knob.getValue(), 0.9f);
    EXPECT_EQ(processor().modulationData.getModulationSourcesForDestination(ModDestination::Filter1Drive),
              std::vector<ModSource> { ModSource::MSEG3 });
    EXPECT_TRUE(knob.isTimerRunning()) << "the refresh shows the loaded routing";
}

TEST_F(FilterComponentThreadTest, MenuChoiceAfterAHostLoadRemovedItsRoutingIsHarmless)
{
    modknob::focusForMenus(*shown);
    auto& knob = panelOf(editor(), 1).driveKnob;
    processor().modulationData.createModulation(ModSource::MSEG1, ModDestination::Filter1Drive, 0.3f);
    knob.checkIsBeingModulated();
    const auto sources = processor().modulationData.getModulationSourcesForDestination(ModDestination::Filter1Drive);
    PeerMouse mouse(editor());
    const auto at = centreInWindow(editor(), knob);
    mouse.move(at);
    mouse.press(at, true);
    mouse.release(at);
    ASSERT_TRUE(pumpUntil([] { return !menuWindows().empty(); }, 2000));

    // The loaded state routes curve 3 to the drive instead; the open menu still names curve 1.
    loadOnHostThread(processor(), hostState(10, 0.5f));
    pump(100);
    knob.handleModulationMenuResult(20000, sources);
    juce::PopupMenu::dismissAllActiveMenus();
    pumpUntil([] { return menuWindows().empty(); }, 1000);

    EXPECT_EQ(processor().modulationData.getModulationSourcesForDestination(ModDestination::Filter1Drive),
              std::vector<ModSource> { ModSource::MSEG3 });
    EXPECT_TRUE(knob.isTimerRunning());
}

// Every routing once, and the rows the audio thread applies in step with the list.
void expectRoutingsConsistent(QuorvaneAudioProcessor& processor)
{
    auto& data = processor.modulationData;
    const juce::ScopedLock scope(data.routingsLock);
    std::set<std::pair<int, int>> seen;
    for (const auto& routing : data.routings)
        EXPECT_TRUE(seen.emplace(routing.value("src", 0), routing.value("dst", 0)).second) << routing.dump();
    const juce::SpinLock::ScopedLockType lock(processor.modMatrix.matrixLock);
    EXPECT_EQ(processor.modMatrix.matrixRows.size(), data.routings.size());
}

TEST_F(FilterComponentThreadTest, LearnDragsPlainDragsAndMenuChoicesRaceAHostThreadReplacingTheRoutings)
{
    // One state routes curve 3 to the drive, the other routes nothing.
    const auto routed = hostState(10, 0.5f);
    juce::MemoryBlock plain;
    QuorvaneAudioProcessor().getStateInformation(plain);

    auto& knob = panelOf(editor(), 1).driveKnob;
    PeerMouse mouse(editor());
    const auto at = centreInWindow(editor(), knob);
    std::atomic<bool> hostDone { false };
    std::thread host([&] {
        for (int i = 0; i < 12; ++i)
        {
            const auto& state = i % 2 == 0 ? routed : plain;
            processor().setStateInformation(state.getData(), (int) state.getSize());
        }
        hostDone = true;
    });

    for (int round = 0; ! hostDone || round < 4; ++round)
    {
        // A learn press and drag on the knob whose routing the host is replacing.
        editor().startLearnModulation(ModSource::MSEG3);
        mouse.move(at);
        mouse.press(at);
        for (int step = 1; step <= 4; ++step)
        {
            mouse.dragTo(at - juce::Point<int>(0, step * 5));
            pump(2);
        }
        mouse.release(at - juce::Point<int>(0, 20));
        pump(2);

        // A plain drag, and a menu choice made from a list of sources read before the loads.
        const auto sources = processor().modulationData.getModulationSourcesForDestination(ModDestination::Filter1Drive);
        mouse.drag(at, at + juce::Point<int>(0, 8));
        pump(2);
        knob.handleModulationMenuResult(round % 2 == 0 ? ModulatableKnob::clearItemBase : ModulatableKnob::clearAllItem, sources);
        pump(5);
    }
    host.join();
    pump(200);

    expectRoutingsConsistent(processor());
    EXPECT_EQ(knob.isTimerRunning(), processor().modulationData.hasModulationWithSource(ModSource::MSEG3))
        << "the knob shows what the list holds";
}
} // namespace
