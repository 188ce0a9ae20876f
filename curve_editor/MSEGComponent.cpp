/*
 * Assembles the panel for one curve and keeps its controls, the drawing surface and the stored
 * state in step. User changes arrive through callbacks set in the constructor; their handlers
 * update the surface and write a property of the "misc" tree. APVTSToGUI runs the other way,
 * reading that tree back into the controls without notifications. The surface shares its curve
 * with the generator in the processor, so the brush is written under the curve's lock. Both
 * directions end in the same check, which warns when the rate is modulated while the run mode is
 * synced to the track.
 */
#include "curve_editor/MSEGComponent.h"

#include "editor/PluginEditor.h"
#include "engine/PluginProcessor.h"
#include "engine/SafeNumbers.h"

namespace kvn
{
namespace
{
// One row per text label, so that text, visibility, bounds and colours are handled by loops over a
// single table. A new label needs only a row here, besides its member.
struct Caption
{
    // A pointer to member rather than to an object: the table is constant and shared by all
    // panels, and each binds it to its own label with this->*.
    TextLabel MSEGComponent::*label;
    const char* text;
    const char* layoutEntry;
    // True takes the layout's float bounds and rounds their edges, false takes its integer bounds.
    bool fractional;
    float heightFactor;
};

constexpr Caption captions[] = {
    { &MSEGComponent::runModeLabel, "RUN MODE", "RunModeLabel", true, 0.625f },
    { &MSEGComponent::polarityLabel, "POLARITY", "PolarityLabel", true, 0.625f },
    { &MSEGComponent::smoothLabel, "SMOOTH", "SmoothLabel", false, 5.0f / 9.0f },
    { &MSEGComponent::gridLabel, "GRID", "GridLabel", false, 5.0f / 9.0f },
    { &MSEGComponent::stereoLabel, "STEREO", "StereoLabel", true, 10.0f / 17.0f },
};
} // namespace

// curveIndex is the curve's number as decimal text, counted from 1. It builds the parameter and
// property names and also picks the generator, so it has to parse as a number within the
// processor's list.
MSEGComponent::MSEGComponent(QuorvaneAudioProcessor& processor, QuorvaneEditor& owner,
                             juce::AudioProcessorValueTreeState& state, const std::string& curveIndex,
                             ThreadSafeMSEGData& curve, juce::OpenGLContext& context, ModDestination scaleDestination,
                             ModDestination speedDestination)
    : CurtainComponent(owner, state),
      brushPropertyId("mseg" + curveIndex + "_brush"),
      modMatrix(&processor.modMatrix),
      topBar(owner, state, curveIndex),
      surface(processor, owner, state, curve, context, curveIndex),
      sideBar(owner, state, curveIndex, this, scaleDestination, speedDestination),
      smoothSlider(owner, "", "%"),
      runModeBox(owner, state, ""),
      polarityBox(owner, state, ""),
      gridSelector(owner, state, "mseg" + curveIndex + "_grid"),
      rateDestination(speedDestination),
      index(curveIndex)
{
    smoothSlider.heightFactor = 2.0f / 3.0f;
    // Dragging through the full range takes 600 pixels, which makes single grid steps easier to
    // hit.
    gridSelector.sliderX.setMouseDragSensitivity(600);
    gridSelector.sliderY.setMouseDragSensitivity(600);
    for (const auto& caption : captions)
    {
        (this->*caption.label).text = caption.text;
        (this->*caption.label).heightFactor = caption.heightFactor;
    }

    // The names count from 1 and the array from 0: curve "1" uses msegs[0]. The surface keeps
    // pointers into this generator, so the processor must outlive the panel.
    auto& generator = processor.msegs[std::stoi(curveIndex) - 1];
    surface.msegState = &generator;
    surface.curveChangedFlag = &generator.curveChanged;

    smoothAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(
        state, "mseg" + curveIndex + "_smooth", smoothSlider);

    polarityBox.wrapAround = 1;
    polarityBox.addItemAndMapIt("UNIPOLAR", unipolarId, false);
    polarityBox.addItemAndMapIt("BIPOLAR", bipolarId, false);
    polarityBox.finishAddingItems();
    polarityBox.textHeightFactor = 5.0f / 9.0f;
    polarityBox.onChange = [this] { polarityChanged(); };

    runModeBox.wrapAround = 1;
    // Ids follow the order of the texts in steps of 10, so "KEY TRIG" gets syncToTrack + 20. They
    // are stored in the state; reordering or inserting texts would change what saved states mean.
    int id = syncToTrack;
    for (const char* text : { "SYNC TO TRACK", "FREE RUNNING", "KEY TRIG", "KEY TRIG LEGATO", "KEY GATE", "KEY ONESHOT" })
    {
        runModeBox.addItemAndMapIt(text, id, false);
        id += 10;
    }
    runModeBox.finishAddingItems();
    runModeBox.textHeightFactor = 5.0f / 9.0f;
    runModeBox.onChange = [this] { runModeChanged(); };

    addAndMakeVisible(smoothSlider);
    addAndMakeVisible(runModeBox);
    addAndMakeVisible(polarityBox);
    addAndMakeVisible(sideBar);
    addAndMakeVisible(warningIcon);
    // Added hidden, unlike its neighbours; the hover handlers and the warning check show it.
    addChildComponent(warningTooltip);
    addAndMakeVisible(topBar);
    addAndMakeVisible(surface);
    addAndMakeVisible(gridSelector);
    for (const auto& caption : captions)
        addAndMakeVisible(this->*caption.label);

    warningIcon.onMouseEnter = [this] { warningTooltip.setVisible(true); };
    warningIcon.onMouseExit = [this] { warningTooltip.setVisible(false); };
    topBar.onBrushChange = [this](BrushMode brush) { brushChanged(brush); };

    // While learning, the curtain dims everything but the side bar's knobs and the warning.
    curtain.toFront(false);
    // Each call puts its component above the previous one, so the order matters: the icon ends on
    // top, then the tooltip, the side bar and the curtain.
    sideBar.toFront(false);
    warningTooltip.toFront(false);
    warningIcon.toFront(false);

    curtain.showText = true;
    curtain.text = "Drag a knob to start modulation!";

    // A modulation change may open the tooltip at once; leaving the rate knob closes it again.
    sideBar.onRateModulationChange = [this] { checkShowWarningIcon(true); };
    sideBar.onRateKnobExit = [this] { warningTooltip.setVisible(false); };
    gridSelector.onValueChange = [this]
    {
        // The editing model snaps to the new grid at once, not only after the next frame.
        surface.refreshGridFromParameters();
        surface.setRepaintNeeded();
    };
}

MSEGComponent::~MSEGComponent() = default;

void MSEGComponent::paint(juce::Graphics&) {}

juce::ValueTree MSEGComponent::misc() const
{
    // A ValueTree is a handle to shared data, so setting a property on the returned copy changes
    // the plugin's state itself.
    return apvts.state.getChildWithName("misc");
}

juce::Identifier MSEGComponent::property(const char* suffix) const
{
    // For index "2" and suffix "run" this gives "mseg2_run".
    return juce::Identifier("mseg" + index + "_" + suffix);
}

// Runs for a click on a brush button and for a loaded state. The brush goes to the surface, the
// shared curve and the tree, which must agree.
void MSEGComponent::brushChanged(int brush)
{
    surface.mode = brush;
    surface.setMouseCursor(brush == BrushMode::Free ? juce::MouseCursor::NormalCursor
                                                    : juce::MouseCursor::CrosshairCursor);
    {
        // The scope holds just one assignment, so the audio thread is never kept waiting for the
        // repaint request or the tree write.
        const juce::SpinLock::ScopedLockType lock(surface.curveData->lock);
        surface.curveData->brushMode = static_cast<BrushMode>(brush);
    }
    surface.setRepaintNeeded();
    misc().setProperty(brushPropertyId, brush, nullptr);
}

void MSEGComponent::runModeChanged()
{
    // Stored before the check, because the check reads the run mode from the tree and not from the
    // box.
    misc().setProperty(property("run"), runModeBox.getSelectedId(), nullptr);
    checkShowWarningIcon(true);
}

void MSEGComponent::polarityChanged()
{
    const int id = polarityBox.getSelectedId();
    misc().setProperty(property("bi"), id, nullptr);
    showPolarity(id);
}

// Changes only the display and stores nothing, so loading a state can use it too. An id other than
// bipolarId is shown as unipolar.
void MSEGComponent::showPolarity(int id)
{
    surface.bipolar = id == bipolarId;
    surface.setRepaintNeeded();
}

// showTooltipNow is true after a user's change and false after a state load, where the tooltip
// should not pop up by itself.
void MSEGComponent::checkShowWarningIcon(bool showTooltipNow)
{
    const int run = truncatedInt(misc().getProperty(property("run")));
    bool modulated = false;
    {
        // The matrix is only scanned under its lock; the component calls come after the release.
        const juce::SpinLock::ScopedLockType lock(modMatrix->matrixLock);
        for (const auto& row : modMatrix->matrixRows)
            modulated = modulated || row.destination == rateDestination;
    }
    const bool warning = modulated && run == syncToTrack;

    runModeLabel.warn = warning;
    runModeBox.warn = warning;
    runModeLabel.repaint();
    runModeBox.repaint();

    if (warning)
    {
        runModeBox.onMouseEnter = [this] { warningTooltip.setVisible(true); };
        runModeBox.onMouseExit = [this] { warningTooltip.setVisible(false); };
        if (showTooltipNow)
            warningTooltip.setVisible(true);
    }
    else
    {
        // Empty handlers replace those of an earlier warning, otherwise hovering the box would
        // still open the tooltip.
        runModeBox.onMouseEnter = [] {};
        runModeBox.onMouseExit = [] {};
        warningTooltip.setVisible(false);
    }
}

void MSEGComponent::APVTSToGUI(const juce::AudioProcessorValueTreeState& state)
{
    // The controls are set without notification: their handlers write the tree, and a handler
    // running later could overwrite a state loaded meanwhile, or store 0 for an id the box lacks.
    const auto tree = state.state.getChildWithName("misc");
    auto stored = [&tree, this](const char* suffix) { return truncatedInt(tree.getProperty(property(suffix))); };

    // A brush no button stands for is outside input: the buttons, the surface and the curve keep
    // the brush they have.
    const int brush = truncatedInt(tree.getProperty(brushPropertyId));
    // The order of the tests counts: selectBrush sees only valid brushes, and the surface and
    // curve follow only if it accepts one.
    if (isBrushMode(brush) && topBar.selectBrush(brush))
        brushChanged(brush);

    runModeBox.setSelectedId(stored("run"), juce::dontSendNotification);
    const int polarity = stored("bi");
    polarityBox.setSelectedId(polarity, juce::dontSendNotification);
    // The silent selection above triggers no handler, so the surface is told directly; the time
    // mode below is handled the same way.
    showPolarity(polarity);

    surface.positionPhaseMarkers();
    surface.setRepaintNeeded();

    const int timeMode = stored("timemode");
    sideBar.timeModeBox.setSelectedId(timeMode, juce::dontSendNotification);
    sideBar.showTimeMode(timeMode);

    checkShowWarningIcon(false);
}

void MSEGComponent::resized()
{
    CurtainComponent::resized();
    const auto& layout = editor.guiProvider;
    // Layout areas are in the editor's coordinates, while setBounds needs this panel's. With the
    // panel at (100, 50), an area at (120, 60) lands at (20, 10).
    auto place = [this](juce::Component& c, juce::Rectangle<int> editorArea)
    { c.setBounds(getLocalArea(&editor, editorArea)); };

    // Rounds each edge by itself: x 10.4 with width 20.3 spans 10 to 31, so areas sharing an edge
    // still meet.
    place(surface, layout.getFloatBounds("MsegEditor").toNearestIntEdges());
    place(topBar, layout.getBounds("MsegTopBar", false));
    place(sideBar, layout.getBounds("MsegSideBar", false));
    place(runModeBox, layout.getBounds("RunMode", false));
    place(polarityBox, layout.getBounds("Polarity", false));
    place(smoothSlider, layout.getBounds("Smooth", false));
    place(gridSelector, layout.getBounds("Grid", false));
    for (const auto& caption : captions)
        place(this->*caption.label, caption.fractional ? layout.getFloatBounds(caption.layoutEntry).toNearestIntEdges()
                                                       : layout.getBounds(caption.layoutEntry, false));
    place(warningTooltip, layout.getBounds("WarningTooltip", false));
}

void MSEGComponent::getColorTheme()
{
    CurtainComponent::getColorTheme();
    topBar.getColorTheme();
    surface.getColorTheme();
    smoothSlider.getColorTheme();
    runModeBox.getColorTheme();
    polarityBox.getColorTheme();
    sideBar.getColorTheme();
    warningIcon.getColorTheme();
    warningTooltip.getColorTheme();
    // The grid sliders are themed one by one and take the curve's index as well.
    gridSelector.sliderX.getColorTheme(index.toStdString());
    gridSelector.sliderY.getColorTheme(index.toStdString());
    for (const auto& caption : captions)
        (this->*caption.label).getColorTheme();
}

void MSEGComponent::liftCurtain()
{
    CurtainComponent::liftCurtain();
    topBar.liftCurtain();
    sideBar.liftCurtain();
}
} // namespace kvn
