// The open window on this machine's OpenGL (needs a display): how soon the first frame follows
// createEditor, and how many frames a second the window shows while things move by themselves
// and while a mouse button is held. What these decide is tested with a clock the tests move;
// here the real figures are printed.
#include "editor/PluginEditor.h"
#include "engine/PluginProcessor.h"
#include "toolkit/ShownEditor.h"
#include <benchmark/benchmark.h>
#include <atomic>
#include <cmath>
#include <thread>

namespace
{
using namespace kvn;
using namespace kvn::test;

int framesOf(const QuorvaneEditor& editor)
{
    const int active = editor.modulationSection.activeCurve.load();
    return editor.modulationSection.curvePanels[active - 1].surface.framesRendered.load();
}

// Runs the message loop until the window has rendered and then stopped rendering.
void settle(QuorvaneEditor& editor)
{
    pumpUntil([&] {
        const int frames = framesOf(editor);
        pump(150);
        return frames > 0 && framesOf(editor) == frames;
    }, 5000);
}

// A component of the window repainted as often as the message loop lets it.
class RepaintStorm : private juce::Timer
{
public:
    explicit RepaintStorm(juce::Component& c) : component(c) { startTimer(1); }
    ~RepaintStorm() override { stopTimer(); }

private:
    void timerCallback() override { component.repaint(); }
    juce::Component& component;
};

// Play positions moving as the audio thread moves them while a curve runs.
class MovingPlayPosition
{
public:
    explicit MovingPlayPosition(MSEG& generator) : mseg(generator)
    {
        mseg.isRunning = true;
        thread = std::thread([this] {
            for (float phase = 0.0f; ! stop.load(); phase = std::fmod(phase + 0.002f, 1.0f))
            {
                mseg.currentPhase[0] = phase;
                mseg.currentPhase[1] = std::fmod(phase + 0.25f, 1.0f);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }

    ~MovingPlayPosition()
    {
        stop = true;
        thread.join();
        mseg.isRunning = false;
    }

private:
    MSEG& mseg;
    std::atomic<bool> stop { false };
    std::thread thread;
};

// createEditor to the first rendered frame of a shown window at zoom 8.
void firstFrame(benchmark::State& state)
{
    ShownEditor shown(8);
    for (auto _ : state)
    {
        shown.processor->editorBeingDeleted(shown.editor.get());
        shown.editor.reset();
        pump(200);

        const auto start = juce::Time::getMillisecondCounterHiRes();
        shown.editor.reset(dynamic_cast<QuorvaneEditor*>(shown.processor->createEditorIfNeeded()));
        shown.editor->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
        shown.editor->setVisible(true);
        pumpUntil([&] { return framesOf(*shown.editor) > 0; }, 10000);
        state.SetIterationTime((juce::Time::getMillisecondCounterHiRes() - start) / 1000.0);
    }
}
BENCHMARK(firstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Frames a second of a window at zoom 8 over two seconds of the message loop: 0, play positions
// moving; 1, a control repainting as often as it can; 2, the same with a mouse button held.
void framesASecond(benchmark::State& state)
{
    ShownEditor shown(8);
    auto& editor = *shown.editor;
    settle(editor);
    const auto what = state.range(0);
    constexpr int seconds = 2;
    int frames = 0;
    for (auto _ : state)
    {
        std::optional<MovingPlayPosition> playing;
        std::optional<RepaintStorm> storm;
        if (what == 0)
            playing.emplace(shown.processor->msegs[0]);
        else
            storm.emplace(editor.globalComponent);
        if (what == 2)
            juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
        const int before = framesOf(editor);
        pump(seconds * 1000);
        frames = framesOf(editor) - before;
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    }
    state.counters["frames_per_s"] = (double) frames / seconds;
}
BENCHMARK(framesASecond)
    ->ArgName("playing0_repainting1_held2")
    ->DenseRange(0, 2)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
