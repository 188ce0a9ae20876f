#pragma once

#include <juce_opengl/juce_opengl.h>
#include <functional>
#include <vector>

namespace kvn
{
// Renders an OpenGL window's frames on demand, at most 60 a second. A software OpenGL has no
// vsync, so continuous repainting would render flat out, and every frame composites the whole
// window. Here a frame is rendered only when something visible changed: a repaint of a watched
// component (collected between ticks and handed to the context together), or whatever the render
// thread draws by itself wanting a new frame (asked through wantsFrame at every tick). Between
// those frames the picture stays what continuous repainting would show.
class FramePacer : private juce::Timer
{
public:
    // The time in milliseconds the pacer measures its intervals by.
    using Clock = std::function<double()>;

    FramePacer(juce::Component& window, juce::OpenGLContext& context, std::function<bool()> wantsFrame,
               Clock clock = &juce::Time::getMillisecondCounterHiRes);
    ~FramePacer() override;

    // Routes the repaints of a child of the window, and of everything inside it, through the pacer.
    void watch(juce::Component& child);

    // While the window changes the pacer looks often, so a frame asked for comes soon. It renders
    // at most 60 frames a second while a mouse button is held, so a drag follows the pointer, and
    // otherwise, when only what runs by itself moves (play positions, modulation arcs), at most
    // every third tick: some 33 a second, each frame costing a software OpenGL a whole window.
    // Half a second after the last change it looks only now and then, and a repaint wakes it at
    // once.
    static constexpr int activeTickMs = 10;
    static constexpr int idleTickMs = 50;
    static constexpr double idleAfterMs = 500.0;
    static constexpr double minimumFrameIntervalMs = 1000.0 / 60.0;
    static constexpr double unattendedFrameIntervalMs = 1000.0 / 36.0;

    // Areas that changed apart are repainted as one rectangle around them when what lies between
    // is at most this fraction of the window. Each repaint wakes the render thread, which may
    // take its frame's requests before the next one comes; that one then costs a second whole
    // frame that paints nothing new. A pixel painted costs some five composited, so painting a
    // little more is the cheaper side.
    static constexpr int mergeBudgetFraction = 8;

    // What one look at the window decided.
    enum class Decision
    {
        tooSoon,        // a frame was shown less than the allowed interval ago
        nothingChanged, // nothing to show
        repaintChanged, // the gathered repaints went to the window, which renders them as one frame
        renderFrame     // the render thread asked for a frame of its own
    };

    // The look the timer takes at every tick, at the clock's time.
    Decision tick();

    // Whether the pacer looks only now and then, as it does once nothing has changed for a while.
    bool isIdle() const { return idle; }

private:
    // Sits where the child's cached image would: it paints the child as usual, and instead of
    // passing a repaint up to the window it notes the area for the next tick.
    class RepaintWatcher : public juce::CachedComponentImage
    {
    public:
        RepaintWatcher(juce::Component& child, FramePacer& pacer);
        void paint(juce::Graphics& g) override;
        bool invalidateAll() override;
        bool invalidate(const juce::Rectangle<int>& area) override;
        void releaseResources() override {}

    private:
        juce::Component& child;
        FramePacer& pacer;
    };

    void timerCallback() override;
    void markDirty(const juce::Component& child, juce::Rectangle<int> area);

    juce::Component& window;
    juce::OpenGLContext& context;
    std::function<bool()> wantsFrame;
    Clock clock;
    juce::RectangleList<int> dirty;
    double lastFrameMs = 0.0;
    bool idle = false;
    std::vector<juce::Component::SafePointer<juce::Component>> watched;

    JUCE_DECLARE_NON_COPYABLE(FramePacer)
};
} // namespace kvn
