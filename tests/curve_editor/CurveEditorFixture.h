#pragma once

#include "curve_editor/MSEGGLEditor.h"
#include "engine/ProcessorFixture.h"
#include "editor/PluginEditor.h"
#include "engine/PluginProcessor.h"
#include "toolkit/ConfigFileManager.h"
#include "toolkit/QuietX11Errors.h"
#include "toolkit/ShownEditor.h"
#include "toolkit/TemporaryHome.h"
#include <gtest/gtest.h>
#include <juce_opengl/juce_opengl.h>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// Real windows for the curve surface's tests: a processor with its editor, and a small test
// window that hosts a surface of a chosen size, drives it with mouse events through the window's
// peer and, with an OpenGL context of its own, reads its frames back in the render hook.
namespace kvn::test::curve
{
// Runs what the message thread has been posted, now.
inline void pumpMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue(true))
    {
    }
}

// Runs the message loop until `done` holds or the time is up; returns whether it held.
inline bool waitFor(const std::function<bool()>& done, int timeoutMs = 10000)
{
    return pumpUntil(done, timeoutMs);
}

// A processor and its editor window, with the settings in a temporary home; `shown` puts the
// window on the desktop, which gives it an OpenGL context and a render thread.
struct EditorUnderTest
{
    explicit EditorUnderTest(bool shown = false)
    {
        quietX11Errors();
        QuorvaneConfigFileManager::getInstance().loadFromFile();
        editor.reset(dynamic_cast<QuorvaneEditor*>(processor.createEditorIfNeeded()));
        if (shown)
        {
            display = std::make_unique<DisplayLock>();
            editor->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
            editor->setVisible(true);
        }
    }

    ~EditorUnderTest()
    {
        processor.editorBeingDeleted(editor.get());
        editor.reset();
        pumpMessages();
    }

    MSEGGLEditor& surface(int curve) { return editor->modulationSection.curvePanels[curve - 1].surface; }

    // Windows on the desktop take turns with the other test processes' windows.
    std::unique_ptr<DisplayLock> display;
    TemporaryHome home;
    QuorvaneAudioProcessor processor;
    std::unique_ptr<QuorvaneEditor> editor;
};

inline void setCurve(ThreadSafeMSEGData& curve, std::vector<MSEGPoint> points, std::vector<float> bends,
                     float phaseLeft = 0.0f, float phaseRight = 0.0f)
{
    const juce::SpinLock::ScopedLockType lock(curve.lock);
    curve.points = std::move(points);
    curve.curvatures.clear();
    for (const float bend : bends)
        curve.curvatures.push_back({ bend });
    curve.phaseLeft = phaseLeft;
    curve.phaseRight = phaseRight;
}

inline MSEGData curveOf(const ThreadSafeMSEGData& curve)
{
    const juce::SpinLock::ScopedLockType lock(curve.lock);
    return curve;
}

// Curve `curve`'s generator set to redraw its curve at random at every note, as the audio
// thread does at a retrigger; `redraw()` runs one such block on a thread of its own.
struct AudioThreadRedraw
{
    AudioThreadRedraw(QuorvaneAudioProcessor& p, int curve) : processor(p)
    {
        const auto prefix = "mseg" + juce::String(curve) + "_";
        processor.miscTree.setProperty(prefix + "run", 30, nullptr);
        setParameter(processor, prefix + "rand", 1.0f);
        processor.modulationData.createOrEditModulation(static_cast<ModSource>(100 * curve),
                                                        ModDestination::Filter1Freq, 0.25f);
        processor.prepareToPlay(48000.0, 512);
    }

    void redraw()
    {
        std::thread audio(
            [this]
            {
                juce::AudioBuffer<float> block(2, 512);
                block.clear();
                juce::MidiBuffer midi;
                midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f), 0);
                processor.processBlock(block, midi);
            });
        audio.join();
    }

    QuorvaneAudioProcessor& processor;
};

// A window on the desktop with an optional OpenGL 3.2 context of its own, whose render hook runs
// the given drawing and then the test's frame job (a read-back, a GL check).
class TestWindow : public juce::Component, private juce::OpenGLRenderer
{
public:
    struct Hooks
    {
        std::function<void()> created, render, closing;
    };

    TestWindow(int width, int height)
    {
        quietX11Errors();
        setOpaque(true);
        setSize(width, height);
        addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        setVisible(true);
        waitFor([this] { return getPeer() != nullptr; });
    }

    ~TestWindow() override
    {
        detachContext();
        removeFromDesktop();
    }

    // The hooks are fixed before the render thread starts and never change while it runs.
    void attachContext(Hooks renderHooks)
    {
        hooks = std::move(renderHooks);
        context.setOpenGLVersionRequired(juce::OpenGLContext::openGL3_2);
        context.setRenderer(this);
        context.setContinuousRepainting(true);
        context.attachTo(*this);
        EXPECT_TRUE(waitFor([this] { return frames.load() > 0; })) << "no OpenGL frame";
    }

    void detachContext()
    {
        if (context.isAttached())
            context.detach();
    }

    // Runs `job` on the render thread inside the next frame, after the hooks' drawing, with the
    // context current.
    bool runInFrame(std::function<void()> job)
    {
        {
            const std::lock_guard<std::mutex> lock(jobMutex);
            pendingJob = std::move(job);
            jobDone = false;
        }
        return waitFor([this] { return jobDone.load(); });
    }

    // The pixels of the first frame that starts after this call, read in the render hook (top
    // row first); `frameIndex` receives that frame's number.
    juce::Image captureFrame(int* frameIndex = nullptr)
    {
        const int after = framesStarted.load();
        juce::Image image;
        int index = 0;
        while (! image.isValid())
            if (! runInFrame(
                    [&]
                    {
                        if (currentFrame > after)
                        {
                            image = readPixels(getLocalBounds());
                            index = currentFrame;
                        }
                    }))
                break;
        if (frameIndex != nullptr)
            *frameIndex = index - after;
        return image;
    }

    // The framebuffer's pixels of `area` (component coordinates); render thread only.
    juce::Image readPixels(juce::Rectangle<int> area) const
    {
        using namespace juce::gl;
        const auto scale = context.getRenderingScale();
        const int w = juce::roundToInt(area.getWidth() * scale);
        const int h = juce::roundToInt(area.getHeight() * scale);
        const int x = juce::roundToInt(area.getX() * scale);
        const int y = juce::roundToInt((getHeight() - area.getBottom()) * scale);
        std::vector<juce::uint8> rgba((size_t) (w * h * 4));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        juce::Image image(juce::Image::RGB, w, h, false);
        for (int row = 0; row < h; ++row)
            for (int column = 0; column < w; ++column)
            {
                const auto* p = &rgba[(size_t) (((h - 1 - row) * w + column) * 4)];
                image.setPixelAt(column, row, juce::Colour(p[0], p[1], p[2]));
            }
        return image;
    }

    // Mouse events through the window's peer, with their own clock: separate gestures are a
    // second apart, so they never count as double-clicks by accident.
    void move(juce::Point<float> p) { send(p, {}, 20); }
    void press(juce::Point<float> p, bool right = false)
    {
        send(p, {}, 1000);
        send(p, right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier, 20);
        held = right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
    }
    void dragTo(juce::Point<float> p) { send(p, held, 20); }
    void release(juce::Point<float> p)
    {
        send(p, {}, 20);
        held = {};
    }
    void click(juce::Point<float> p, bool right = false)
    {
        press(p, right);
        release(p);
    }
    void doubleClick(juce::Point<float> p)
    {
        press(p);
        release(p);
        send(p, juce::ModifierKeys::leftButtonModifier, 60);
        send(p, {}, 20);
    }

    juce::OpenGLContext context;
    std::atomic<int> frames { 0 };
    std::atomic<int> framesStarted { 0 };

private:
    void send(juce::Point<float> p, juce::ModifierKeys buttons, int millisecondsLater)
    {
        clock += millisecondsLater;
        if (auto* peer = getPeer())
            peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, p, buttons,
                                   juce::MouseInputSource::defaultPressure,
                                   juce::MouseInputSource::defaultOrientation, clock);
    }

    void newOpenGLContextCreated() override
    {
        if (hooks.created)
            hooks.created();
    }

    void renderOpenGL() override
    {
        using namespace juce::gl;
        currentFrame = ++framesStarted;
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        if (hooks.render)
            hooks.render();

        std::function<void()> job;
        {
            const std::lock_guard<std::mutex> lock(jobMutex);
            std::swap(job, pendingJob);
        }
        if (job)
        {
            job();
            jobDone = true;
        }
        frames.fetch_add(1);
    }

    void openGLContextClosing() override
    {
        if (hooks.closing)
            hooks.closing();
    }

    const DisplayLock display;
    Hooks hooks;
    std::mutex jobMutex;
    std::function<void()> pendingJob;
    std::atomic<bool> jobDone { false };
    int currentFrame = 0;
    juce::int64 clock = juce::Time::currentTimeMillis();
    juce::ModifierKeys held;
};

// A curve surface of its own size in a test window, for curve `curve` of the editor's processor.
// With `withContext` the window's context draws it every frame, over a white picture bound where
// the editor binds the curve area's background, in the given line mode.
struct SurfaceUnderTest
{
    SurfaceUnderTest(EditorUnderTest& app, int curve, juce::Rectangle<int> bounds = { 0, 0, 400, 200 },
                     int windowWidth = 400, int windowHeight = 200)
        : window(windowWidth, windowHeight),
          surface(app.processor, *app.editor, app.processor.apvts, app.processor.msegData[curve - 1], window.context,
                  std::to_string(curve))
    {
        surface.msegState = &app.processor.msegs[curve - 1];
        surface.curveChangedFlag = &app.processor.msegs[curve - 1].curveChanged;
        window.addAndMakeVisible(surface);
        surface.setBounds(bounds);
        pumpMessages();
    }

    ~SurfaceUnderTest() { window.detachContext(); }

    void attachContext(GLLineRenderMode mode)
    {
        window.attachContext({ [this, mode]
                               {
                                   juce::Image white(juce::Image::ARGB, 4, 4, false);
                                   white.clear(white.getBounds(), juce::Colours::white);
                                   background.loadImage(white);
                                   surface.newOpenGLContextCreated(mode);
                               },
                               [this]
                               {
                                   background.bind();
                                   surface.renderOpenGL();
                                   background.unbind();
                               },
                               [this]
                               {
                                   surface.freeAllContextObjects();
                                   background.release();
                               } });
    }

    // Pixel position of a curve point (x, value) on the surface, in window coordinates.
    juce::Point<float> at(float x, float value) const
    {
        const auto b = surface.getBounds().toFloat();
        return { b.getX() + b.getWidth() * (0.01f + 0.98f * x), b.getY() + b.getHeight() * (0.02441f + 0.95118f * (1.0f - value)) };
    }

    TestWindow window;
    MSEGGLEditor surface;
    juce::OpenGLTexture background;
};
} // namespace kvn::test::curve
