#pragma once

#include "editor/CurtainComponent.h"
#include "presets/PresetTable.h"
#include "presets/PresetTableModel.h"
#include "presets/SearchEditorLAF.h"
#include "toolkit/ImgButton.h"
#include "toolkit/TextLabel.h"

namespace kvn
{
// The preset browser, laid over the window: the current preset's name, author and comment, a
// search field, a favourites filter and the sortable list of every indexed preset. Selecting a
// row loads it; the close button hides the browser.
class PresetSection : public CurtainComponent
{
public:
    PresetSection(QuorvaneEditor& editor, juce::AudioProcessorValueTreeState& apvts);
    ~PresetSection() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void getColorTheme() override;
    void APVTSToGUI(const juce::AudioProcessorValueTreeState& apvts);

    // Loads the preset after (direction 1) or before (-1) the current one in the list's order,
    // wrapping at its ends; from a preset that is not listed, the first or the last. A row whose
    // preset did not load is passed on the next step, not tried again.
    void stepThroughPresets(int direction);

    TextDisplay nameDisplay;
    TextDisplay authorDisplay;
    TextDisplay commentDisplay;
    TextLabel titleLabel;
    TextLabel nameLabel;
    TextLabel authorLabel;
    TextLabel commentLabel;
    juce::TextEditor searchEditor;
    ImgButton closeButton;
    ImgButton favouritesButton;
    PresetTable table;
    PresetTableModel model;
    SearchEditorLAF searchLook;
    juce::Image background;

private:
    void place(juce::Component& component, const std::string& key);

    // The row the arrows last stepped to, its name, and the preset name the state held right
    // after. While that row still stands there and the state still holds that name, the next
    // step goes on from the row: a row that loads nothing leaves the name as it was, and a
    // search by the name would start from the same place and try that row again.
    struct Step
    {
        int row = -1;
        std::string rowName;
        std::string nameAfter;
    } lastStep;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetSection)
};
} // namespace kvn
