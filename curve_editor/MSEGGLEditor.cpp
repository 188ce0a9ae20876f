#include "curve_editor/MSEGGLEditor.h"

#include "curve_editor/CurveSnapshot.h"
#include "editor/PluginEditor.h"
#include "engine/PluginProcessor.h"

namespace kvn
{
using namespace juce::gl;

namespace
{
template <typename ShapeType>
void drawWithProgram(ShapeType& shape)
{
    shape.shader->use();
    shape.draw();
}
} // namespace

MSEGGLEditor::ViewportWatcher::ViewportWatcher(MSEGGLEditor& s) : juce::ComponentMovementWatcher(&s), surface(s) {}

void MSEGGLEditor::ViewportWatcher::componentMovedOrResized(bool, bool)
{
    surface.publishViewport();
}

void MSEGGLEditor::ViewportWatcher::componentPeerChanged()
{
    surface.publishViewport();
}

void MSEGGLEditor::ViewportWatcher::componentVisibilityChanged() {}

MSEGGLEditor::MSEGGLEditor(QuorvaneAudioProcessor& processor, QuorvaneEditor& window,
                           juce::AudioProcessorValueTreeState& state, ThreadSafeMSEGData& curve,
                           juce::OpenGLContext& openGLContext, const std::string& curveIndex)
    : MSEGBaseEditor(processor, window, state, curveIndex, &curve, true), context(openGLContext)
{
    getColorTheme();
    addAndMakeVisible(markerLeft);
    addAndMakeVisible(markerRight);
}

MSEGGLEditor::~MSEGGLEditor()
{
    // GL objects belong to the context and are freed on its thread when it closes. Should a
    // context never have closed, its objects died with it: drop the handles without GL calls,
    // which would crash here, off the render thread.
    jassert(columnHighlight == nullptr);
    for (auto* shape : { &columnHighlight, &phaseLineLeft, &phaseLineRight, &fill, &curveLine, &pointDiscs, &outlines,
                         &trailLeft, &dotLeft, &trailRight, &dotRight })
        (void) shape->release();
    for (auto* shape : { &grid, &curveLineAA, &outlinesAA })
        (void) shape->release();
}

void MSEGGLEditor::paint(juce::Graphics&) {}

void MSEGGLEditor::resized()
{
    aspect = getHeight() > 0 ? (float) getWidth() / (float) getHeight() : 1.0f;
    positionPhaseMarkers();
    publishViewport();
    setRepaintNeeded();
}

void MSEGGLEditor::setRepaintNeeded()
{
    repaintNeeded.store(true, std::memory_order_release);
}

void MSEGGLEditor::publishViewport()
{
    // The framebuffer covers the component the context is attached to: the editor window. Before
    // the context is attached, that is the top of this surface's hierarchy.
    const juce::Component* target = context.getTargetComponent();
    if (target == nullptr)
        target = getTopLevelComponent();
    const auto area = target->getLocalArea(this, getLocalBounds());
    const juce::SpinLock::ScopedLockType scope(viewportLock);
    viewport = { area.getX(), area.getY(), area.getWidth(), area.getHeight() };
}

void MSEGGLEditor::positionPhaseMarkers()
{
    const auto [left, right] = phaseOffsets();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const int markerWidth = (int) (0.028f * w);
    const int markerHeight = (int) (0.08f * h);
    const float inlayWidth = 1.0f - 2.0f * GLUtils::editorInlayX;
    // A marker's left edge sits one pixel right of its phase's position.
    auto markerX = [&](float phase) { return (int) (GLUtils::editorInlayX * w + phase * inlayWidth * w + 1.0f); };
    markerLeft.setBounds(markerX(left), (int) (GLUtils::editorInlayY * h), markerWidth, markerHeight);
    markerRight.setBounds(markerX(right), (int) (1.1f * (0.08f * h) + GLUtils::editorInlayY * h), markerWidth,
                          markerHeight);
    colorizeMarkers();
}

void MSEGGLEditor::colorizeMarkers()
{
    const auto [left, right] = phaseOffsets();
    const auto highlight = highlightColour.load();
    const auto indicator = offsetLeftColour.load();
    // The right marker stands out whenever the two offsets differ.
    markerRight.colour = std::abs(left - right) >= 0.001f || hoveredMarker.load() == 1 ? highlight : indicator;
    markerRight.repaint();
    markerLeft.colour = hoveredMarker.load() == 0 ? highlight : indicator;
    markerLeft.repaint();
}

bool MSEGGLEditor::needsFrame() const
{
    if (repaintNeeded.load(std::memory_order_acquire))
        return true;
    if (curveChangedFlag != nullptr && curveChangedFlag->load(std::memory_order_acquire))
        return true;
    if (msegState == nullptr)
        return false;

    const bool running = msegState->isRunning.load(std::memory_order_acquire);
    // Trails and dots appear or disappear.
    if (running != drawnRunning.load(std::memory_order_relaxed))
        return true;
    if (! running)
        return false;
    // How often moving positions are shown is the frame pacer's to decide.
    return msegState->currentPhase[0].load(std::memory_order_relaxed) != drawnPhase[0].load()
           || msegState->currentPhase[1].load(std::memory_order_relaxed) != drawnPhase[1].load();
}

void MSEGGLEditor::newOpenGLContextCreated(GLLineRenderMode mode)
{
    lineRenderMode = mode;
    freeAllContextObjects();
    shadersCompiled = false;
    repaintNeeded = true;

    for (auto* shape : { &columnHighlight, &phaseLineLeft, &phaseLineRight, &fill, &pointDiscs, &trailLeft,
                         &trailRight, &dotLeft, &dotRight })
        *shape = std::make_unique<GLUtils::Shape>();
    grid = std::make_unique<GLUtils::LineShape>();
    if (mode == GLLineRenderMode::FakeAA)
    {
        curveLineAA = std::make_unique<GLUtils::LineShape>();
        outlinesAA = std::make_unique<GLUtils::LineShape>();
    }
    else
    {
        curveLine = std::make_unique<GLUtils::Shape>();
        outlines = std::make_unique<GLUtils::Shape>();
    }
}

void MSEGGLEditor::freeAllContextObjects()
{
    // Runs with the context current: each shape deletes its buffers and program.
    for (auto* shape : { &columnHighlight, &phaseLineLeft, &phaseLineRight, &fill, &curveLine, &pointDiscs, &outlines,
                         &trailLeft, &dotLeft, &trailRight, &dotRight })
        shape->reset();
    for (auto* shape : { &grid, &curveLineAA, &outlinesAA })
        shape->reset();
}

CurveGeometry::Colours MSEGGLEditor::colours() const
{
    return { gridColour.load(),     highlightColour.load(), offsetLeftColour.load(),
             offsetRightColour.load(), playLeftColour.load(),  playRightColour.load(),
             pointColour.load(),    lineColour.load(),      lineHighlightColour.load() };
}

void MSEGGLEditor::renderOpenGL()
{
    // No context objects yet: this surface has not seen its context's creation.
    if (columnHighlight == nullptr)
        return;

    // Both flags are cleared before the copy, so a change made during the rebuild asks again.
    const bool requested = repaintNeeded.exchange(false, std::memory_order_acq_rel);
    const bool curveChanged = curveChangedFlag != nullptr && curveChangedFlag->exchange(false, std::memory_order_acq_rel);
    if (requested || curveChanged || ! shadersCompiled)
    {
        renderAspect = aspect.load();
        recreateVertexData();
    }

    const auto scale = context.getRenderingScale();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_LINE_SMOOTH);
    // The rims of points and handles are many closed strips in one list. A driver older than
    // OpenGL 3.1 has no restart (the window warns about it): its rims are joined, and it is never
    // called through a missing entry point.
    if (glPrimitiveRestartIndex != nullptr)
    {
        glEnable(GL_PRIMITIVE_RESTART);
        glPrimitiveRestartIndex(CurveGeometry::stripRestart);
    }

    Viewport area;
    {
        const juce::SpinLock::ScopedLockType scope(viewportLock);
        area = viewport;
    }
    // OpenGL's y axis points up, from the bottom of the frame, which the context's viewport spans
    // when the frame begins. Its height is the frame's own: a host may give the window a size its
    // layout does not follow, and moves nothing in it, so a height noted when this surface was
    // laid out would draw the surface away from its place.
    GLint frame[4] = { 0, 0, 0, 0 };
    glGetIntegerv(GL_VIEWPORT, frame);
    glViewport((GLint) (area.x * scale), frame[3] - (GLint) ((area.y + area.height) * scale),
               (GLsizei) juce::roundToInt(area.width * scale), (GLsizei) juce::roundToInt(area.height * scale));

    drawWithProgram(*columnHighlight);
    drawWithProgram(*grid);
    drawWithProgram(*phaseLineRight);
    drawWithProgram(*phaseLineLeft);

    const bool running = msegState != nullptr && msegState->isRunning.load(std::memory_order_acquire);
    float phaseLeft = 0.0f, phaseRight = 0.0f;
    if (running)
    {
        phaseLeft = msegState->currentPhase[0].load(std::memory_order_relaxed);
        phaseRight = msegState->currentPhase[1].load(std::memory_order_relaxed);
        const float speedLeft = msegState->currentSpeed[0].load(std::memory_order_relaxed);
        const float speedRight = msegState->currentSpeed[1].load(std::memory_order_relaxed);
        trailLeft->shader->use();
        trailLeft->uniforms[0]->set(2.0f * phaseLeft - 1.0f);
        trailLeft->uniforms[1]->set(juce::jmin(0.35f * speedLeft, 0.6f));
        trailLeft->draw();
        if (std::abs((double) phaseLeft - (double) phaseRight) > 0.001)
        {
            trailRight->shader->use();
            trailRight->uniforms[0]->set(2.0f * phaseRight - 1.0f);
            trailRight->uniforms[1]->set(juce::jmin(0.35f * speedRight, 0.6f));
            trailRight->draw();
        }
    }

    drawWithProgram(*fill);
    if (lineRenderMode == GLLineRenderMode::FakeAA)
        drawWithProgram(*curveLineAA);
    else
        drawWithProgram(*curveLine);
    drawWithProgram(*pointDiscs);
    if (lineRenderMode == GLLineRenderMode::FakeAA)
        drawWithProgram(*outlinesAA);
    else
        drawWithProgram(*outlines);

    if (running)
    {
        dotLeft->shader->use();
        dotLeft->uniforms[0]->set(2.0f * phaseLeft - 1.0f);
        dotLeft->uniforms[1]->set(2.0f * curveData->evaluateSample(phaseLeft) - 1.0f);
        dotLeft->draw();
        if (std::abs((double) phaseLeft - (double) phaseRight) > 0.001)
        {
            dotRight->shader->use();
            dotRight->uniforms[0]->set(2.0f * phaseRight - 1.0f);
            dotRight->uniforms[1]->set(2.0f * curveData->evaluateSample(phaseRight) - 1.0f);
            dotRight->draw();
        }
    }

    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    drawnRunning.store(running, std::memory_order_relaxed);
    drawnPhase[0] = phaseLeft;
    drawnPhase[1] = phaseRight;
    framesRendered.fetch_add(1, std::memory_order_release);
}

void MSEGGLEditor::recreateVertexData()
{
    copyCurve(*curveData, renderPoints, renderCurvatures, renderPhases[0], renderPhases[1]);
    renderPhases[0] = 2.0f * renderPhases[0] - 1.0f;
    renderPhases[1] = 2.0f * renderPhases[1] - 1.0f;

    // The column was found with the grid of the previous rebuild.
    const int columnGrid = gridX.load();
    refreshGridFromParameters();

    float heightPixels = 0.0f;
    {
        const juce::SpinLock::ScopedLockType scope(viewportLock);
        heightPixels = (float) viewport.height * (float) context.getRenderingScale();
    }

    const CurveGeometry::Input input { renderPoints,
                                       renderCurvatures,
                                       renderPhases[0],
                                       renderPhases[1],
                                       renderAspect,
                                       bipolar.load(),
                                       mode.load(),
                                       hoveredPoint.load(),
                                       hoveredCurvature.load(),
                                       hoveredMarker.load(),
                                       hoveredColumn.load(),
                                       columnGrid,
                                       gridX.load(),
                                       gridY.load(),
                                       snapX.load(),
                                       snapY.load(),
                                       heightPixels,
                                       lineRenderMode,
                                       colours() };
    CurveGeometry::build(input, geometry);

    // Items of a batch (grid lines, discs, rims) go up as one list each: one draw call draws
    // them in the same order, and a software renderer pays per call.
    columnHighlight->setObjectData(geometry.columnHighlight.vertices, geometry.columnHighlight.indices, -1.0f);
    grid->setObjectData(geometry.grid.vertices, geometry.grid.indices);
    phaseLineLeft->setObjectData(geometry.phaseLineLeft.vertices, geometry.phaseLineLeft.indices, -1.0f);
    phaseLineRight->setObjectData(geometry.phaseLineRight.vertices, geometry.phaseLineRight.indices, -1.0f);
    trailLeft->setObjectData(geometry.trailLeft.vertices, geometry.trailLeft.indices, -1.0f);
    trailRight->setObjectData(geometry.trailRight.vertices, geometry.trailRight.indices, -1.0f);
    dotLeft->setObjectData(geometry.dotLeft.vertices, geometry.dotLeft.indices, -1.0f);
    dotRight->setObjectData(geometry.dotRight.vertices, geometry.dotRight.indices, -1.0f);

    if (lineRenderMode == GLLineRenderMode::FakeAA)
    {
        recreateWaveVertexDataFakeAA();
        outlinesAA->setObjectData(geometry.outlinesAA.vertices, geometry.outlinesAA.indices);
    }
    else
    {
        // A curve without points keeps showing what it showed.
        if (geometry.hasCurve)
        {
            fill->setObjectData(geometry.fill.vertices, geometry.fill.indices, -1.0f);
            curveLine->setObjectData(geometry.curveLine.vertices, geometry.curveLine.indices, geometry.curveLineWidth);
        }
        outlines->setObjectData({ geometry.pointOutlines.vertices, geometry.handleOutlines.vertices },
                                { geometry.pointOutlines.indices, geometry.handleOutlines.indices },
                                { geometry.pointOutlineWidth, geometry.handleOutlineWidth });
    }
    pointDiscs->setObjectData(geometry.pointDiscs.vertices, geometry.pointDiscs.indices, -1.0f);

    if (! shadersCompiled)
        compileShaders();
    rebuildsDone.fetch_add(1, std::memory_order_release);
}

void MSEGGLEditor::recreateWaveVertexDataFakeAA()
{
    if (! geometry.hasCurve)
        return;
    fill->setObjectData(geometry.fill.vertices, geometry.fill.indices, -1.0f);
    curveLineAA->setObjectData(geometry.curveLineAA.vertices, geometry.curveLineAA.indices);
}

void MSEGGLEditor::compileShaders()
{
    using namespace GLUtils;
    columnHighlight->createShader(context, texturedVertexShader, texturedFragmentShader);
    fill->createShader(context, texturedVertexShader, texturedFragmentShader);
    grid->createShader(context, bandVertexShader, bandFragmentShaderSquare);
    for (auto* shape : { phaseLineLeft.get(), phaseLineRight.get(), pointDiscs.get() })
        shape->createShader(context, inlayVertexShader, plainFragmentShader);
    if (lineRenderMode == GLLineRenderMode::FakeAA)
    {
        curveLineAA->createShader(context, bandVertexShader, bandFragmentShaderCubic);
        outlinesAA->createShader(context, bandVertexShader, bandFragmentShaderCubic);
    }
    else
    {
        curveLine->createShader(context, inlayVertexShader, plainFragmentShader);
        outlines->createShader(context, inlayVertexShader, plainFragmentShader);
    }
    for (auto* trail : { trailLeft.get(), trailRight.get() })
    {
        trail->createShader(context, trailVertexShader, plainFragmentShader);
        trail->addUniform("pos");
        trail->addUniform("speed");
    }
    for (auto* dot : { dotLeft.get(), dotRight.get() })
    {
        dot->createShader(context, dotVertexShader, plainFragmentShader);
        dot->addUniform("pos_x");
        dot->addUniform("pos_y");
    }
    shadersCompiled = true;
}
} // namespace kvn
