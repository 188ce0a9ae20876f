/*
 * Gathers the repaints of watched children and releases them from a timer as few, well-spaced
 * frames. A RepaintWatcher catches each child's repaint and markDirty adds it to the dirty list in
 * window coordinates; tick then either waits, repaints the gathered areas or triggers a frame for
 * the render thread. markDirty and tick share the idle flag, and whoever changes it also restarts
 * the timer at the matching rate.
 */
#include "editor/FramePacer.h"

#include <utility>

namespace kvn
{
namespace
{
juce::int64 pixelsOf(const juce::Rectangle<int>& area)
{
    return (juce::int64) area.getWidth() * area.getHeight();
}

juce::int64 pixelsOf(const juce::RectangleList<int>& areas)
{
    juce::int64 pixels = 0;
    for (const auto& area : areas)
        pixels += pixelsOf(area);
    return pixels;
}
} // namespace

FramePacer::RepaintWatcher::RepaintWatcher(juce::Component& c, FramePacer& p) : child(c), pacer(p) {}

void FramePacer::RepaintWatcher::paint(juce::Graphics& g)
{
    child.paintEntireComponent(g, false);
}

bool FramePacer::RepaintWatcher::invalidateAll()
{
    pacer.markDirty(child, child.getLocalBounds());
    // False tells JUCE to stop here, so the repaint does not climb to the window.
    return false;
}

bool FramePacer::RepaintWatcher::invalidate(const juce::Rectangle<int>& area)
{
    pacer.markDirty(child, area);
    return false;
}

FramePacer::FramePacer(juce::Component& w, juce::OpenGLContext& c, std::function<bool()> wants, Clock time)
    : window(w), context(c), wantsFrame(std::move(wants)), clock(std::move(time))
{
    startTimer(activeTickMs);
}

FramePacer::~FramePacer()
{
    // The children outlive the pacer: their repaints go straight to the window again.
    for (auto& child : watched)
        if (child != nullptr && dynamic_cast<RepaintWatcher*>(child->getCachedComponentImage()) != nullptr)
            child->setCachedComponentImage(nullptr);
}

void FramePacer::watch(juce::Component& child)
{
    // The child takes ownership of the watcher.
    child.setCachedComponentImage(new RepaintWatcher(child, *this));
    watched.emplace_back(&child);
}

void FramePacer::markDirty(const juce::Component& child, juce::Rectangle<int> area)
{
    // The position of a child that has left the window is relative to another parent, so its area
    // is dropped.
    if (child.getParentComponent() != &window)
        return;
    dirty.add(area + child.getPosition());
    if (idle)
    {
        idle = false;
        startTimer(activeTickMs);
    }
}

void FramePacer::timerCallback()
{
    tick();
}

FramePacer::Decision FramePacer::tick()
{
    const auto now = clock();
    const bool dragging = juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
    // An early return leaves the dirty list intact for a later tick.
    if (now - lastFrameMs < (dragging ? minimumFrameIntervalMs : unattendedFrameIntervalMs))
        return Decision::tooSoon;

    // wantsFrame is asked only when nothing is dirty, because a repaint renders a whole frame
    // anyway.
    if (dirty.isEmpty() && ! wantsFrame())
    {
        if (! idle && now - lastFrameMs > idleAfterMs)
        {
            idle = true;
            startTimer(idleTickMs);
        }
        return Decision::nothingChanged;
    }
    if (idle)
    {
        idle = false;
        startTimer(activeTickMs);
    }
    lastFrameMs = now;

    if (dirty.isEmpty())
    {
        context.triggerRepaint();
        return Decision::renderFrame;
    }

    // The window's repaints reach the context, which renders a frame that composites all.
    const auto areas = std::exchange(dirty, {});
    // In a window of 800 by 600 the budget is 480000 / 8 = 60000 pixels. Two 100 by 100 areas in
    // one row, 200 apart, have bounds of 40000 and waste 20000, so they merge; in opposite corners
    // they waste 460000 and stay separate.
    const auto bounds = areas.getBounds();
    if (pixelsOf(bounds) - pixelsOf(areas) <= pixelsOf(window.getLocalBounds()) / mergeBudgetFraction)
        window.repaint(bounds);
    else
        for (const auto& area : areas)
            window.repaint(area);
    return Decision::repaintChanged;
}
} // namespace kvn
