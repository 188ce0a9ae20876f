#pragma once

#include "presets/AsyncQuestion.h"
#include "presets/PresetIcons.h"
#include "presets/PresetManager.h"
#include "toolkit/ColorThemeComponent.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <string>
#include <vector>

namespace kvn
{
class QuorvaneAudioProcessor;

// The browser's rows: the store's answer to the current search, favourites filter and sort,
// drawn as a table with a star on every row and a delete cross on user rows. Selecting a row
// loads its preset.
class PresetTableModel : public juce::Component, public juce::TableListBoxModel, public ColorThemeComponent
{
public:
    // Header column ids.
    enum Column
    {
        starColumn = 1,
        nameColumn,
        authorColumn,
        categoryColumn,
        dateColumn,
        deleteColumn
    };

    PresetTableModel(PresetManager& manager, QuorvaneAudioProcessor& processor);
    ~PresetTableModel() override;

    int getNumRows() override;
    void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell(juce::Graphics& g, int row, int columnId, int width, int height, bool selected) override;
    void getColorTheme() override;
    void selectedRowsChanged(int lastRowSelected) override;
    juce::Component* refreshComponentForCell(int row, int columnId, bool isRowSelected,
                                             juce::Component* existing) override;

    // Takes the header's sort column and direction and queries the store in that order.
    void tableSortOrderChanged(juce::TableHeaderComponent* header);
    // Queries the store with the current search, filter and sort into rows, then updateTable().
    void refresh();
    // Loads the preset of a row: a factory preset from the embedded resources, a user preset
    // from its file.
    void loadRow(int row);

    std::function<void()> updateTable = [] {};
    std::function<void()> onDelete = [] {};
    std::vector<PresetMetaData> rows;
    PresetManager* manager;
    QuorvaneAudioProcessor* processor;
    juce::Colour textColour;
    std::string search;
    bool favouritesOnly = false;
    int sortColumnId = 2;
    bool ascending = true;

private:
    void starRow(const std::string& name, bool favourite, FavouriteIcon* icon);
    void askToDelete(const std::string& name);
    void finishDelete();
    bool isRow(int row) const;

    AsyncQuestion question;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetTableModel)
};
} // namespace kvn
