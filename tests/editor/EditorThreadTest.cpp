/*
 * Opens and closes the editor while other threads use its processor: one test does so fifty times
 * during block processing, the other sets a state from a second thread once the window has gone.
 * Both close the editor as a host does, editorBeingDeleted first and the deletion after it, then
 * expect openEditor to be null.
 */
#include "EditorWindowFixture.h"
#include <atomic>
#include <thread>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
// Only an address-sanitizer build defines this; elsewhere the fifty-window test runs without its
// leak check.
#define QUORVANE_LEAK_CHECK 1
#endif
#endif

using namespace kvn;
using namespace kvn::test;

namespace
{
// Blocks processed on a thread of their own, as a host's audio thread does, transport stopped.
class AudioThread
{
public:
    explicit AudioThread(QuorvaneAudioProcessor& processor) : p(processor)
    {
        p.prepareToPlay(48000.0, 256);
        thread = std::thread([this] {
            juce::AudioBuffer<float> block(2, 256);
            juce::MidiBuffer midi;
            while (!stop.load())
            {
                block.clear();
                p.processBlock(block, midi);
                blocks.fetch_add(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }

    ~AudioThread()
    {
        // The thread is joined before the resources are released, since a release any earlier
        // could fall in the middle of a block.
        stop = true;
        thread.join();
        p.releaseResources();
    }

    std::atomic<int> blocks { 0 };

private:
    QuorvaneAudioProcessor& p;
    std::atomic<bool> stop { false };
    std::thread thread;
};

juce::MemoryBlock stateOf(QuorvaneAudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation(state);
    return state;
}

TEST(EditorThreaded, OpenedAndClosedFiftyTimesWhileBlocksAreProcessed)
{
    ShownEditor shown(4);
    // createEditorIfNeeded hands back an editor that is still open, so the fixture's own goes
    // first and each round builds a new one.
    shown.processor->editorBeingDeleted(shown.editor.get());
    shown.editor.reset();
    // Declared after shown, so the thread has ended before the processor is destroyed.
    AudioThread audio(*shown.processor);

    for (int round = 0; round < 50; ++round)
    {
        std::unique_ptr<QuorvaneEditor> editor(dynamic_cast<QuorvaneEditor*>(shown.processor->createEditorIfNeeded()));
        ASSERT_NE(editor, nullptr);
        editor->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
        editor->setVisible(true);
        // Every other round the window goes before its first frame, the others after one.
        if (round % 2 == 0)
            ASSERT_TRUE(pumpUntil([&] { return window::framesOf(*editor) > 0; }, 5000)) << "round " << round;
        shown.processor->editorBeingDeleted(editor.get());
        editor.reset();
        EXPECT_EQ(shown.processor->openEditor, nullptr);
    }
    // The audio thread went on all along (the wait only guards a hang).
    EXPECT_TRUE(pumpUntil([&] { return audio.blocks.load() > 50; }, 60000));
#ifdef QUORVANE_LEAK_CHECK
    // Nothing the fifty windows allocated is left without an owner (the report names it).
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

TEST(EditorThreaded, ClosedWithTheWarningUpThenAStateSetFromAnotherThreadTouchesNothing)
{
    ShownEditor shown(8);
    // Taken before fil1_freq moves to 0.2, so that setting it later must change the value again,
    // which proves that the state arrived.
    const auto state = stateOf(*shown.processor);
    shown.processor->apvts.getParameter("fil1_freq")->setValueNotifyingHost(0.2f);
    shown.editor->warnOpenGLVersionTooLow(2, 1);

    shown.processor->editorBeingDeleted(shown.editor.get());
    shown.editor.reset();

    std::thread host([&] { shown.processor->setStateInformation(state.getData(), (int) state.getSize()); });
    // The join blocks this thread, so messages the state change posts to it wait for the pump
    // below.
    host.join();
    pump(200);
    EXPECT_EQ(shown.processor->openEditor, nullptr);
    EXPECT_NE(shown.processor->apvts.getParameter("fil1_freq")->getValue(), 0.2f) << "the state was set";
    EXPECT_TRUE(QuorvaneConfigFileManager::getInstance().warn_openGL);
}
} // namespace
