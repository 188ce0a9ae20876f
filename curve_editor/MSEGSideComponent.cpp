/*
 * Ties a curve's knobs and random switch to its parameters through attachments, while the time
 * mode is kept as a plain property in the "misc" tree. Picking a mode stores its id, swaps which
 * speed knob is visible and then has both speed knobs check their modulation again. Both speed
 * knobs share one modulation destination and one spot in the layout. For display, the knobs read
 * the generator's modulated values through pointers set once in the constructor.
 */
#include "curve_editor/MSEGSideComponent.h"

#include "editor/PluginEditor.h"
#include "engine/PluginProcessor.h"
#include <cmath>

namespace kvn
{
namespace
{
// The beat knob's values 1..16, from the longest note value to the shortest.
constexpr const char* noteValues[16] = { "64/4", "32/4", "16/4", "12/4", "8/4", "6/4", "4/4", "3/4",
                                         "2/4",  "3/8",  "1/4",  "3/16", "1/8", "3/32", "1/16", "1/32" };
} // namespace

MSEGSideComponent::MSEGSideComponent(QuorvaneEditor& owner, juce::AudioProcessorValueTreeState& state,
                                     const std::string& curveIndex, juce::Component* popupParent,
                                     ModDestination scaleDestination, ModDestination rateDestination)
    : CurtainComponent(owner, state),
      rateKnob(rateDestination, owner, true),
      beatKnob(rateDestination, owner, true),
      scaleKnob(scaleDestination, owner, true),
      scaleLabel("SCALE"),
      timeModeBox(owner, state, ""),
      randomButton(owner, "button_random_on_up", "button_random_on_down", "button_random_off_up",
                   "button_random_off_down"),
      index(curveIndex)
{
    // The attachment sends the button's toggle state to the parameter, so without this a click
    // would send the same value again.
    randomButton.setClickingTogglesState(true);

    addAndMakeVisible(rateKnob);
    // Added hidden, so only one speed knob shows before a time mode is first applied.
    addChildComponent(beatKnob);
    addAndMakeVisible(scaleKnob);
    addAndMakeVisible(scaleLabel);
    addAndMakeVisible(timeModeBox);
    addAndMakeVisible(randomButton);

    // Parameter ids carry the curve's number: index "2" gives "mseg2_rate", "mseg2_beat" and so
    // on.
    const auto prefix = "mseg" + index + "_";
    rateAttachment = std::make_unique<SliderAttachment>(apvts, prefix + "rate", rateKnob);
    beatAttachment = std::make_unique<SliderAttachment>(apvts, prefix + "beat", beatKnob);
    scaleAttachment = std::make_unique<SliderAttachment>(apvts, prefix + "scale", scaleKnob);
    randomAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment>(
        apvts, prefix + "rand", randomButton);

    // After the attachments, whose own text functions these replace.
    rateKnob.enablePopupDisplay(popupParent, 3, " Hz");
    beatKnob.enablePopupDisplay(popupParent, 0, "");
    beatKnob.textFromValueFunction = [](double value) { return noteValueText(value); };
    scaleKnob.enablePopupDisplay(this, 2, " x");
    // One guide for each entry of noteValues.
    beatKnob.numGuides = 16;

    timeModeBox.wrapAround = 1;
    timeModeBox.addItemAndMapIt("HZ", hertzMode, false);
    timeModeBox.addItemAndMapIt("BEAT", beatMode, false);
    timeModeBox.addItemAndMapIt("TRIPLET", tripletMode, false);
    timeModeBox.finishAddingItems();
    timeModeBox.onChange = [this] { timeModeChanged(); };
    timeModeBox.textHeightFactor = 5.0f / 9.0f;

    editor.registerModKnob(&scaleKnob);
    editor.registerModKnob(&rateKnob);
    editor.registerModKnob(&beatKnob);

    // Curve numbers start at 1 and the array at 0, so index "2" picks msegs[1]. The index must be
    // numeric, as std::stoi throws otherwise. The knobs keep addresses inside this generator,
    // which therefore has to outlive them.
    auto& generator = editor.audioProcessor.msegs[std::stoi(index) - 1];
    rateKnob.displayValueLeft = &generator.modulatedRate[0];
    rateKnob.displayValueRight = &generator.modulatedRate[1];
    beatKnob.displayValueLeft = &generator.modulatedBeat[0];
    beatKnob.displayValueRight = &generator.modulatedBeat[1];
    scaleKnob.displayValueLeft = &generator.modulatedScale[0];
    scaleKnob.displayValueRight = &generator.modulatedScale[1];

    // The callbacks are looked up when a knob fires, not here, so the owner can assign them after
    // construction or leave them empty.
    for (auto* speedKnob : { &rateKnob, &beatKnob })
    {
        speedKnob->onModulationChange = [this]
        {
            if (onRateModulationChange)
                onRateModulationChange();
        };
        speedKnob->onMouseExit = [this]
        {
            if (onRateKnobExit)
                onRateKnobExit();
        };
    }

    // Only the random switch stays behind the curtain: everything else here can be learnt or
    // must stay readable while learning.
    curtain.toFront(false);
    // Each call raises its component above everything raised before, so the curtain has to go
    // first.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &rateKnob, &beatKnob, &timeModeBox, &scaleKnob,
                                                                       &scaleLabel })
        c->toFront(false);
}

// The attachments are declared after the controls, so they are destroyed first and detach while
// their sliders and button still exist.
MSEGSideComponent::~MSEGSideComponent() = default;

void MSEGSideComponent::paint(juce::Graphics&) {}

juce::String MSEGSideComponent::noteValueText(double v)
{
    // The tolerance absorbs values that are not exactly whole, and its windows cannot overlap, so
    // at most one k matches. 11.05 matches k = 11 and gives "1/4"; 11.5 matches none.
    for (int k = 16; k >= 1; --k)
        if (std::abs(v - k) < 0.1)
            return noteValues[k - 1];
    return {};
}

void MSEGSideComponent::timeModeChanged()
{
    const int id = timeModeBox.getSelectedId();
    // The null undo manager keeps a mode change out of the undo history.
    apvts.state.getChildWithName("misc").setProperty(juce::Identifier("mseg" + index + "_timemode"), id, nullptr);
    showTimeMode(id);
    // Ends in the panel's warning check: the speed knob that shows now may carry a routing.
    rateKnob.checkIsBeingModulated();
    beatKnob.checkIsBeingModulated();
}

void MSEGSideComponent::showTimeMode(int id)
{
    // The two conditions are exact opposites, so one knob shows whatever the id: 10 shows the rate
    // knob, while 20, 40 or an unknown id shows the beat knob.
    rateKnob.setVisible(id == hertzMode);
    beatKnob.setVisible(id != hertzMode);
}

void MSEGSideComponent::resized()
{
    rateKnob.getImages();
    beatKnob.getImages();
    scaleKnob.getImages();

    // Layout entries are in the editor's coordinates and are converted to this component's own.
    // With the bar at (600, 100) in an unscaled editor, an entry at (620, 150) lands at (20, 50),
    // so the bar must already be in place.
    const auto& layout = editor.guiProvider;
    auto place = [this](juce::Component& c, juce::Rectangle<int> editorArea)
    { c.setBounds(getLocalArea(&editor, editorArea)); };
    place(timeModeBox, layout.getBounds("Beat", false));
    place(randomButton, layout.getBounds("RandomButton", false));
    place(scaleLabel, layout.getFloatBoundsWithIntSize("MsegScaleLabel", false));
    // The knobs draw their ticks in a margin of one unit around their entry.
    place(scaleKnob, layout.getFloatBoundsWithIntSize("MsegScale", true));
    place(rateKnob, layout.getFloatBoundsWithIntSize("MsegRate", true));
    // Same entry as the rate knob, so switching the time mode swaps the knobs without moving
    // anything.
    place(beatKnob, layout.getFloatBoundsWithIntSize("MsegRate", true));

    CurtainComponent::resized();
}

void MSEGSideComponent::getColorTheme()
{
    CurtainComponent::getColorTheme();
    rateKnob.getColorTheme();
    beatKnob.getColorTheme();
    timeModeBox.getColorTheme();
    scaleKnob.getColorTheme();
    scaleLabel.getColorTheme();
}
} // namespace kvn
