/*
 * Turns mouse input on the curve surface into edits of one shared curve and picks what lies under
 * the mouse. A move picks against a copy of the curve and remembers both the index and the values
 * it saw; a press starts a drag only if the curve still holds those values, and each drag step
 * checks them again under the lock before it writes. In the brush modes a press or drag repaints
 * the grid column under the mouse instead. Larger edits (brush strokes, added points, mirroring,
 * repeating) go through rewriteCurve, and the curve menu leads to these as well as to the
 * clipboard, the built-in shapes and saving.
 */
#include "curve_editor/MSEGBaseEditor.h"

#include "curve_editor/CopyPasteManager.h"
#include "curve_editor/CurveSnapshot.h"
#include "curve_editor/GLUtils.h"
#include "editor/PluginEditor.h"
#include "engine/PluginProcessor.h"
#include "engine/SafeNumbers.h"
#include "toolkit/ColorThemeManager.h"
#include "toolkit/Helpers.h"
#include <BinaryData.h>
#include <cmath>
#include <cstring>

namespace kvn
{
namespace
{
using ScopedLock = juce::SpinLock::ScopedLockType;

// These two share one integer, mode, with the BrushMode values. doBrush switches over
// triangleBrush and the BrushMode values together, so they must stay distinct.
constexpr int freeEditing = 10;
constexpr int triangleBrush = 20;
// How close (in curve x) a position must come to a grid line, or one marker to the other, to
// jump there.
constexpr float snapDistance = 0.017f;
// Hover picks nothing farther away than this (in curve units, x scaled by the aspect).
constexpr float pickDistance = 0.2f;
// A marker's hit box: its width in curve x and its band in inlay heights from the top.
constexpr float markerWidth = 0.028f;
constexpr float markerDistance = 0.05f;
constexpr float noDistance = 1.0e9f;
// The part of the component that the curve covers: 0.98 of its width and 0.95118 of its height.
constexpr float inlayWidth = 1.0f - 2.0f * GLUtils::editorInlayX;
constexpr float inlayHeight = 1.0f - 2.0f * GLUtils::editorInlayY;

// The box starts at the marker's phase and reaches to the right: a phase of 0.5 is hit for x
// between 0.5 and 0.528, both ends excluded. The two markers' bands do not overlap in height, so
// each can be grabbed even when both stand at the same phase.
bool insideLeftMarker(float x, float top, float phase)
{
    return phase < x && x < phase + markerWidth && 0.0f < top && top < 0.08f;
}

bool insideRightMarker(float x, float top, float phase)
{
    return phase < x && x < phase + markerWidth && 0.096f < top && top < 0.176f;
}

// Rounds to the nearest multiple of 1/n: 0.52 with n = 4 gives trunc(2.58) / 4 = 0.5. n must not
// be 0.
float snap(float v, int n)
{
    return std::trunc(v * (float) n + 0.5f) / (float) n;
}

// Limits v to lo..hi also when a curve that is not ascending gives lo > hi.
float limitBetween(float lo, float hi, float v)
{
    if (lo > hi)
        std::swap(lo, hi);
    return limitOrLowest(lo, hi, v);
}

// Compares bytes, not numbers: a NaN coordinate matches itself, while 0 and -0 differ. That suits
// the question asked here, whether a stored point is still exactly the one copied earlier.
bool samePoint(const MSEGPoint& a, const MSEGPoint& b)
{
    return std::memcmp(&a, &b, sizeof(MSEGPoint)) == 0;
}

// The value of `curve` at x, with the bend of x's segment (0 when straight) and x's place in it.
float valueAt(const MSEGData& curve, float x, float& curvature, float& t)
{
    curvature = 0.0f;
    t = 0.0f;
    const auto& points = curve.points;
    const size_t n = points.size();
    // A curve without points counts as 0 everywhere.
    if (n == 0)
        return 0.0f;

    x = juce::jlimit(0.0f, 1.0f, x);
    size_t k = 0;
    // Finds the last point strictly left of x, or point 0. At a jump, x itself therefore still
    // reads the value before it: with points at 0, 0.5, 0.5 and 1, x = 0.5 ends the first segment,
    // and an x slightly above 0.5 starts the last one. doBrush relies on this at the column edges.
    for (size_t j = 1; j < n && points[j].x < x; ++j)
        k = j;
    const size_t next = juce::jmin(k + 1, n - 1);
    const auto& from = points[k];
    const auto& to = points[next];
    // Also covers a single point and an x behind the last point, where both ends are the same
    // point; without this the division below would be by 0.
    if (to.x - from.x < 1e-7f)
        return from.y;

    t = (x - from.x) / (to.x - from.x);
    const float c = curve.curvatureOf(k);
    // A nearly straight segment is interpolated linearly and reports a bend of 0, while t is still
    // set.
    if (std::abs(c) < 0.001f)
        return from.y + (to.y - from.y) * t;
    curvature = c;
    return from.y + (to.y - from.y) * MSEGData::bend(t, c);
}

// Entry i of curvatures bends the segment from point i to point i + 1, so it goes together with
// its point. The segment before keeps its own bend and now reaches to the following point. The
// bend list may be shorter than the point list; i must be a valid point index.
void erasePoint(MSEGData& curve, size_t i)
{
    curve.points.erase(curve.points.begin() + (std::ptrdiff_t) i);
    if (i < curve.curvatures.size())
        curve.curvatures.erase(curve.curvatures.begin() + (std::ptrdiff_t) i);
}

// The result less 1 indexes the processor's curves, hence the limits: text without a leading
// number reads as 0 and gives 1, and "7" gives 4.
int curveNumber(const std::string& index)
{
    return juce::jlimit(1, 4, juce::String(index).getIntValue());
}

// The parameter's value is limited to 1..most and then cut to a whole number, so 3.7 counts as 3.
// Without a parameter the caller's present count stays.
int gridCount(const std::atomic<float>* parameter, int fallback, int most)
{
    if (parameter == nullptr)
        return fallback;
    return (int) limitOrLowest(1.0f, (float) most, parameter->load(std::memory_order_relaxed));
}
} // namespace

// The flag and the two parameter pointers point into the processor and the parameter state, which
// must outlive this object. The parameter names use curveIndex as it is given;
// getRawParameterValue returns null for an unknown name, and gridCount then falls back.
MSEGBaseEditor::MSEGBaseEditor(QuorvaneAudioProcessor& owner, QuorvaneEditor& window,
                               juce::AudioProcessorValueTreeState& state, const std::string& curveIndex,
                               ThreadSafeMSEGData* curve, bool bendsEditable)
    : curveData(curve),
      curvatureEditable(bendsEditable),
      index(curveIndex),
      editor(window),
      apvts(state),
      processor(owner),
      markersMovedFlag(&owner.msegs[curveNumber(curveIndex) - 1].markersMoved),
      gridXParam(state.getRawParameterValue("mseg" + curveIndex + "_grid_x")),
      gridYParam(state.getRawParameterValue("mseg" + curveIndex + "_grid_y"))
{
    jassert(curveData != nullptr);
    // The curve menu takes the zoom of this window, not the one new windows open with.
    menuFeels.setZoomSource(&window.guiSize);
}

MSEGBaseEditor::~MSEGBaseEditor()
{
    // A save dialog still open is closed without writing: its callback finds no chooser.
    fileChooser.reset();
}

void MSEGBaseEditor::getColorTheme()
{
    // Keys that end in the index differ per curve, so curve "2" takes its points from "Points2";
    // the others are shared between the curves.
    auto colour = [](const char* group, const std::string& key) { return ColorThemeManager::getColor(group, key); };
    backgroundColour = colour("MSEG", "Background");
    pointColour = colour("MSEG", "Points" + index);
    lineColour = colour("MSEG", "Lines" + index);
    gridColour = colour("MSEG", "Grid");
    highlightColour = colour("MSEG", "Highlight");
    lineHighlightColour = colour("MSEG", "LinesHighlight" + index);
    playLeftColour = colour("Knobs", "Mod Indicator");
    playRightColour = colour("Knobs", "Mod Indicator2");
    offsetLeftColour = colour("Knobs", "Mod Indicator");
    offsetRightColour = colour("Knobs", "Mod Indicator2");
    menuFeels.getColorTheme();
    // The markers take the new theme at once, not only at the next hover.
    colorizeMarkers();
    setRepaintNeeded();
}

void MSEGBaseEditor::resized()
{
    setRepaintNeeded();
}

void MSEGBaseEditor::refreshGridFromParameters()
{
    // The render thread refreshes these at every rebuild too; without a context (or before its
    // first frame) snapping, brush columns and the random redraw still follow the parameters.
    const int columns = gridCount(gridXParam, gridX.load(), MSEGData::maxBrushColumns);
    const int rows = gridCount(gridYParam, gridY.load(), 24);
    gridX = columns;
    gridY = rows;
    // A count of 1 leaves only the outer edges as grid lines and switches snapping off on that
    // axis.
    snapX = columns > 1;
    snapY = rows > 1;
}

// Maps component pixels to curve units, with y upwards and top downwards from the upper inlay
// edge. In a surface of 400 by 200 the inlay is 392 by about 190.2 pixels, so pixel (200, 100)
// gives x = y = top = 0.5 and an aspect of about 2.06. Positions outside the inlay give values
// outside 0..1, which the callers limit where they need to.
MSEGBaseEditor::CurvePosition MSEGBaseEditor::curvePosition(juce::Point<float> position) const
{
    // At least 1 pixel, because a surface that has no size yet would make the divisions below
    // divide by 0.
    const auto w = (float) juce::jmax(1, getWidth());
    const auto h = (float) juce::jmax(1, getHeight());
    const float x = (position.x - GLUtils::editorInlayX * w) / (inlayWidth * w);
    const float top = (position.y - GLUtils::editorInlayY * h) / (inlayHeight * h);
    return { x, 1.0f - top, top, inlayWidth * w / (inlayHeight * h) };
}

std::pair<float, float> MSEGBaseEditor::phaseOffsets() const
{
    float left = 0.0f;
    float right = 0.0f;
    {
        const ScopedLock scope(curveData->lock);
        left = curveData->phaseLeft;
    }
    {
        const ScopedLock scope(curveData->lock);
        right = curveData->phaseRight;
    }
    return { left, right };
}

float MSEGBaseEditor::snappedX(float x) const
{
    if (snapX.load())
    {
        // With 4 columns, 0.51 lies 0.01 from the line at 0.5 and jumps there, while 0.53 stays.
        // With 30 columns or more, half a column is less than snapDistance, so each x between 0
        // and 1 jumps to a line.
        const float snapped = snap(x, gridX.load());
        if (std::abs(snapped - x) < snapDistance)
            return snapped;
    }
    return limitOrLowest(0.0f, 1.0f, x);
}

float MSEGBaseEditor::snappedValue(float y) const
{
    // About the same distance in pixels as the x snap.
    const float distance = snapDistance * (float) getWidth() / (float) juce::jmax(1, getHeight());
    if (snapY.load())
    {
        const float snapped = snap(y, gridY.load());
        if (std::abs(snapped - y) < distance)
            return snapped;
    }
    return limitOrLowest(0.0f, 1.0f, y);
}

// Tells whether segment i still has the ends and the bend that the hover saw. The index test comes
// before the points are read. An i made from -1 would wrap to 0 in i + 1 and pass that test, so
// the callers rule out -1 beforehand.
bool MSEGBaseEditor::segmentAsSeen(const MSEGData& curve, size_t i, const SegmentSeen& seen)
{
    const float bend = curve.curvatureOf(i);
    return i + 1 < curve.points.size() && samePoint(curve.points[i], seen.start)
           && samePoint(curve.points[i + 1], seen.end) && std::memcmp(&bend, &seen.bend, sizeof(float)) == 0;
}

// Takes the picked indices, -1 meaning none; marker 0 is the left one and 1 the right one. The
// remembered values come from pickCopy, so the indices must have been found in that same copy.
void MSEGBaseEditor::setHover(int point, int curvature, int marker)
{
    // Taken at every pick, also when the indices stay: another thread may have moved what stays
    // hovered under the same index, and a press acts on what the latest pick saw.
    const auto& points = pickCopy.points;
    if (point >= 0 && (size_t) point < points.size())
        hoveredPointSeen = points[(size_t) point];
    if (const auto i = (size_t) curvature; curvature >= 0 && i + 1 < points.size())
        hoveredSegmentSeen = { points[i], points[i + 1], pickCopy.curvatureOf(i) };

    if (point == hoveredPoint.load() && curvature == hoveredCurvature.load() && marker == hoveredMarker.load())
        return;
    hoveredPoint = point;
    hoveredCurvature = curvature;
    hoveredMarker = marker;
    const bool nothing = point == -1 && curvature == -1 && marker == -1;
    setMouseCursor(nothing ? juce::MouseCursor::NormalCursor : juce::MouseCursor::DraggingHandCursor);
    colorizeMarkers();
    setRepaintNeeded();
}

// Distances add the horizontal and vertical parts, with x scaled by the aspect so that both axes
// weigh the same in pixels. At an aspect of 2, an offset of 0.02 in x and 0.03 in y counts as
// 0.07.
void MSEGBaseEditor::setNearestInteractableObject(const juce::MouseEvent& e)
{
    const auto p = curvePosition(e.position);
    copyCurve(*curveData, pickCopy);
    const auto& points = pickCopy.points;

    enum class Kind
    {
        none,
        point,
        bend,
        leftMarker
    };
    Kind kind = Kind::none;
    int found = -1;
    float best = std::numeric_limits<float>::infinity();
    auto consider = [&](float distance, Kind k, int i)
    {
        // A tie keeps the earlier candidate, so points win over bend handles and these over the
        // left marker.
        if (distance < best)
        {
            best = distance;
            kind = k;
            found = i;
        }
    };

    for (size_t i = 0; i < points.size(); ++i)
        consider(std::abs(p.x - points[i].x) * p.aspect + std::abs(p.y - points[i].y), Kind::point, (int) i);
    if (curvatureEditable)
        for (size_t i = 0; i + 1 < points.size(); ++i)
        {
            const auto& from = points[i];
            const auto& to = points[i + 1];
            // A bend's handle sits halfway between the two points in x, at the height the bent
            // segment has there. A straight segment from y = 0.2 to 0.6 has it at 0.4.
            const float hx = (from.x + to.x) / 2.0f;
            const float hy = from.y + MSEGData::bend(0.5f, pickCopy.curvatureOf(i)) * (to.y - from.y);
            consider(std::abs(p.x - hx) * p.aspect + std::abs(p.y - hy), Kind::bend, (int) i);
        }
    // Considered also on a miss, so best is at most noDistance afterwards and a missed right
    // marker cannot be smaller than it.
    consider(insideLeftMarker(p.x, p.top, pickCopy.phaseLeft) ? markerDistance : noDistance, Kind::leftMarker, 0);
    // The right marker wins only where it is strictly nearer than everything else.
    const float right = insideRightMarker(p.x, p.top, pickCopy.phaseRight) ? markerDistance : noDistance;

    if (right < best)
        setHover(-1, -1, 1);
    else if (best < pickDistance && kind == Kind::point)
        setHover(found, -1, -1);
    else if (best < pickDistance && kind == Kind::bend)
        setHover(-1, found, -1);
    else if (best < pickDistance && kind == Kind::leftMarker)
        setHover(-1, -1, 0);
    else
        setHover(-1, -1, -1);
}

void MSEGBaseEditor::hoverBrushColumn(const CurvePosition& p)
{
    const int columns = gridX.load();
    // The column is the cut product: with 8 columns x = 0.3 gives 2. At x = 1 the product is 8,
    // one past the end, so it is limited to 7; positions left of the inlay count as column 0.
    const int column = juce::jmin((int) (juce::jmax(p.x, 0.0f) * (float) columns), columns - 1);
    if (hoveredColumn.exchange(column) != column)
        setRepaintNeeded();
}

void MSEGBaseEditor::mouseMove(const juce::MouseEvent& e)
{
    refreshGridFromParameters();
    // The indices must stay as they were at the press, since the drag steps use them to find what
    // they move.
    if (dragMode != 0)
        return;
    if (mode.load() == freeEditing)
    {
        setNearestInteractableObject(e);
        return;
    }

    const auto p = curvePosition(e.position);
    hoverBrushColumn(p);

    // In the brush modes only the two markers can be picked; points and bends are out of reach,
    // and a press anywhere else paints.
    const auto [left, right] = phaseOffsets();
    const int marker = insideLeftMarker(p.x, p.top, left) ? 0 : insideRightMarker(p.x, p.top, right) ? 1 : -1;
    if (marker != hoveredMarker.load())
    {
        hoveredPoint = -1;
        hoveredCurvature = -1;
        hoveredMarker = marker;
        setMouseCursor(marker == -1 ? juce::MouseCursor::CrosshairCursor : juce::MouseCursor::DraggingHandCursor);
        colorizeMarkers();
        setRepaintNeeded();
    }
}

// Acts on what the latest hover picked instead of picking again; the begin functions then check
// that the curve has not changed since. When brushing, only the triangle brush is told that a
// stroke starts, because it alone carries values from one event to the next.
void MSEGBaseEditor::mouseDown(const juce::MouseEvent& e)
{
    refreshGridFromParameters();
    const auto p = curvePosition(e.position);

    if (e.mods.isLeftButtonDown())
    {
        if (mode.load() == freeEditing)
        {
            if (hoveredPoint.load() != -1)
                beginPointDrag(hoveredPoint.load());
            else if (hoveredCurvature.load() != -1)
                beginBendDrag(hoveredCurvature.load(), e);
            else if (hoveredMarker.load() != -1)
                beginMarkerDrag(p);
        }
        else if (hoveredMarker.load() == -1)
            doBrush(e, mode.load() == triangleBrush);
        else
            beginMarkerDrag(p);
    }

    if (e.mods.isRightButtonDown())
    {
        size_t count = 0;
        {
            const ScopedLock scope(curveData->lock);
            count = curveData->points.size();
        }
        // The first and the last point are never deleted; a right click on them opens the menu.
        const int point = hoveredPoint.load();
        // A point index of -1 fails the first test. The count is only a snapshot, so deletePoint
        // checks the point again under the lock.
        if (point >= 1 && (size_t) point + 1 < count)
            deletePoint();
        else if (hoveredCurvature.load() != -1)
            straighten(hoveredCurvature.load());
        else
            showCurveMenu(e);
    }
}

// Sets the horizontal range for the drag and switches dragMode to 1; 2 stands for a bend, 3 for a
// marker and 0 for no drag.
void MSEGBaseEditor::beginPointDrag(int point)
{
    copyCurve(*curveData, pickCopy);
    const auto& points = pickCopy.points;
    const auto i = (size_t) point;
    // The curve changed since the hover picked this point: nothing to drag.
    if (i >= points.size() || ! samePoint(points[i], hoveredPointSeen))
        return;

    // The first point stays at x = 0 and the last at x = 1, so both move only up and down. An
    // inner point may move as far as its neighbours, which keeps the points in ascending order.
    if (i == 0)
        dragLeftLimit = dragRightLimit = 0.0f;
    else if (i + 1 == points.size())
        dragLeftLimit = dragRightLimit = 1.0f;
    else
    {
        dragLeftLimit = points[i - 1].x;
        dragRightLimit = points[i + 1].x;
    }
    // dragPoint compares this count and the two limits with the curve at each step, to notice a
    // curve that was replaced during the drag.
    dragPointCount = points.size();
    dragMode = 1;
}

void MSEGBaseEditor::beginBendDrag(int segment, const juce::MouseEvent& e)
{
    copyCurve(*curveData, pickCopy);
    const auto i = (size_t) segment;
    // The curve changed since the hover picked this handle: nothing to bend.
    if (! segmentAsSeen(pickCopy, i, hoveredSegmentSeen))
        return;

    // A bend missing from a short list counts as straight; spelled out, the drag can write it.
    if (pickCopy.curvatures.size() <= i)
    {
        const bool padded = rewriteCurve(*curveData,
                                         [i, seen = hoveredSegmentSeen](MSEGData& curve)
                                         {
                                             if (! segmentAsSeen(curve, i, seen))
                                                 return false;
                                             if (curve.curvatures.size() <= i)
                                                 curve.curvatures.resize(i + 1);
                                             return true;
                                         });
        if (! padded)
            return;
        // The first copy predates the padding, and the curve may have changed again since, so both
        // the copy and the test are repeated.
        copyCurve(*curveData, pickCopy);
        if (! segmentAsSeen(pickCopy, i, hoveredSegmentSeen))
            return;
    }

    // Measured in inlay heights without subtracting the inlay margin, because dragBend uses only
    // the difference between two such values.
    grabY = e.position.y / (inlayHeight * (float) juce::jmax(1, getHeight()));
    grabCurvature = pickCopy.curvatureOf(i);
    segmentFalls = hoveredSegmentSeen.end.y < hoveredSegmentSeen.start.y;
    dragMode = 2;
}

void MSEGBaseEditor::beginMarkerDrag(const CurvePosition& p)
{
    draggedMarker = hoveredMarker.load() == 1 ? 1 : 0;
    float phase = 0.0f;
    {
        const ScopedLock scope(curveData->lock);
        phase = draggedMarker == 0 ? curveData->phaseLeft : curveData->phaseRight;
    }
    // Keeps the marker from jumping to the mouse. Pressed at 0.52 with the phase at 0.5, the
    // offset is 0.02, and moving the mouse to 0.62 puts the marker at 0.6 before snapping.
    markerGrabOffset = p.x - phase;
    dragMode = 3;
}

void MSEGBaseEditor::mouseDrag(const juce::MouseEvent& e)
{
    refreshGridFromParameters();
    const auto p = curvePosition(e.position);

    // Only the left button paints: a right press opens the menu and must not smear the curve.
    if (mode.load() != freeEditing && dragMode != 3)
    {
        if (! e.mods.isLeftButtonDown())
            return;
        doBrush(e, false);
        // While the mouse is beyond the sides, doBrush paints the outermost column; the same limit
        // on x highlights that column.
        hoverBrushColumn({ juce::jlimit(0.0f, 1.0f, p.x), p.y, p.top, p.aspect });
        return;
    }

    // Tested without regard to the mode, since a marker can be dragged while a brush is selected
    // too.
    if (dragMode == 3)
        dragMarker(p);
    else if (dragMode == 2 && curvatureEditable)
        dragBend(e);
    else if (dragMode == 1)
        dragPoint(p);
}

void MSEGBaseEditor::dragPoint(const CurvePosition& p)
{
    // Limited after snapping, so a grid line beyond a neighbour cannot pull the point past it:
    // with the right neighbour at 0.49, a snap to 0.5 ends at 0.49.
    const float x = limitBetween(dragLeftLimit, dragRightLimit, snappedX(p.x));
    const float y = snappedValue(p.y);
    const auto i = (size_t) hoveredPoint.load();
    bool written = false;
    {
        const ScopedLock scope(curveData->lock);
        auto& points = curveData->points;
        // Another thread may have replaced the curve since the press (a random redraw, a state
        // load): then the index names another point, or none.
        written = points.size() == dragPointCount && i < points.size() && samePoint(points[i], hoveredPointSeen)
                  && (i == 0 || i + 1 == points.size()
                      || (points[i - 1].x == dragLeftLimit && points[i + 1].x == dragRightLimit));
        if (written)
            points[i] = { x, y };
    }
    if (! written)
    {
        // Ends the drag for good: later drag events find mode 0 and do nothing until the next
        // press.
        dragMode = 0;
        return;
    }
    // The next step compares the curve with this value; left at the old position, the drag would
    // stop after one step.
    hoveredPointSeen = { x, y };
    setRepaintNeeded();
}

void MSEGBaseEditor::dragBend(const juce::MouseEvent& e)
{
    // The distance since the press, in inlay heights and positive downwards. Half an inlay height
    // down from a bend of 0.2 gives 0.7 on a rising segment and -0.3 on a falling one.
    const float d = e.position.y / (inlayHeight * (float) juce::jmax(1, getHeight())) - grabY;
    // Moving down by the inlay height changes the bend by 1, and the middle of the segment
    // follows the mouse whether the segment rises or falls.
    const float bend = juce::jlimit(-1.0f, 1.0f, segmentFalls ? grabCurvature - d : grabCurvature + d);
    const auto i = (size_t) hoveredCurvature.load();
    bool written = false;
    {
        const ScopedLock scope(curveData->lock);
        auto& bends = curveData->curvatures;
        // The index test must come first, as the write below needs an existing entry;
        // beginBendDrag added it if it was absent, so its absence now means that the curve was
        // replaced.
        written = i < bends.size() && segmentAsSeen(*curveData, i, hoveredSegmentSeen);
        if (written)
            bends[i].curve = bend;
    }
    if (! written)
    {
        dragMode = 0;
        return;
    }
    // Kept equal to what was written, or the next step would take its own change for someone
    // else's and end the drag.
    hoveredSegmentSeen.bend = bend;
    setRepaintNeeded();
}

// The position snaps to the grid first, then to the other marker, and is limited last, so the
// other marker wins over a grid line: with that marker at 0.61, a position snapped to 0.6 ends at
// 0.61. The flag is raised after the new phase is stored, so a thread that acquires the flag also
// finds the phase.
void MSEGBaseEditor::dragMarker(const CurvePosition& p)
{
    float other = 0.0f;
    {
        const ScopedLock scope(curveData->lock);
        other = draggedMarker == 0 ? curveData->phaseRight : curveData->phaseLeft;
    }
    float x = snappedX(p.x - markerGrabOffset);
    // The markers stick together.
    if (std::abs(x - other) < snapDistance)
        x = other;
    x = limitOrLowest(0.0f, 1.0f, x);
    {
        const ScopedLock scope(curveData->lock);
        (draggedMarker == 0 ? curveData->phaseLeft : curveData->phaseRight) = x;
    }
    // A free-running generator realigns its right channel to the new offsets.
    markersMovedFlag->store(true, std::memory_order_release);
    positionPhaseMarkers();
    setRepaintNeeded();
}

// The hover stays as it was, so another press without moving the mouse takes hold of the same
// object again.
void MSEGBaseEditor::mouseUp(const juce::MouseEvent&)
{
    dragMode = 0;
}

void MSEGBaseEditor::mouseExit(const juce::MouseEvent&)
{
    // A drag may leave the surface and go on; its steps still need the hovered index.
    if (dragMode != 0)
        return;
    if (hoveredPoint.load() == -1 && hoveredCurvature.load() == -1 && hoveredMarker.load() == -1
        && hoveredColumn.load() == -1)
        return;
    hoveredPoint = -1;
    hoveredCurvature = -1;
    hoveredMarker = -1;
    hoveredColumn = -1;
    if (mode.load() == freeEditing)
        setMouseCursor(juce::MouseCursor::NormalCursor);
    colorizeMarkers();
    setRepaintNeeded();
}

void MSEGBaseEditor::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (mode.load() == freeEditing)
        addPoint(e);
}

void MSEGBaseEditor::addPoint(const juce::MouseEvent& e)
{
    addPointAt(e.position);
}

void MSEGBaseEditor::addPointAt(juce::Point<float> position)
{
    refreshGridFromParameters();
    const auto p = curvePosition(position);
    const float snappedPointX = snappedX(p.x);
    const float y = snappedValue(p.y);
    size_t inserted = 0;
    MSEGPoint insertedPoint;
    const bool added = rewriteCurve(*curveData,
                                    [&](MSEGData& curve)
                                    {
                                        const auto& points = curve.points;
                                        const size_t n = points.size();
                                        // Each call starts afresh from the outer snapped position
                                        // and index 0, so the result depends only on the curve
                                        // handed in.
                                        float x = snappedPointX;
                                        inserted = 0;
                                        if (n > 0)
                                        {
                                            // Looks for the segment under the unsnapped click. If
                                            // each point after the first lies left of it, k stays
                                            // at the last point and the new one is appended.
                                            size_t k = n - 1;
                                            for (size_t j = 1; j < n; ++j)
                                                if (! (points[j].x < p.x))
                                                {
                                                    k = j - 1;
                                                    break;
                                                }
                                            // Snapping must not carry the point past a neighbour:
                                            // a later drag between them would have no room.
                                            const float hi = k + 1 < n ? points[k + 1].x : 1.0f;
                                            // With points at 0, 0.49 and 1, four columns and a
                                            // click at 0.485, the snapped 0.5 is pulled back to
                                            // 0.49 and the point becomes number 1.
                                            x = limitBetween(points[k].x, hi, x);
                                            inserted = k + 1;
                                        }
                                        curve.insertPoint(x, y, inserted);
                                        insertedPoint = { x, y };
                                        return true;
                                    });
    if (! added)
        return;

    // The new point counts as hovered at once, so a press that follows without a mouse move can
    // drag it.
    hoveredPoint = (int) inserted;
    hoveredPointSeen = insertedPoint;
    hoveredCurvature = -1;
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
    setRepaintNeeded();
}

// Removes the hovered point if it is still the one seen; the segment before it then reaches to the
// next point with its own bend. The rule that the end points stay is kept by mouseDown, not here.
// The hover is cleared in either case, because the index may now name another point.
void MSEGBaseEditor::deletePoint()
{
    const int point = hoveredPoint.load();
    {
        const ScopedLock scope(curveData->lock);
        // Erasing moves elements down within the lists' storage; nothing is allocated.
        if (point >= 0 && (size_t) point < curveData->points.size()
            && samePoint(curveData->points[(size_t) point], hoveredPointSeen))
            erasePoint(*curveData, (size_t) point);
    }
    hoveredPoint = -1;
    setMouseCursor(juce::MouseCursor::NormalCursor);
    setRepaintNeeded();
}

void MSEGBaseEditor::straighten(int segment)
{
    {
        const ScopedLock scope(curveData->lock);
        // A bend missing from the list is straight already. After another thread replaced the
        // curve the index may name another segment, whose bend stays.
        const auto i = (size_t) segment;
        if (segment < 0 || i >= curveData->curvatures.size() || ! segmentAsSeen(*curveData, i, hoveredSegmentSeen))
            return;
        curveData->curvatures[i].curve = 0.0f;
        // Lets a press on the same handle still recognise the segment without another hover.
        hoveredSegmentSeen.bend = 0.0f;
    }
    setRepaintNeeded();
}

// Reads from a local copy and not from pickCopy, whose content belongs to the latest pick or
// press.
float MSEGBaseEditor::getYPosWithOtherData(float x, float& curvature, float& t)
{
    MSEGData copy;
    copyCurve(*curveData, copy);
    return valueAt(copy, x, curvature, t);
}

// Each call replaces one column, the one under the mouse, by the brush's shape. With 4 columns, x
// = 0.6 lies in column 2, which runs from 0.5 to 0.75 with its middle at 0.625. Positions outside
// the inlay paint the nearest column.
void MSEGBaseEditor::doBrush(const juce::MouseEvent& e, bool startStroke)
{
    const auto p = curvePosition(e.position);
    const float x = juce::jlimit(0.0f, 1.0f, p.x);
    const float v = juce::jlimit(0.0f, 1.0f, snappedValue(p.y));
    // One read: the render thread may change the count meanwhile.
    const int columns = juce::jmax(1, gridX.load());
    const int column = juce::jmin((int) (x * (float) columns), columns - 1);
    const float left = juce::jlimit(0.0f, 1.0f, (float) column / (float) columns);
    const float right = juce::jlimit(0.0f, 1.0f, (float) (column + 1) / (float) columns);
    const float middle = (left + right) / 2.0f;
    const int brush = mode.load();

    if (startStroke)
    {
        // A stroke begins flat: both ends of the ramp take the pressed value until the mouse moves
        // sideways.
        triangleLeftY = triangleRightY = v;
        triangleLastX = x;
        triangleColumn = column;
    }
    if (brush == triangleBrush)
    {
        // A new column starts from the value at the shared edge; moving left within a column
        // sets its left value, moving right its right value, so a stroke draws connected ramps.
        if (column < triangleColumn)
            triangleRightY = triangleLeftY;
        else if (column > triangleColumn)
            triangleLeftY = triangleRightY;
        // Stored after the comparison above and before the ramp values change, so crossing into a
        // new column carries the shared edge over once. If column 2 ended at 0.8 on the right,
        // column 3 starts with 0.8 on both sides.
        triangleColumn = column;
        if (x < triangleLastX)
            triangleLeftY = v;
        else if (x > triangleLastX)
            triangleRightY = v;
        triangleLastX = x;
    }

    // The column's shape after its left edge, and its value at the right edge.
    std::vector<MSEGPoint> shape;
    float rightValue = v;
    switch (brush)
    {
        case triangleBrush:
            shape = { { left, triangleLeftY } };
            rightValue = triangleRightY;
            break;
        // The two points at the same x make a vertical drop: the value is v in the first half and
        // 0 in the second.
        case BrushMode::Pulse:
            shape = { { left, v }, { middle, v }, { middle, 0.0f } };
            rightValue = 0.0f;
            break;
        case BrushMode::SawTooth:
            shape = { { left, v } };
            rightValue = 0.0f;
            break;
        case BrushMode::Ramp:
            shape = { { left, 0.0f } };
            rightValue = v;
            break;
        case BrushMode::Triangular:
            shape = { { left, 0.0f }, { middle, v } };
            rightValue = 0.0f;
            break;
        default:
            shape = { { left, v } };
            break;
    }
    shape.push_back({ right, rightValue });

    rewriteCurve(*curveData,
                 [&](MSEGData& curve)
                 {
                     // The curve's own values and bends at both edges, before anything changes.
                     float bendLeft = 0.0f, tLeft = 0.0f, bendRight = 0.0f, tRight = 0.0f;
                     const float valueLeft = valueAt(curve, left, bendLeft, tLeft);
                     // Slightly to the right of the edge, so that a jump lying exactly on it gives
                     // the value after the jump, as the left edge gives the value before one. In
                     // the last column x is limited to 1, and the result goes unused.
                     const float valueRight = valueAt(curve, right + 0.000001f, bendRight, tRight);

                     // The column's earlier points, its edges included, make way for the stroke.
                     for (size_t i = 0; i < curve.points.size();)
                         if (curve.points[i].x >= left && curve.points[i].x <= right)
                             erasePoint(curve, i);
                         else
                             ++i;

                     // d is the place where the new points go, behind those left of the column. It
                     // advances with each insertion so that the list stays in order.
                     size_t d = 0;
                     while (d < curve.points.size() && curve.points[d].x < left)
                         ++d;
                     if (column > 0)
                     {
                         // The cut segment before the column keeps its shape up to the edge.
                         curve.insertPoint(left, valueLeft, d);
                         // Entry d - 1 is the segment that the left edge cuts. Only its first part
                         // remains, so the bend shrinks in proportion: 0.8 cut at t = 0.25 leaves
                         // 0.2.
                         if (d > 0)
                             curve.curvatures[d - 1].curve = bendLeft * tLeft;
                         ++d;
                     }
                     for (const auto& point : shape)
                         curve.insertPoint(point.x, point.y, d++);
                     // The last column needs no such point, because its shape already ends at x =
                     // 1. Elsewhere the earlier curve goes on from its own value here, with a jump
                     // if the shape ends at another one.
                     if (column + 1 != columns)
                     {
                         curve.insertPoint(right, valueRight, d);
                         // The part right of the edge keeps the remaining share of the bend: 0.8
                         // cut at tRight = 0.25 leaves 0.6.
                         curve.curvatures[d].curve = bendRight * (1.0f - tRight);
                     }

                     // Of two points within 0.001 of each other the earlier goes.
                     for (size_t i = 0; i + 1 < curve.points.size(); ++i)
                     {
                         // Such pairs arise where the earlier curve already had the painted value
                         // at a column edge. Erasing the first also removes the bend of the tiny
                         // segment between them, while the second keeps the bend of the segment
                         // that follows.
                         const auto& a = curve.points[i];
                         const auto& b = curve.points[i + 1];
                         if (std::abs(b.x - a.x) < 0.001f && std::abs(b.y - a.y) < 0.001f)
                             erasePoint(curve, i);
                     }
                     return true;
                 });
    setRepaintNeeded();
}

juce::PopupMenu MSEGBaseEditor::createCurveMenu() const
{
    juce::PopupMenu menu;
    if (mode.load() == freeEditing)
    {
        menu.addItem(addPointId, "Add Point (Double Click)");
        menu.addSeparator();
    }

    juce::PopupMenu basicCurves;
    basicCurves.addItem(triangleId, "Triangle");
    basicCurves.addItem(sine8Id, "Sine 8");
    basicCurves.addItem(sine16Id, "Sine 16");
    basicCurves.addItem(squareId, "Square");
    basicCurves.addItem(sawUpId, "Saw Up");
    basicCurves.addItem(sawDownId, "Saw Down");
    menu.addSubMenu("Basic Curves", basicCurves);
    menu.addSeparator();

    menu.addItem(copyId, "Copy Curve");
    // isEmpty is 0 once a curve has been copied; until then the item is greyed out.
    menu.addItem(pasteId, "Paste Curve", CopyPasteManager::getInstance().isEmpty == 0);
    menu.addSeparator();

    menu.addItem(mirrorXId, "Mirror X");
    menu.addItem(mirrorYId, "Mirror Y");
    juce::PopupMenu repeat;
    // The id carries the number of copies, which handleCurveMenuResult gets back by subtracting
    // repeatBaseId.
    for (int n = 2; n <= 8; ++n)
        repeat.addItem(repeatBaseId + n, "x" + juce::String(n));
    menu.addSubMenu("Repeat", repeat);
    menu.addSeparator();

    menu.addItem(brushRandomId, "Brush Random");
    return menu;
}

void MSEGBaseEditor::showCurveMenu(const juce::MouseEvent& e)
{
    auto menu = createCurveMenu();
    menu.setLookAndFeel(&menuFeels);
    // Taken out of the event now, since the menu answers after this handler has returned. Add
    // Point then uses the place of the click, not where the mouse is when the item is chosen.
    const auto position = e.position;
    const auto screen = e.getScreenPosition();
    juce::Component::SafePointer<MSEGBaseEditor> safe(this);
    menu.showMenuAsync(juce::PopupMenu::Options()
                           .withTargetComponent(this)
                           .withTargetScreenArea({ screen.x, screen.y, 1, 1 }),
                       [safe, position](int id)
                       {
                           if (auto* model = safe.getComponent())
                               model->handleCurveMenuResult(id, position);
                       });
}

// A menu closed without a choice reports 0, which falls through to the default case and changes
// nothing. The grid is read anew because the parameters may have changed while the menu was open.
void MSEGBaseEditor::handleCurveMenuResult(int id, juce::Point<float> position)
{
    refreshGridFromParameters();
    switch (id)
    {
        case addPointId:
            addPointAt(position);
            break;
        case triangleId:
            loadShape(BinaryData::triangle_lfo, BinaryData::triangle_lfoSize);
            break;
        case sine8Id:
            replaceWith(MSEGData::Sine(MSEGData::Segments8));
            break;
        case sine16Id:
            replaceWith(MSEGData::Sine(MSEGData::Segments16));
            break;
        case squareId:
            loadShape(BinaryData::square_lfo, BinaryData::square_lfoSize);
            break;
        case sawUpId:
            loadShape(BinaryData::ramp_up_lfo, BinaryData::ramp_up_lfoSize);
            break;
        case sawDownId:
            loadShape(BinaryData::ramp_down_lfo, BinaryData::ramp_down_lfoSize);
            break;
        case copyId:
        {
            nlohmann::json document;
            curveData->toJson(document);
            auto& clipboard = CopyPasteManager::getInstance();
            clipboard.curve = std::move(document);
            clipboard.isEmpty = 0;
            break;
        }
        case pasteId:
        {
            const auto& clipboard = CopyPasteManager::getInstance();
            if (clipboard.isEmpty != 0)
                break;
            try
            {
                curveData->fromJson(clipboard.curve);
            }
            catch (const std::exception&)
            {
                // The clipboard only ever holds documents this program wrote.
                break;
            }
            positionPhaseMarkers();
            setRepaintNeeded();
            break;
        }
        case mirrorXId:
            transform(
                [](MSEGData& curve)
                {
                    const size_t n = curve.points.size();
                    if (n == 0)
                        return false;
                    // Points at 0, 0.3 and 1 become 0, 0.7 and 1 with their values in reverse
                    // order. Bends of 0.5 and -0.2 become 0.2 and -0.5: the order turns round and
                    // so does each sign, since the segments are now passed the other way.
                    std::vector<MSEGPoint> points;
                    std::vector<MSEGCurvature> bends;
                    points.reserve(n);
                    bends.reserve(n);
                    for (size_t i = n; i-- > 0;)
                        points.push_back({ 1.0f - curve.points[i].x, curve.points[i].y });
                    // Each segment keeps its shape seen backwards; a surplus entry is dropped.
                    for (size_t i = 0; i + 1 < n; ++i)
                        bends.push_back({ -curve.curvatureOf(n - 2 - i) });
                    curve.points = points;
                    curve.curvatures = bends;
                    return true;
                });
            break;
        case mirrorYId:
            transform(
                [](MSEGData& curve)
                {
                    // The bends can stay: a segment's value is a blend of its two end values, so
                    // flipping both ends flips everything between them.
                    for (auto& point : curve.points)
                        point.y = 1.0f - point.y;
                    return ! curve.points.empty();
                });
            break;
        case brushRandomId:
        {
            const auto brush = static_cast<BrushMode>(mode.load());
            // Read once here and captured by value, so the edit works with fixed counts even if
            // the grid changes meanwhile.
            const int columns = gridX.load();
            const int rows = gridY.load();
            transform(
                [=](MSEGData& curve)
                {
                    curve.randomBrush(brush, columns, rows, false);
                    return true;
                });
            break;
        }
        case saveToDiskId:
            saveMSEGToDisk();
            break;
        default:
            // Accepts the ids for 2 to 8 copies; any other unknown id does nothing.
            if (id > repeatBaseId + 1 && id <= repeatBaseId + 8)
            {
                const int copies = id - repeatBaseId;
                transform(
                    [copies](MSEGData& curve)
                    {
                        const size_t m = curve.points.size();
                        if (m == 0)
                            return false;
                        // Each copy is squeezed to this width and shifted by its number. Two
                        // copies of points at 0, 0.5 and 1 give 0, 0.25, 0.5, 0.5, 0.75 and 1, the
                        // doubled 0.5 being the jump between them.
                        const float width = 1.0f / (float) copies;
                        std::vector<MSEGPoint> points;
                        std::vector<MSEGCurvature> bends;
                        points.reserve(m * (size_t) copies);
                        bends.reserve(m * (size_t) copies);
                        for (int u = 0; u < copies; ++u)
                            for (size_t j = 0; j < m; ++j)
                            {
                                points.push_back({ (float) u * width + curve.points[j].x * width, curve.points[j].y });
                                // Each copy's last point jumps straight to the next copy's first.
                                bends.push_back({ j + 1 == m ? 0.0f : curve.curvatureOf(j) });
                            }
                        // No segment follows the last point, so its entry goes, leaving one bend
                        // fewer than points. The list cannot be empty here, as there are at least
                        // two copies of one point.
                        bends.pop_back();
                        curve.points = points;
                        curve.curvatures = bends;
                        return true;
                    });
            }
            break;
    }
}

// An edit returns false to decline, as the mirror and repeat edits do for a curve without points,
// and then nothing is repainted.
void MSEGBaseEditor::transform(const std::function<bool(MSEGData&)>& edit)
{
    if (rewriteCurve(*curveData, edit))
        setRepaintNeeded();
}

// Names each field it takes over, so a field added to MSEGData needs a line here as well. Unlike
// the mirror and repeat edits it also replaces the phases, which is why the markers are placed
// anew.
void MSEGBaseEditor::replaceWith(const MSEGData& shape)
{
    rewriteCurve(*curveData,
                 [&shape](MSEGData& curve)
                 {
                     curve.points = shape.points;
                     curve.curvatures = shape.curvatures;
                     curve.phaseLeft = shape.phaseLeft;
                     curve.phaseRight = shape.phaseRight;
                     return true;
                 });
    positionPhaseMarkers();
    setRepaintNeeded();
}

// Parses an embedded JSON document of the given size and loads it into the curve. If either step
// throws, the markers are not placed anew and no repaint is asked for.
void MSEGBaseEditor::loadShape(const char* data, int size)
{
    try
    {
        curveData->fromJson(Helpers::parseJsonResource(data, (size_t) size));
    }
    catch (const std::exception&)
    {
        // The embedded shapes are fixed documents that the resource tests read back.
        return;
    }
    positionPhaseMarkers();
    setRepaintNeeded();
}

void MSEGBaseEditor::saveMSEGToDisk()
{
    // Held in a member because the dialog runs on after this function returns and must not be
    // destroyed before it answers. A second save replaces the first chooser.
    fileChooser = std::make_unique<juce::FileChooser>("Choose a file to save...", juce::File(), juce::String(), true);
    juce::Component::SafePointer<MSEGBaseEditor> safe(this);
    fileChooser->launchAsync(juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                 | juce::FileBrowserComponent::warnAboutOverwriting,
                             [safe](const juce::FileChooser& chooser)
                             {
                                 // A chooser replaced by a later save, or closed with the
                                 // surface, writes nothing.
                                 auto* model = safe.getComponent();
                                 if (model == nullptr || model->fileChooser.get() != &chooser)
                                     return;
                                 // A cancelled dialog gives an empty path, and nothing is written.
                                 const auto path = chooser.getResult().getFullPathName();
                                 if (path.isNotEmpty())
                                     model->saveMSEGToFile(path);
                             });
}

// Adds the ending where it is absent: "/a/bass" becomes "/a/bass.lfo". The comparison is
// case-sensitive, so "/a/bass.LFO" gets a second ending. An empty or relative path is refused
// before a juce::File is built from it, since that class expects absolute paths. The result is
// true once the new file stands in place of the target.
bool MSEGBaseEditor::saveMSEGToFile(const juce::String& path)
{
    const auto fullPath = path.endsWith(".lfo") ? path : path + ".lfo";
    if (path.isEmpty() || ! juce::File::isAbsolutePath(fullPath))
        return false;
    const juce::File file(fullPath);

    nlohmann::json document;
    curveData->toJson(document);
    const auto text = document.dump();

    // Written next to the target and renamed over it: a failed write leaves the old file.
    juce::TemporaryFile temporary(file);
    if (! temporary.getFile().replaceWithData(text.data(), text.size()))
        return false;
    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace kvn
