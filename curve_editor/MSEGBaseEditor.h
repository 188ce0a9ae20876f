#pragma once

#include "engine/ThreadSafeMSEGData.h"
#include "toolkit/ColorThemeComponent.h"
#include "toolkit/MenuFeels.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace kvn
{
class QuorvaneAudioProcessor;
class QuorvaneEditor;

// The mouse editing model of one curve surface: what the mouse points at, and the edits that
// presses, drags, double-clicks and the curve menu make to the curve. It draws nothing; the
// surface derives from it and supplies the three drawing hooks. Message thread only.
//
// The curve is shared with the audio thread (evaluation, random redraws, state loads on a host
// thread) and the render thread, so the model never trusts an index across two lock scopes: it
// picks from one copy of the curve, checks before each write that the point or bend it holds is
// still the one it picked, and ends a drag whose curve was replaced meanwhile. Edits that
// reshape the lists are built on a copy and swapped in, so the audio thread never waits behind
// an allocation.
class MSEGBaseEditor : public ColorThemeComponent, public juce::Component
{
public:
    // The curve menu's item ids.
    enum MenuId
    {
        addPointId = 50,
        triangleId = 100,
        sine8Id = 210,
        sine16Id = 220,
        squareId = 300,
        sawUpId = 400,
        sawDownId = 500,
        copyId = 3000,
        pasteId = 3100,
        mirrorXId = 4000,
        mirrorYId = 4100,
        repeatBaseId = 4500,
        brushRandomId = 5000,
        saveToDiskId = 10000
    };

    MSEGBaseEditor(QuorvaneAudioProcessor& processor, QuorvaneEditor& editor, juce::AudioProcessorValueTreeState& apvts,
                   const std::string& index, ThreadSafeMSEGData* curveData, bool curvatureEditable);
    ~MSEGBaseEditor() override;

    void getColorTheme() override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    // Removes the hovered point and the bend of its index.
    virtual void deletePoint();
    void resized() override;

    // Asks the surface for a rebuild on its next frame.
    virtual void setRepaintNeeded() = 0;
    // Moves the "L" and "R" markers to the curve's phase offsets and recolours them.
    virtual void positionPhaseMarkers() = 0;
    // Recolours the markers from hoveredMarker and the offsets.
    virtual void colorizeMarkers() = 0;

    // Inserts a point at the mouse position between its neighbours, hovered so it drags at once.
    void addPoint(const juce::MouseEvent& e);
    // One step of a brush stroke: paints the grid column under the mouse in the current brush.
    void doBrush(const juce::MouseEvent& e, bool startStroke);
    // The curve's value at x, with the bend of the segment x falls in and x's place inside it.
    float getYPosWithOtherData(float x, float& curvature, float& t);
    // Free-editing hover: the point, bend handle or phase marker under the mouse.
    void setNearestInteractableObject(const juce::MouseEvent& e);

    // The curve menu, built anew for every right click.
    juce::PopupMenu createCurveMenu() const;
    // Runs the menu item `id`; `position` is where the menu was opened, in component pixels.
    void handleCurveMenuResult(int id, juce::Point<float> position);
    // Asks for a file through the asynchronous save dialog and writes the curve there.
    void saveMSEGToDisk();
    // Writes the curve document as compact JSON to the absolute `path`, with ".lfo" appended
    // unless it ends with it; an existing file is replaced only by a complete new one.
    bool saveMSEGToFile(const juce::String& path);

    // Grid counts and snapping from the curve's grid parameters.
    void refreshGridFromParameters();

    MenuFeels menuFeels;
    // What the current left-button drag moves: 0 nothing, 1 a point, 2 a bend, 3 a phase marker.
    int dragMode = 0;
    ThreadSafeMSEGData* curveData;
    // Read by the render thread while it rebuilds, hence atomics.
    std::atomic<juce::Colour> backgroundColour, pointColour, lineColour, gridColour, highlightColour,
        lineHighlightColour, playLeftColour, playRightColour, offsetLeftColour, offsetRightColour;
    float dragRightLimit = 0.0f;
    float dragLeftLimit = 0.0f;
    float grabY = 0.0f;
    float grabCurvature = 0.0f;
    float markerGrabOffset = 0.0f;
    bool segmentFalls = false;
    bool curvatureEditable;
    // 10 free editing; any other value is a brush.
    std::atomic<int> mode { 10 };
    std::string index;
    float triangleLeftY = 0.0f;
    float triangleRightY = 0.0f;
    float triangleLastX = 0.0f;
    int triangleColumn = 0;
    std::atomic<bool> snapX { true };
    std::atomic<bool> snapY { false };
    std::atomic<int> gridX { 8 };
    std::atomic<int> gridY { 4 };
    std::atomic<int> hoveredPoint { -1 };
    std::atomic<int> hoveredCurvature { -1 };
    // -1 none, 0 left, 1 right.
    std::atomic<int> hoveredMarker { -1 };
    int draggedMarker = 0;
    std::atomic<int> hoveredColumn { -1 };
    QuorvaneEditor& editor;
    juce::AudioProcessorValueTreeState& apvts;
    QuorvaneAudioProcessor& processor;
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::atomic<bool>* markersMovedFlag;
    // Raw values of "mseg<N>_grid_x" and "mseg<N>_grid_y".
    std::atomic<float>* gridXParam = nullptr;
    std::atomic<float>* gridYParam = nullptr;

protected:
    // A mouse position in curve terms.
    struct CurvePosition
    {
        float x;      // 0 at the inlay's left edge, 1 at its right
        float y;      // 0 at the inlay's bottom, 1 at its top
        float top;    // 1 - y
        float aspect; // makes distances in x and y comparable in pixels
    };
    CurvePosition curvePosition(juce::Point<float> position) const;
    float snappedX(float x) const;
    // The curve's left and right phase offsets.
    std::pair<float, float> phaseOffsets() const;
    float snappedValue(float y) const;

private:
    void addPointAt(juce::Point<float> position);
    void beginPointDrag(int point);
    void beginBendDrag(int segment, const juce::MouseEvent& e);
    void beginMarkerDrag(const CurvePosition& p);
    void dragPoint(const CurvePosition& p);
    void dragBend(const juce::MouseEvent& e);
    void dragMarker(const CurvePosition& p);
    void straighten(int segment);
    void hoverBrushColumn(const CurvePosition& p);
    void setHover(int point, int curvature, int marker);
    void showCurveMenu(const juce::MouseEvent& e);
    void loadShape(const char* data, int size);
    void replaceWith(const MSEGData& shape);
    void transform(const std::function<bool(MSEGData&)>& edit);

    // A segment's ends and bend (0 when the list lacks it) as the model last saw them.
    struct SegmentSeen
    {
        MSEGPoint start, end;
        float bend = 0.0f;
    };
    // Whether segment i of `curve` is still the one seen; the caller holds the curve's lock.
    static bool segmentAsSeen(const MSEGData& curve, size_t i, const SegmentSeen& seen);

    // The copy the latest hover was picked from.
    MSEGData pickCopy;
    // Where the hovered (or dragged) point was seen last; a write needs it still there.
    MSEGPoint hoveredPointSeen;
    // The hovered (or dragged) bend's segment as seen last, with the bend as last written.
    SegmentSeen hoveredSegmentSeen;
    // The dragged point's neighbours and the number of points at the press.
    size_t dragPointCount = 0;

    JUCE_DECLARE_NON_COPYABLE(MSEGBaseEditor)
};
} // namespace kvn
