#include "PresetDocumentFixture.h"
#include "engine/MessageThreadWork.h"
#include "engine/TreeListener.h"
#include "toolkit/DisplayLock.h"
#include <atomic>
#include <cstdlib>
#include <functional>
#include <thread>

namespace juce
{
// JUCE's own dispatch step of the Linux message loop: lets a test run what was posted to the
// message thread without a modal loop.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

using namespace kvn;
using namespace kvn::test;

namespace
{
void dispatchPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue(true))
    {
    }
}

// Stands in for a source trigger: counts the repaints the state reader asks for, and where.
struct RepaintProbe : juce::Component
{
    struct Counter : juce::CachedComponentImage
    {
        explicit Counter(RepaintProbe& p) : probe(p) {}
        void paint(juce::Graphics&) override {}
        bool invalidateAll() override
        {
            ++probe.repaints;
            probe.offMessageThread |= ! juce::MessageManager::existsAndIsCurrentThread();
            return false;
        }
        bool invalidate(const juce::Rectangle<int>&) override { return invalidateAll(); }
        void releaseResources() override {}
        RepaintProbe& probe;
    };

    RepaintProbe()
    {
        setSize(10, 10);
        setVisible(true);
        setCachedComponentImage(new Counter(*this));
    }

    int repaints = 0;
    bool offMessageThread = false;
};

// JUCE inside a plug-in leaves X errors to the host and relies on the window-manager atoms every
// desktop has; on a bare X server (an Xvfb without a window manager) showing a window would end
// the process. The window manager the test script starts has them; xlsatoms tells whether they exist.
bool displayCanShowWindows()
{
    if (std::getenv("DISPLAY") == nullptr)
        return false;
    for (const auto* atom : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
    {
        juce::ChildProcess xlsatoms;
        if (! xlsatoms.start(juce::StringArray { "xlsatoms", "-name", atom }))
            return false;
        if (xlsatoms.readAllProcessOutput().contains("no atom named"))
            return false;
    }
    return true;
}

void runOnOtherThread(const std::function<void()>& work)
{
    std::thread thread(work);
    thread.join();
}
} // namespace

// The host restores its state from a thread of its own while the audio thread processes blocks.
// Parameters, trees, curves and rows change under their atomics and locks, and the filter
// clearing and phase realignment wait for the next block. Run under ThreadSanitizer in CI.
TEST(ThreadedState, HostSetsStateWhileBlocksAreProcessed)
{
    PreparedProcessor p(48000.0, 256);
    auto& processor = p.processor;
    std::vector<PresetDocument::Notice> notices;
    processor.presetDocument.notifyUser = [&](const PresetDocument::Notice& notice) { notices.push_back(notice); };

    std::vector<std::uint8_t> states[2];
    for (int variant = 0; variant < 2; ++variant)
    {
        auto document = customDocument(variant);
        document["audio_params"]["mseg2_rate"] = 20.0;
        document["non_audio"]["misc"]["mseg2_timemode"] = 10.0;
        document["modulation"].push_back(routing(200, variant == 0 ? 3700 : 4000, 0.5));
        states[variant] = json::to_bson(document);
    }

    // As in a host: the audio thread, the host's own thread and the message thread, whose loop
    // keeps running.
    std::atomic<bool> finished { false };
    std::atomic<int> blocks { 0 };
    int blocksDuringLoads = 0;
    bool finite = true;
    std::thread audio([&]
    {
        juce::AudioBuffer<float> buffer(2, p.blockSize);
        double phase = 0.0;
        while (! finished.load())
        {
            fillSine(buffer, 220.0, p.sampleRate, phase);
            p.processInBlocks(buffer);
            finite = finite && allFinite(buffer);
            ++blocks;
        }
    });
    std::thread host([&]
    {
        while (blocks.load() == 0)
            std::this_thread::yield();
        const int first = blocks.load();
        for (int i = 0; i < 200; ++i)
        {
            setHostState(processor, states[i % 2]);
            // The audio thread has turns between the loads, however the machine shares its cores out.
            if (i % 50 == 0)
                for (const int seen = blocks.load(); blocks.load() == seen;)
                    std::this_thread::yield();
        }
        blocksDuringLoads = blocks.load() - first;
        finished = true;
    });
    while (! finished.load())
        if (! juce::dispatchNextMessageOnSystemQueue(true))
            std::this_thread::yield();
    host.join();
    audio.join();
    juce::AudioBuffer<float> buffer(2, p.blockSize);
    p.processInBlocks(buffer);

    EXPECT_GT(blocksDuringLoads, 0);
    EXPECT_TRUE(finite);
    EXPECT_TRUE(notices.empty());
    expectSameDocument(json::from_bson(states[1]), documentOf(processor));
    ASSERT_EQ(processor.modMatrix.matrixRows.size(), 5u);
    EXPECT_EQ(processor.modMatrix.matrixRows[4].destination, ModDestination::MSEG3Rate);
    dispatchPendingMessages();
}

// The state's trees are the message thread's: a host's thread hands their part of a load over
// and waits for it while the message loop runs, and goes on after a bounded wait when the
// message thread does not come (a host waiting for its own thread would otherwise hang).
TEST(ThreadedState, TreesOfAStateSetOnAHostThreadChangeOnTheMessageThread)
{
    QuorvaneAudioProcessor processor;
    auto misc = processor.apvts.state.getChildWithName("misc");
    std::atomic<int> routingOffMessageThread { 0 };
    TreeListenerNonParam probe;
    probe.onValueChange = [&](juce::ValueTree&, const juce::Identifier& property) {
        if (property == juce::Identifier("routing") && ! juce::MessageManager::existsAndIsCurrentThread())
            ++routingOffMessageThread;
    };
    misc.addListener(&probe);

    auto parallel = customDocument();
    parallel["non_audio"]["misc"]["routing"] = 1.0;
    auto serial = parallel;
    serial["non_audio"]["misc"]["routing"] = 2.0;
    const auto parallelState = json::to_bson(parallel);
    const auto serialState = json::to_bson(serial);

    // The message loop runs: the load is whole when the call returns.
    std::atomic<bool> done { false };
    std::thread host([&] {
        setHostState(processor, parallelState);
        done = true;
    });
    while (! done.load())
        if (! juce::dispatchNextMessageOnSystemQueue(true))
            std::this_thread::yield();
    host.join();
    EXPECT_EQ(static_cast<int>(misc["routing"]), 1);
    EXPECT_EQ(routingOffMessageThread.load(), 0);

    // The message thread is busy (here: waiting for the host's thread): the call returns after
    // the bounded wait, the writer reads the trees itself, and the trees follow once the loop
    // runs again.
    juce::MemoryBlock written;
    runOnOtherThread([&] {
        setHostState(processor, serialState);
        processor.getStateInformation(written);
    });
    EXPECT_GT(written.getSize(), 0u);
    EXPECT_EQ(static_cast<int>(misc["routing"]), 1);
    dispatchPendingMessages();
    EXPECT_EQ(static_cast<int>(misc["routing"]), 2);
    EXPECT_EQ(routingOffMessageThread.load(), 0);
    misc.removeListener(&probe);
}

TEST(ThreadedState, GuiWorkOfAStateLoadRunsOnTheMessageThread)
{
    RepaintProbe trigger;
    trigger.repaints = 0;
    const auto state = json::to_bson(customDocument());
    {
        QuorvaneAudioProcessor processor;
        processor.modulationData.triggers.push_back(&trigger);

        // On the message thread the triggers are repainted at once.
        const auto text = customDocument().dump();
        processor.loadStateFromBinaryData(text.data(), text.size());
        EXPECT_EQ(trigger.repaints, 1);

        // From the host's thread the repaint is posted and runs on the message thread.
        runOnOtherThread([&] { setHostState(processor, state); });
        EXPECT_EQ(trigger.repaints, 1);
        dispatchPendingMessages();
        EXPECT_EQ(trigger.repaints, 2);
        EXPECT_FALSE(trigger.offMessageThread);

        // A processor that is gone by the time the posted work runs is not touched.
        runOnOtherThread([&] { setHostState(processor, state); });
        processor.modulationData.triggers.clear();
    }
    dispatchPendingMessages();
    EXPECT_EQ(trigger.repaints, 2);
}

// The refusal alert must never block the thread that reads the state: it is shown asynchronously
// on the message thread, also when the host restores its state from another thread.
TEST(ThreadedState, VersionAlertIsShownAsynchronouslyOnTheMessageThread)
{
    if (! displayCanShowWindows())
        GTEST_SKIP() << "needs a display with window-manager atoms, and xlsatoms";

    const kvn::test::DisplayLock display;
    QuorvaneAudioProcessor processor;
    auto newer = customDocument();
    newer["version"] = { { "major", 2 }, { "minor", 1 }, { "patch", 4 }, { "preset_version", 2 } };
    const auto state = json::to_bson(newer);
    const auto before = documentOf(processor);

    runOnOtherThread([&] { setHostState(processor, state); });
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
    dispatchPendingMessages();

    auto* alert = dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getName(), "Unsupported Version!");
    ASSERT_EQ(alert->getNumButtons(), 1);
    juce::StringArray buttons;
    for (auto* child : alert->getChildren())
        if (auto* button = dynamic_cast<juce::Button*>(child))
            buttons.add(button->getButtonText());
    EXPECT_EQ(buttons, juce::StringArray("Ok"));
    expectSameDocument(before, documentOf(processor));

    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    dispatchPendingMessages();
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
}

namespace
{
// A document whose trees differ from a fresh processor's and from each other's by variant: the
// routing mode, both filter types and the run modes, all of which the message thread sets.
json documentWithTrees(int variant)
{
    auto document = customDocument(variant);
    auto& misc = document["non_audio"]["misc"];
    misc["routing"] = variant == 0 ? 1.0 : 2.0;
    misc["mseg1_run"] = variant == 0 ? 20.0 : 30.0;
    misc["mseg4_run"] = variant == 0 ? 40.0 : 20.0;
    document["non_audio"]["filter"]["fil2_type"] = variant == 0 ? 220.0 : 50.0;
    return document;
}
} // namespace

// A host sets its state on a thread of its own while the message thread is busy (here: waiting
// for that very thread) and asks for the state again before the message thread has run. The
// parameters, curves and routings of the load are in place at once, its trees only once the
// message thread takes them: the state the host gets is still the document it set, never its
// parameters with the trees of before. Once the message thread runs, the trees follow, the
// later load's last.
TEST(ThreadedHostState, StateAskedForBeforeTheMessageThreadRunsIsTheDocumentThatWasSet)
{
    QuorvaneAudioProcessor processor;
    auto misc = processor.apvts.state.getChildWithName("misc");
    auto filter = processor.apvts.state.getChildWithName("filter");
    const auto fresh = documentOf(processor);
    const auto first = documentWithTrees(0);
    const auto second = documentWithTrees(1);

    juce::MemoryBlock afterFirst, afterSecond;
    std::thread host([&] {
        setHostState(processor, json::to_bson(first));
        processor.getStateInformation(afterFirst);
        setHostState(processor, json::to_bson(second));
        processor.getStateInformation(afterSecond);
    });
    host.join();

    const auto* bytes = static_cast<const std::uint8_t*>(afterFirst.getData());
    expectSameDocument(first, json::from_bson(bytes, bytes + afterFirst.getSize()));
    bytes = static_cast<const std::uint8_t*>(afterSecond.getData());
    expectSameDocument(second, json::from_bson(bytes, bytes + afterSecond.getSize()));
    // The message thread has not run: the trees themselves are as they were.
    EXPECT_EQ(static_cast<double>(misc["mseg1_run"]), fresh["non_audio"]["misc"]["mseg1_run"].get<double>());
    EXPECT_EQ(static_cast<double>(filter["fil2_type"]), fresh["non_audio"]["filter"]["fil2_type"].get<double>());

    dispatchPendingMessages();
    EXPECT_EQ(static_cast<double>(misc["mseg1_run"]), 30.0);
    EXPECT_EQ(static_cast<double>(misc["mseg4_run"]), 20.0);
    EXPECT_EQ(static_cast<double>(filter["fil2_type"]), 50.0);
    expectSameDocument(second, documentOf(processor));
    juce::MemoryBlock settled;
    processor.getStateInformation(settled);
    bytes = static_cast<const std::uint8_t*>(settled.getData());
    expectSameDocument(second, json::from_bson(bytes, bytes + settled.getSize()));
}
