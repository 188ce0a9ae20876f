#include "curve_editor/CurveGeometry.h"
#include "curve_editor/CurveSnapshot.h"
#include "curve_editor/MSEGGLEditor.h"
#include "editor/PluginEditor.h"
#include "engine/PluginProcessor.h"
#include "toolkit/ConfigFileManager.h"
#include "toolkit/QuietX11Errors.h"
#include "toolkit/TemporaryHome.h"
#include <benchmark/benchmark.h>
#include <juce_opengl/juce_opengl.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using namespace kvn;

// The surface's size at zoom 12: the layout entry "MsegEditor", 118.25 x 36.4 units.
constexpr int zoom12Width = 1419;
constexpr int zoom12Height = 437;

// A dense curve: 64 points, every segment bent.
void fillDenseCurve(ThreadSafeMSEGData& curve)
{
    const juce::SpinLock::ScopedLockType lock(curve.lock);
    curve.points.clear();
    curve.curvatures.clear();
    for (int i = 0; i < 64; ++i)
    {
        curve.points.push_back({ (float) i / 63.0f, (float) ((i * 7) % 11) / 10.0f });
        curve.curvatures.push_back({ i % 2 == 0 ? 0.6f : -0.45f });
    }
    curve.phaseLeft = 0.2f;
    curve.phaseRight = 0.45f;
}

// A processor and its editor (the surface needs both) and a window at zoom 12 whose own context
// draws one surface, with its curve's generator running (trails and dots drawn too). Frames come
// only when asked for, and each is timed from the surface's first GL call to the end of its GPU
// work (glFinish).
class SurfaceWindow : public juce::Component, private juce::OpenGLRenderer
{
public:
    explicit SurfaceWindow(GLLineRenderMode lineMode)
        : mode(lineMode),
          editor(dynamic_cast<QuorvaneEditor*>(processor.createEditorIfNeeded())),
          surface(processor, *editor, processor.apvts, processor.msegData[0], context, "1")
    {
        fillDenseCurve(processor.msegData[0]);
        auto& generator = processor.msegs[0];
        surface.msegState = &generator;
        surface.curveChangedFlag = &generator.curveChanged;
        generator.currentPhase[0] = 0.3f;
        generator.currentPhase[1] = 0.6f;
        generator.currentSpeed[0] = 1.0f;
        generator.currentSpeed[1] = 1.0f;
        generator.isRunning = true;
        surface.hoveredCurvature = 10;

        setOpaque(true);
        setSize(zoom12Width, zoom12Height);
        addToDesktop(0);
        setVisible(true);
        context.setOpenGLVersionRequired(juce::OpenGLContext::openGL3_2);
        context.setRenderer(this);
        context.setContinuousRepainting(false);
        context.attachTo(*this);
        addAndMakeVisible(surface);
        surface.setBounds(getLocalBounds());
        frame(false);
    }

    ~SurfaceWindow() override
    {
        context.detach();
        processor.editorBeingDeleted(editor.get());
    }

    // Renders one frame, with a rebuild first when asked; returns the seconds the surface took,
    // its GPU work included.
    double frame(bool rebuild)
    {
        if (rebuild)
            surface.setRepaintNeeded();
        done = false;
        wanted = true;
        context.triggerRepaint();
        const auto end = juce::Time::getMillisecondCounter() + 10000;
        while (! done.load() && juce::Time::getMillisecondCounter() < end)
        {
            while (juce::dispatchNextMessageOnSystemQueue(true))
            {
            }
            std::this_thread::yield();
        }
        return seconds.load();
    }

private:
    void newOpenGLContextCreated() override
    {
        juce::Image white(juce::Image::ARGB, 4, 4, false);
        white.clear(white.getBounds(), juce::Colours::white);
        background.loadImage(white);
        surface.newOpenGLContextCreated(mode);
    }

    void renderOpenGL() override
    {
        using namespace juce::gl;
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        timespec c0 {}, c1 {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c0);
        const auto start = std::chrono::steady_clock::now();
        background.bind();
        surface.renderOpenGL();
        background.unbind();
        glFinish();
        const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c1);
        cpuSeconds = (double) (c1.tv_sec - c0.tv_sec) + (double) (c1.tv_nsec - c0.tv_nsec) * 1e-9;
        if (wanted.exchange(false))
        {
            seconds = taken.count();
            done = true;
        }
    }

    void openGLContextClosing() override
    {
        surface.freeAllContextObjects();
        background.release();
    }

    const GLLineRenderMode mode;
    QuorvaneAudioProcessor processor;
    juce::OpenGLContext context;
    std::unique_ptr<QuorvaneEditor> editor;
    MSEGGLEditor surface;
    juce::OpenGLTexture background;
    std::atomic<bool> wanted { false }, done { false };
    std::atomic<double> seconds { 0.0 };

public:
    // The render thread's own share of the last frame; a software renderer also rasterises on
    // worker threads of its own (LP_NUM_THREADS=0 keeps all its work on this thread).
    std::atomic<double> cpuSeconds { 0.0 };
};

void geometryRebuild(benchmark::State& state)
{
    ThreadSafeMSEGData curve;
    fillDenseCurve(curve);
    std::vector<MSEGPoint> points;
    std::vector<MSEGCurvature> bends;
    float left = 0.0f, right = 0.0f;
    CurveGeometry::Output out;
    for (auto _ : state)
    {
        copyCurve(curve, points, bends, left, right);
        CurveGeometry::Input in { points, bends, 2.0f * left - 1.0f, 2.0f * right - 1.0f };
        in.aspect = (float) zoom12Width / (float) zoom12Height;
        in.hoveredCurvature = 10;
        in.hoveredPoint = 20;
        in.heightPixels = (float) zoom12Height;
        in.lineMode = static_cast<GLLineRenderMode>(state.range(0));
        CurveGeometry::build(in, out);
        benchmark::DoNotOptimize(out.fill.vertices.data());
    }
}
BENCHMARK(geometryRebuild)->ArgName("fakeAA")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void surfaceFrame(benchmark::State& state)
{
    SurfaceWindow window(static_cast<GLLineRenderMode>(state.range(0)));
    const bool rebuild = state.range(1) != 0;
    double cpu = 0;
    for (auto _ : state)
    {
        state.SetIterationTime(window.frame(rebuild));
        cpu += window.cpuSeconds.load();
    }
    state.counters["renderCpuMs"] = 1000.0 * cpu / (double) state.iterations();
}
BENCHMARK(surfaceFrame)
    ->ArgNames({ "fakeAA", "rebuild" })
    ->Args({ 0, 0 })
    ->Args({ 1, 0 })
    ->Args({ 0, 1 })
    ->Args({ 1, 1 })
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // The editor reads and writes its settings and preset index under HOME.
    TemporaryHome home;
    quietX11Errors();
    juce::ScopedJuceInitialiser_GUI juce;
    kvn::QuorvaneConfigFileManager::getInstance().loadFromFile();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
