/*
 * Keeps one of four curve panels in front and lets the source selectors choose which. A click on a
 * curve selector and a loaded state both end in setMSEGActive(), which stores the choice in the
 * state tree, publishes it to the render thread and then switches selectors and panels. Panels,
 * curve selectors and faces are parallel arrays: index k stands for curve k + 1.
 */
#include "editor/ModulationSection.h"

#include "editor/PluginEditor.h"
#include "engine/PluginProcessor.h"
#include "engine/SafeNumbers.h"

namespace kvn
{
namespace
{
struct SelectorFace
{
    const char* layoutEntry;
    float x1, y1, x2, y2;
};

// In a selector 100 pixels wide, 0.13 and 0.87 put the handle's edges at 13 and 87, which makes it
// 74 wide.
constexpr SelectorFace stereoFace { "button_stereo_on_1", 0.13f, 0.09f, 0.87f, 0.87f };
constexpr SelectorFace curveFaces[4] = {
    { "button_stereo_14_on_2", 0.13f, 0.05f, 0.87f, 0.90f },
    { "button_stereo_14_on_3", 0.13f, 0.055f, 0.87f, 0.905f },
    { "button_stereo_14_on_4", 0.13f, 0.065f, 0.87f, 0.915f },
    { "button_stereo_14_on_5", 0.13f, 0.08f, 0.87f, 0.93f },
};

void setTriggerArea(ModulationSelectorComponent& selector, const SelectorFace& face)
{
    selector.triggerArea = { face.x1, face.y1, face.x2, face.y2 };
}
} // namespace

ModulationSection::ModulationSection(QuorvaneAudioProcessor& processor, QuorvaneEditor& owner,
                                     juce::AudioProcessorValueTreeState& state, juce::OpenGLContext& context)
    : editor(owner),
      apvts(state),
      curvePanels { { processor, owner, state, "1", processor.msegData[0], context, ModDestination::MSEG1Scale,
                      ModDestination::MSEG1Rate },
                    { processor, owner, state, "2", processor.msegData[1], context, ModDestination::MSEG2Scale,
                      ModDestination::MSEG2Rate },
                    { processor, owner, state, "3", processor.msegData[2], context, ModDestination::MSEG3Scale,
                      ModDestination::MSEG3Rate },
                    { processor, owner, state, "4", processor.msegData[3], context, ModDestination::MSEG4Scale,
                      ModDestination::MSEG4Rate } },
      stereoSelector(owner, state, "", ModSource::Stereo, "button_stereo_off_1", "button_stereo_off_1"),
      curveSelectors { { owner, state, "1", ModSource::MSEG1, "button_stereo_14_off_2", "button_stereo_14_on_2" },
                       { owner, state, "2", ModSource::MSEG2, "button_stereo_14_off_3", "button_stereo_14_on_3" },
                       { owner, state, "3", ModSource::MSEG3, "button_stereo_14_off_4", "button_stereo_14_on_4" },
                       { owner, state, "4", ModSource::MSEG4, "button_stereo_14_off_5", "button_stereo_14_on_5" } }
{
    // k is captured by value because the loop variable is gone when a click arrives. The stereo
    // selector gets no handler here and keeps its empty default, so a press beside its handle
    // selects nothing.
    for (int k = 0; k < 4; ++k)
        curveSelectors[k].onClick = [this, k] { setMSEGActive(k + 1); };

    // Added hidden, since all four panels share one rectangle and would otherwise lie on top of
    // each other.
    for (auto& panel : curvePanels)
        addChildComponent(panel);
    // Agrees with activeCurve's initial value of 1 until the stored choice is read.
    curvePanels[0].setVisible(true);
    for (auto& selector : curveSelectors)
        addAndMakeVisible(selector);
    addAndMakeVisible(stereoSelector);

    // The fractions have to be in place before the first layout, where the selectors turn them
    // into pixel bounds.
    setTriggerArea(stereoSelector, stereoFace);
    for (int k = 0; k < 4; ++k)
        setTriggerArea(curveSelectors[k], curveFaces[k]);
}

ModulationSection::~ModulationSection() = default;

void ModulationSection::paint(juce::Graphics&) {}

void ModulationSection::resized()
{
    const auto& layout = editor.guiProvider;
    // The layout's rectangles are in the editor's coordinates, while setBounds() expects this
    // component's, hence the conversion.
    for (auto& panel : curvePanels)
        panel.setBounds(getLocalArea(&editor, layout.getBounds("MsegSection", false)));
    stereoSelector.setBounds(getLocalArea(&editor, layout.getBounds(stereoFace.layoutEntry, false)));
    for (int k = 0; k < 4; ++k)
        curveSelectors[k].setBounds(getLocalArea(&editor, layout.getBounds(curveFaces[k].layoutEntry, false)));
}

void ModulationSection::getColorTheme()
{
    for (auto& panel : curvePanels)
        panel.getColorTheme();
    for (int k = 0; k < 4; ++k)
        curveSelectors[k].getColorTheme(std::to_string(k + 1));
    stereoSelector.getColorTheme("S");
}

void ModulationSection::APVTSToGUI(const juce::AudioProcessorValueTreeState& state)
{
    setMSEGActive(truncatedInt(state.state.getChildWithName("misc").getProperty("mseg_selected")));
    for (auto& panel : curvePanels)
        panel.APVTSToGUI(state);
}

void ModulationSection::setMSEGActive(int curve)
{
    // Passing no undo manager keeps the choice out of the undo history. The "misc" child must
    // exist, because a lookup that fails yields an invalid tree that cannot hold the property.
    apvts.state.getChildWithName("misc").setProperty("mseg_selected", curve, nullptr);
    // Pairs with the acquire loads in the editor's rendering code.
    activeCurve.store(curve, std::memory_order_release);

    // Everything is switched off first, so a stored 0 or 5 leaves the section without a panel and
    // without a selected curve.
    for (int k = 0; k < 4; ++k)
    {
        curveSelectors[k].setSelected(false);
        curvePanels[k].setVisible(false);
    }
    if (curve < 1 || curve > 4)
        return;

    curveSelectors[curve - 1].setSelected(true);
    auto& panel = curvePanels[curve - 1];
    for (auto* knob : { &panel.sideBar.rateKnob, &panel.sideBar.beatKnob, &panel.sideBar.scaleKnob })
        knob->checkIsBeingModulated();
    panel.setVisible(true);
}
} // namespace kvn
