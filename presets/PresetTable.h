#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvn
{
// The look of the browser's column headers: a sort triangle at the right of the sorted column
// and the title in Roboto.
class TableHeaderFeels : public juce::LookAndFeel_V4
{
public:
    void drawTableHeaderColumn(juce::Graphics& g, juce::TableHeaderComponent& header, const juce::String& columnName,
                               int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                               int columnFlags) override;
};

// The browser's list of presets. A click on a sortable header sorts the table as the framework's
// header does and then asks the model to query the store in that order.
class PresetTable : public juce::TableListBox
{
public:
    PresetTable();
    ~PresetTable() override;

    void tableSortOrderChanged(juce::TableHeaderComponent* header) override;

    TableHeaderFeels headerLook;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetTable)
};
} // namespace kvn
