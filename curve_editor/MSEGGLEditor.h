#pragma once

#include "curve_editor/CurveGeometry.h"
#include "curve_editor/GLLineRenderMode.h"
#include "curve_editor/GLUtils.h"
#include "curve_editor/MSEGBaseEditor.h"
#include "curve_editor/MSEGPhaseMarker.h"
#include <juce_opengl/juce_opengl.h>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace kvn
{
class MSEG;

// The OpenGL surface of one curve panel: grid, brush column, phase bars, play trails and dots,
// fill, curve, points and bend handles, drawn on the render thread of the editor's context, with
// the "L" and "R" markers painted over it by JUCE. The picture is rebuilt only when a flag says
// something changed: the editing model, the panel, a theme change or a resize on the message
// thread, or the generator's random redraw (or a state load) elsewhere; play positions move by
// uniforms alone.
//
// OpenGL is called only inside the three render hooks. What the render thread needs of the
// component tree (the viewport, the aspect, the polarity, the hover state and the colours) the
// message thread publishes as atomics or under `viewportLock`.
class MSEGGLEditor : public MSEGBaseEditor
{
public:
    MSEGGLEditor(QuorvaneAudioProcessor& processor, QuorvaneEditor& editor, juce::AudioProcessorValueTreeState& apvts,
                 ThreadSafeMSEGData& curve, juce::OpenGLContext& context, const std::string& index);
    ~MSEGGLEditor() override;

    void resized() override;
    void setRepaintNeeded() override;
    void positionPhaseMarkers() override;
    void colorizeMarkers() override;
    void paint(juce::Graphics&) override;

    // Render thread only, called from the editor's renderer callbacks.
    void newOpenGLContextCreated(GLLineRenderMode mode);
    void renderOpenGL();
    void freeAllContextObjects();

    // Message thread: whether the next frame would show something new (a rebuild is pending, or
    // play positions moved while the generator runs).
    bool needsFrame() const;

    juce::OpenGLContext& context;
    MSEGPhaseMarker markerLeft { "L" };
    MSEGPhaseMarker markerRight { "R" };
    bool shadersCompiled = false;
    float renderAspect = 1.0f;
    std::atomic<float> aspect { 1.0f };
    // The curve's generator and its curve-changed flag; set by the curve panel.
    MSEG* msegState = nullptr;
    std::atomic<bool>* curveChangedFlag = nullptr;
    std::atomic<bool> bipolar { true };
    std::vector<MSEGPoint> renderPoints;
    std::vector<MSEGCurvature> renderCurvatures;
    float renderPhases[2] { 0.0f, 0.0f };
    std::atomic<bool> repaintNeeded { true };
    std::unique_ptr<GLUtils::Shape> columnHighlight, phaseLineLeft, phaseLineRight, fill, curveLine, pointDiscs,
        outlines, trailLeft, dotLeft, trailRight, dotRight;
    std::unique_ptr<GLUtils::LineShape> grid, curveLineAA, outlinesAA;
    GLLineRenderMode lineRenderMode = GLLineRenderMode::Lines;

    // Frames this surface drew and rebuilds it ran, for the frame pacing and its tests.
    std::atomic<int> framesRendered { 0 };
    std::atomic<int> rebuildsDone { 0 };

private:
    // The surface's rectangle in the context's target component, in logical pixels.
    struct Viewport
    {
        int x = 0, y = 0, width = 0, height = 0;
    };

    // Republishes the viewport whenever the surface or a parent moves or resizes.
    class ViewportWatcher : public juce::ComponentMovementWatcher
    {
    public:
        explicit ViewportWatcher(MSEGGLEditor& surface);
        using juce::ComponentMovementWatcher::componentMovedOrResized;
        using juce::ComponentMovementWatcher::componentVisibilityChanged;
        void componentMovedOrResized(bool wasMoved, bool wasResized) override;
        void componentPeerChanged() override;
        void componentVisibilityChanged() override;

    private:
        MSEGGLEditor& surface;
    };

    void recreateVertexData();
    void recreateWaveVertexDataFakeAA();
    void compileShaders();
    void publishViewport();
    CurveGeometry::Colours colours() const;

    juce::SpinLock viewportLock;
    Viewport viewport;
    ViewportWatcher viewportWatcher { *this };
    CurveGeometry::Output geometry;

    // What the last frame showed of the generator, for needsFrame.
    std::atomic<bool> drawnRunning { false };
    std::atomic<float> drawnPhase[2] { 0.0f, 0.0f };

    JUCE_DECLARE_NON_COPYABLE(MSEGGLEditor)
};
} // namespace kvn
