/*
 * Ties the controls of one filter slot to its parameters, its stored type and the processor's live
 * display values. The knobs and the power button work through attachments, while the type is a
 * property in the state's "filter" child that typeChosen writes and APVTSToGUI reads. Both of
 * those end in showType, which swaps the visible knobs and records the type that paint checks for
 * the overlay. Stacking is settled once in the constructor; bounds and images are renewed in
 * resized.
 */
#include "editor/FilterComponent.h"

#include "editor/PluginEditor.h"
#include "engine/PluginProcessor.h"
#include "engine/SafeNumbers.h"

namespace kvn
{
namespace
{
// These ids are both menu item ids and stored type values. They mark the types with controls of
// their own; showType gives any other id the ladder pair.
constexpr int formantType = 200;
constexpr int combPlusType = 220;
constexpr int combMinusType = 230;

bool isCombType(int t)
{
    return t == combPlusType || t == combMinusType;
}

juce::String volumeText(double value)
{
    // The cut lies just below -54.9: -54.95 reads "-inf dB", while -54.9 itself still reads
    // "-54.90 dB".
    if (value < -54.9)
        return "-inf dB";
    return juce::String(value, 2) + " dB";
}

// A seven-character window sliding over the formant filter's vowel line A, I, O, E, U.
juce::String formantText(double value)
{
    static const char* const windows[] = { "--A---I", "-A---I-", "A---I--", "---I---", "--I---O", "-I---O-",
                                           "I---O--", "---O---", "--O---E", "-O---E-", "O---E--", "---E---",
                                           "--E---U", "-E---U-", "E---U--", "---U---" };
    // Rounds to the nearest sixteenth, less one because the lowest position is not in the table.
    // 0.5 gives 8 - 1 = 7, "---O---"; 1.0 gives 15, "---U---"; 0 gives -1 and falls through to
    // "---A---".
    const int i = static_cast<int>(value * 16.0 + 0.5) - 1;
    return i >= 0 && i < 16 ? windows[i] : "---A---";
}

ModDestination slotDestination(bool first, ModDestination slot1, ModDestination slot2)
{
    return first ? slot1 : slot2;
}
} // namespace

// The ladder and comb versions of the frequency and resonance knobs get the same modulation
// destination, so a modulation belongs to the slot's setting and not to one of the two knobs. The
// members slot and typeId are declared ahead of the controls, so slot is ready when the power
// button's image names are built from it.
FilterComponent::FilterComponent(QuorvaneEditor& owner, juce::AudioProcessorValueTreeState& state, bool first)
    : CurtainComponent(owner, state),
      isFirst(first),
      typeId(first ? "fil1_type" : "fil2_type"),
      slot(first ? "1" : "2"),
      freqKnob(slotDestination(first, ModDestination::Filter1Freq, ModDestination::Filter2Freq), owner, true),
      resKnob(slotDestination(first, ModDestination::Filter1Res, ModDestination::Filter2Res), owner, true),
      combFreqKnob(slotDestination(first, ModDestination::Filter1Freq, ModDestination::Filter2Freq), owner, true),
      combResKnob(slotDestination(first, ModDestination::Filter1Res, ModDestination::Filter2Res), owner, true),
      formantKnob(slotDestination(first, ModDestination::Filter1Formant, ModDestination::Filter2Formant), owner, true),
      driveKnob(slotDestination(first, ModDestination::Filter1Drive, ModDestination::Filter2Drive), owner, true),
      volKnob(slotDestination(first, ModDestination::Filter1Vol, ModDestination::Filter2Vol), owner, false),
      panKnob(slotDestination(first, ModDestination::Filter1Pan, ModDestination::Filter2Pan), owner, false),
      typeBox(owner, state),
      freqLabel("FREQ"),
      formantLabel("FORMANT"),
      resLabel("RES"),
      driveLabel("DRIVE"),
      volLabel("GAIN"),
      panLabel("PAN"),
      powerButton(owner, "button_power_on_up_" + slot, "button_power_on_down_" + slot, "button_power_off_up_" + slot,
                  "button_power_off_down_" + slot)
{
    powerButton.hoverName = "button_power_hover_" + slot;
    powerButton.hasHover = true;
    powerButton.setClickingTogglesState(true);
    typeBox.textHeightFactor = 5.0f / 9.0f;

    buildTypeMenu();
    typeBox.onChange = [this] { typeChosen(); };

    // Both arrays hold plain pointers to members. They keep the loops below in step: a new knob
    // has to be listed here to be shown, registered for modulation and raised above the curtain.
    ModulatableKnob* const knobs[] = { &freqKnob, &resKnob,   &combFreqKnob, &combResKnob,
                                       &formantKnob, &driveKnob, &volKnob,      &panKnob };
    TextLabel* const labels[] = { &freqLabel, &formantLabel, &resLabel, &driveLabel, &volLabel, &panLabel };
    for (auto* knob : knobs)
        addAndMakeVisible(*knob);
    for (auto* label : labels)
        addAndMakeVisible(*label);
    addAndMakeVisible(typeBox);
    addAndMakeVisible(powerButton);
    formantKnob.setVisible(false);
    formantLabel.setVisible(false);
    formantKnob.numGuides = 5;
    for (auto* knob : knobs)
        editor.registerModKnob(knob);

    // Builds the parameter id from the slot number: slot "2" with "freq" gives "fil2_freq".
    const auto id = [this](const char* setting) { return "fil" + slot + "_" + setting; };
    // The ladder and comb knobs are attached to the same two parameters, so the hidden pair
    // follows the visible one and a change of type keeps the values. The attachments are declared
    // after the knobs and are therefore destroyed first, while the knobs they listen to still
    // exist.
    freqAttachment = std::make_unique<SliderAttachment>(state, id("freq"), freqKnob);
    resAttachment = std::make_unique<SliderAttachment>(state, id("res"), resKnob);
    combFreqAttachment = std::make_unique<SliderAttachment>(state, id("freq"), combFreqKnob);
    combResAttachment = std::make_unique<SliderAttachment>(state, id("res"), combResKnob);
    formantAttachment = std::make_unique<SliderAttachment>(state, id("formant"), formantKnob);
    driveAttachment = std::make_unique<SliderAttachment>(state, id("drive"), driveKnob);
    volAttachment = std::make_unique<SliderAttachment>(state, id("vol"), volKnob);
    panAttachment = std::make_unique<SliderAttachment>(state, id("pan"), panKnob);
    powerAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment>(state, id("enabled"),
                                                                                            powerButton);

    // The knobs keep raw pointers to atomics inside the processor, one for each channel, so the
    // processor has to outlive this panel. The first slot uses index 0 of each filter and amp
    // array, the second index 1.
    auto& processor = editor.audioProcessor;
    const int index = first ? 0 : 1;
    const auto point = [](ModulatableKnob& knob, std::atomic<float>& left, std::atomic<float>& right) {
        knob.displayValueLeft = &left;
        knob.displayValueRight = &right;
    };
    auto& ladder = processor.ladderFilters[index];
    auto& comb = processor.combFilters[index];
    auto& amp = processor.amps[index];
    point(freqKnob, ladder.displayFreq[0], ladder.displayFreq[1]);
    point(resKnob, ladder.displayRes[0], ladder.displayRes[1]);
    point(combFreqKnob, comb.displayFreq[0], comb.displayFreq[1]);
    point(combResKnob, comb.displayRes[0], comb.displayRes[1]);
    point(formantKnob, processor.formantFilters[index].displayFormant[0],
          processor.formantFilters[index].displayFormant[1]);
    point(driveKnob, amp.displayDrive[0], amp.displayDrive[1]);
    point(volKnob, amp.displayVol[0], amp.displayVol[1]);
    // Pan has a single display value, so both sides point to it.
    point(panKnob, amp.displayPan, amp.displayPan);

    // The toggle state has already changed when onClick runs, so it is the new state that is
    // inverted here: switched off means inactive.
    powerButton.onClick = [this] { setPanelInactive(!powerButton.getToggleState()); };

    // The curtain covers the box and the power button during learn; the knobs stay above it.
    curtain.toFront(false);
    // Each toFront puts its component on top of all the others, so these loops have to come after
    // the curtain's own call. Raised earlier, the knobs and captions would end up beneath it.
    for (auto* knob : knobs)
        knob->toFront(false);
    for (auto* label : labels)
        label->toFront(false);

    for (auto* knob : { &freqKnob, &combFreqKnob })
        knob->enablePopupDisplay(&editor, 1, " Hz");
    for (auto* knob : { &resKnob, &combResKnob, &driveKnob, &panKnob })
        knob->enablePopupDisplay(&editor, 2, "");
    // These two popups appear while dragging but not on hovering, and show the text made by the
    // functions set below.
    for (auto* knob : { &volKnob, &formantKnob })
        knob->setPopupDisplayEnabled(true, false, &editor, 2000);
    // A SliderAttachment installs its own text function on the slider when it is built. These
    // assignments have to stay after the attachments, or the parameter's text would replace them.
    volKnob.textFromValueFunction = volumeText;
    formantKnob.textFromValueFunction = formantText;
}

FilterComponent::~FilterComponent() = default;

void FilterComponent::buildTypeMenu()
{
    struct Group
    {
        const char* name;
        std::vector<std::pair<int, const char*>> items;
    };
    const auto addGroup = [this](const Group& group) {
        juce::PopupMenu menu;
        // The id is what typeChosen stores and APVTSToGUI looks up again, so renumbering an item
        // would make saved states select another type. JUCE reserves id 0 for "nothing selected",
        // which is why no item may use it.
        for (const auto& [id, text] : group.items)
            menu.addItem(id, text);
        typeBox.getRootMenu()->addSubMenu(group.name, menu);
    };

    addGroup({ "LOW PASS", { { 10, "LOW PASS 24" }, { 20, "LOW PASS 18" }, { 30, "LOW PASS 12" }, { 40, "LOW PASS 6" } } });
    addGroup({ "BAND PASS",
               { { 50, "BAND PASS 12" }, { 60, "BAND PASS 12/6" }, { 70, "BAND PASS 6/12" }, { 80, "BAND PASS 6" } } });
    addGroup({ "HIGH PASS",
               { { 90, "HIGH PASS 24" }, { 100, "HIGH PASS 18" }, { 110, "HIGH PASS 12" }, { 120, "HIGH PASS 6" } } });
    typeBox.addSeparator();
    addGroup({ "NOTCH", { { 130, "NOTCH A" }, { 140, "NOTCH B" } } });
    addGroup({ "AllPass", { { 150, "ALL PASS 4" }, { 160, "ALL PASS 3" }, { 170, "ALL PASS 2" }, { 180, "ALL PASS 1" } } });
    typeBox.addSeparator();
    typeBox.addItemAndMapIt("FORMANT", formantType);
    addGroup({ "COMB", { { combPlusType, "COMB +" }, { combMinusType, "COMB -" } } });
}

void FilterComponent::typeChosen()
{
    const int id = typeBox.getSelectedId();
    // Only a user's choice reaches here, and a choice is always an item of the menu.
    if (id == 0)
        return;
    // The null undo manager means a change of type is not recorded as an undoable step.
    apvts.state.getChildWithName("filter").setProperty(juce::Identifier(typeId), id, nullptr);
    showType(id);
}

void FilterComponent::APVTSToGUI(const juce::AudioProcessorValueTreeState& state)
{
    const int t = truncatedInt(state.state.getChildWithName("filter").getProperty(juce::Identifier(typeId)));
    // Without dontSendNotification the box would call onChange, and typeChosen would write the
    // type back into the state being shown.
    typeBox.setSelectedId(t, juce::dontSendNotification);
    showType(t);
}

void FilterComponent::showType(int t)
{
    // paint reads this value, so it has to be set before the repaint at the end.
    cachedType = t;
    const bool formant = t == formantType;
    const bool comb = isCombType(t);

    // One of three sets shows. Type 10 shows the ladder pair; 220 shows the comb pair under the
    // same FREQ and RES captions; 200 hides both pairs and those captions in favour of the formant
    // knob. Drive, gain and pan are left alone.
    freqKnob.setVisible(!formant && !comb);
    resKnob.setVisible(!formant && !comb);
    combFreqKnob.setVisible(comb);
    combResKnob.setVisible(comb);
    freqLabel.setVisible(!formant);
    resLabel.setVisible(!formant);
    formantKnob.setVisible(formant);
    formantLabel.setVisible(formant);

    // Both pairs are checked whichever one shows, since they share their modulation destinations.
    for (auto* knob : { &freqKnob, &resKnob, &combFreqKnob, &combResKnob })
        knob->checkIsBeingModulated();
    repaint();
}

void FilterComponent::setPanelInactive(bool inactive)
{
    for (auto* knob : { &freqKnob, &combFreqKnob, &resKnob, &combResKnob, &formantKnob, &driveKnob })
    {
        // The flag is a plain field, so each control also needs a repaint to show the change. Both
        // knob pairs are set, so a later change of type brings up knobs that are already dimmed
        // correctly.
        knob->inactive = inactive;
        knob->repaint();
    }
    typeBox.inactive = inactive;
    typeBox.repaint();
    for (auto* label : { &freqLabel, &driveLabel, &formantLabel, &resLabel })
    {
        label->inactive = inactive;
        label->repaint();
    }
}

void FilterComponent::paint(juce::Graphics& g)
{
    // The overlay is a null image until resized has fetched it.
    if (cachedType == formantType && formantOverlay.isValid())
        g.drawImageAt(formantOverlay, overlayPosition.x, overlayPosition.y);
}

void FilterComponent::resized()
{
    CurtainComponent::resized();
    const auto& layout = editor.guiProvider;

    typeBox.setBounds(layout.getFloatBounds("FilterType").toNearestIntEdges());

    // The ladder and comb knobs use the same layout entries, which lets showType swap them without
    // a new layout.
    const std::pair<ModulatableKnob*, const char*> knobs[] = {
        { &freqKnob, "FilterFreq" },       { &combFreqKnob, "FilterFreq" }, { &resKnob, "FilterRes" },
        { &combResKnob, "FilterRes" },     { &driveKnob, "FilterDrive" },   { &formantKnob, "FilterFormant" },
        { &volKnob, "FilterVol" },         { &panKnob, "FilterPan" },
    };
    for (const auto& [knob, name] : knobs)
    {
        knob->setBounds(layout.getBounds(name, true));
        knob->getImages();
    }

    const std::pair<TextLabel*, const char*> labels[] = {
        { &freqLabel, "FilterFreqLabel" },   { &resLabel, "FilterResLabel" }, { &driveLabel, "FilterDriveLabel" },
        { &formantLabel, "FilterFormantLabel" }, { &volLabel, "FilterVolLabel" }, { &panLabel, "FilterPanLabel" },
    };
    for (const auto& [label, name] : labels)
        label->setBounds(layout.getBounds(name, false));

    // This entry is in the editor's coordinates and is converted to the panel's; the Filter
    // entries above are used as they come.
    powerButton.setBounds(getLocalArea(&editor, layout.getBounds("button_power_on_" + slot, false)));

    // Image and position are fetched together, so the overlay matches the current layout after a
    // change of size.
    formantOverlay = layout.getImage("formant_overlay");
    overlayPosition = layout.getBounds("FormantOverlay", false).getPosition();
}

void FilterComponent::getColorTheme()
{
    CurtainComponent::getColorTheme();
    for (auto* knob : { &freqKnob, &resKnob, &combFreqKnob, &combResKnob, &formantKnob, &driveKnob, &volKnob, &panKnob })
        knob->getColorTheme();
    typeBox.getColorTheme();
    for (auto* label : { &freqLabel, &formantLabel, &resLabel, &driveLabel, &volLabel, &panLabel })
        label->getColorTheme();
}
} // namespace kvn
