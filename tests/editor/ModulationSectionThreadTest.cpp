#include "curve_editor/CurvePanelWindow.h"
#include <atomic>
#include <thread>

using namespace kvn;
using namespace kvn::test;
using namespace kvn::test::panels;

namespace
{
// A state whose panels differ from a fresh processor's in every setting they show, variant by
// variant, with a speed routing on curve `variant`.
std::vector<std::uint8_t> variantState(int variant)
{
    QuorvaneAudioProcessor source;
    for (int k = 1; k <= 4; ++k)
    {
        const auto prefix = "mseg" + juce::String(k) + "_";
        source.miscTree.setProperty(prefix + "brush", 10 * (1 + (k + variant) % 7), nullptr);
        source.miscTree.setProperty(prefix + "run", 10 * (1 + (k + variant) % 6), nullptr);
        source.miscTree.setProperty(prefix + "bi", 1 + (k + variant) % 2, nullptr);
        source.miscTree.setProperty(prefix + "timemode", (k + variant) % 2 == 0 ? 10 : 40, nullptr);
    }
    source.miscTree.setProperty("mseg_selected", 1 + variant % 4, nullptr);
    source.modulationData.createOrEditModulation(ModSource::MSEG1, ModDestination::Filter1Freq, 0.3f);
    source.modulationData.createOrEditModulation(ModSource::Stereo, ModDestination::MSEG1Rate, 0.2f);
    return hostState(source);
}

void expectPanelsShowTheState(ModulationSection& section, QuorvaneAudioProcessor& processor, int step)
{
    for (int k = 1; k <= 4; ++k)
    {
        const auto prefix = "mseg" + juce::String(k) + "_";
        auto& panel = section.curvePanels[k - 1];
        EXPECT_EQ(panel.topBar.buttonFor(miscInt(processor, prefix + "brush"))->getToggleState(), true)
            << "step " << step << ", curve " << k;
        EXPECT_EQ(panel.runModeBox.getSelectedId(), miscInt(processor, prefix + "run")) << step;
        EXPECT_EQ(panel.polarityBox.getSelectedId(), miscInt(processor, prefix + "bi")) << step;
        EXPECT_EQ(panel.sideBar.timeModeBox.getSelectedId(), miscInt(processor, prefix + "timemode")) << step;
        EXPECT_EQ(panel.isWarning(), k == 1 && miscInt(processor, prefix + "run") == 10) << step;
    }
    EXPECT_EQ(section.activeCurve.load(), miscInt(processor, "mseg_selected")) << step;
}
} // namespace

// The window is open and drawing, the audio thread runs, and the host sets states from a thread
// of its own while the user switches curves and zooms: every panel follows each state, and the
// handles list is only ever touched on the message thread. Then the window closes while the host
// goes on setting states.
TEST(ModulationSectionThreaded, StatesFromAHostThreadReachEveryPanelWhileAudioRunsAndTheSurfacesRender)
{
    auto shown = std::make_unique<ShownEditor>(8);
    auto& processor = *shown->processor;
    auto& section = shown->editor->modulationSection;
    const std::vector<std::uint8_t> states[3] = { variantState(0), variantState(1), variantState(2) };

    processor.prepareToPlay(48000.0, 256);
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> block(2, 256);
            juce::MidiBuffer midi;
            while (!stop.load())
            {
                block.clear();
                processor.processBlock(block, midi);
                blocks.fetch_add(1);
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });

    const int framesBefore = section.curvePanels[0].surface.framesRendered.load();
    const auto started = juce::Time::getMillisecondCounterHiRes();
    for (int step = 0; step < 12; ++step)
    {
        // The host's thread sets the state; the message thread is busy with the user meanwhile.
        std::thread host([&] { setHostState(processor, states[step % 3]); });
        host.join();
        pumpUntil([] { return false; }, 60);
        expectPanelsShowTheState(section, processor, step);

        section.setMSEGActive(1 + (step * 3) % 4);
        if (step % 4 == 3)
            zoomTo(*shown->editor, step % 8 == 3 ? 4 : 8);
        pump(20);
    }
    const auto switchingMs = juce::Time::getMillisecondCounterHiRes() - started;
    // The audio thread and the surfaces had their turns, however the machine shares its cores out
    // (the wait only guards a hang).
    EXPECT_TRUE(pumpUntil([&] {
        int frames = 0;
        for (auto& panel : section.curvePanels)
            frames += panel.surface.framesRendered.load();
        return blocks.load() > 10 && frames > framesBefore;
    }, 60000));
    std::cout << "[ figures  ] 12 host loads with refresh, switches and zooms in " << switchingMs << " ms\n";

    // Closing while the host goes on loading: its loads never reach the gone window.
    std::thread host(
        [&]
        {
            for (int i = 0; i < 20; ++i)
                setHostState(processor, states[i % 3]);
        });
    processor.editorBeingDeleted(shown->editor.get());
    shown->editor.reset();
    host.join();
    pump(50);
    EXPECT_TRUE(processor.modulationData.triggers.empty());
    stop = true;
    audio.join();
    shown.reset();
}
