/*
 * Turns the store's query results into table rows, and clicks on those rows into preset loads,
 * favourite marks and deletions. refresh() fills rows for the current search, filter and sort,
 * then calls updateTable; sorting and deleting both end there, while starring patches rows in
 * place. Code that reads rows by index checks isRow first. Actions that may run later hold a
 * preset name and a SafePointer instead, since the rows or the model may be gone by then.
 */
#include "presets/PresetTableModel.h"

#include "engine/PluginProcessor.h"
#include "toolkit/ColorThemeManager.h"
#include "toolkit/Helpers.h"
#include <BinaryData.h>
#include <algorithm>

namespace kvn
{
namespace
{
juce::String fromUtf8(const std::string& text)
{
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

// The store's sort id of a header column: the header's "Category" is the store's CATEGORY.
int storeSortId(int headerColumnId)
{
    // Only this id differs: column 4 becomes 7, and the rest pass through unchanged, including 0
    // for no sorted column.
    return headerColumnId == PresetTableModel::categoryColumn ? 7 : headerColumnId;
}
} // namespace

// Both references are kept as plain pointers, so the store and the processor must outlive the
// model.
PresetTableModel::PresetTableModel(PresetManager& store, QuorvaneAudioProcessor& owner)
    : manager(&store), processor(&owner)
{
    getColorTheme();
}

PresetTableModel::~PresetTableModel() = default;

int PresetTableModel::getNumRows()
{
    return static_cast<int>(rows.size());
}

bool PresetTableModel::isRow(int row) const
{
    return row >= 0 && static_cast<size_t>(row) < rows.size();
}

void PresetTableModel::paintRowBackground(juce::Graphics& g, int row, int, int, bool selected)
{
    // Unselected rows are striped by alpha alone: even rows get the stronger tint, odd rows the
    // fainter one.
    if (selected)
        g.fillAll(textColour.darker(0.2f).withAlpha(static_cast<juce::uint8>(0x80)));
    else
        g.fillAll(textColour.withAlpha(static_cast<juce::uint8>(row % 2 != 0 ? 0x0D : 0x26)));
}

void PresetTableModel::paintCell(juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    if (! isRow(row))
        return;
    const auto& preset = rows[static_cast<size_t>(row)];
    // The star and delete columns fall through to nullptr and draw no text; their cells hold icon
    // components instead.
    const std::string* text = columnId == nameColumn       ? &preset.name
                              : columnId == authorColumn   ? &preset.author
                              : columnId == categoryColumn ? &preset.category
                              : columnId == dateColumn     ? &preset.date
                                                           : nullptr;
    if (text == nullptr)
        return;
    g.setColour(textColour);
    g.setFont(Helpers::getRobotoFont().withHeight(0.8f * static_cast<float>(height)));
    g.drawText(fromUtf8(*text), juce::Rectangle<int>(2, 0, width - 4, height), juce::Justification::centredLeft, true);
}

void PresetTableModel::getColorTheme()
{
    textColour = ColorThemeManager::getColor("Browser", "Text");
}

void PresetTableModel::selectedRowsChanged(int lastRowSelected)
{
    // The table passes -1 when a selection is cleared, which must not load anything.
    if (isRow(lastRowSelected))
        loadRow(lastRowSelected);
}

void PresetTableModel::loadRow(int row)
{
    if (! isRow(row))
        return;
    const auto& preset = rows[static_cast<size_t>(row)];
    if (preset.factory)
    {
        // Embedded resources go by an identifier made from the name: "Warm Pad" is looked up as
        // "Warm_Pad_json". If the lookup finds nothing, the processor keeps its current state.
        auto resource = preset.name;
        std::replace(resource.begin(), resource.end(), ' ', '_');
        resource += "_json";
        int size = 0;
        if (const char* data = BinaryData::getNamedResource(resource.c_str(), size); data != nullptr && size > 0)
            processor->loadStateFromBinaryData(data, static_cast<size_t>(size));
    }
    else
    {
        processor->loadStateFromLocation(PresetManager::fileForName(preset.name).getFullPathName());
    }
}

juce::Component* PresetTableModel::refreshComponentForCell(int row, int columnId, bool, juce::Component* existing)
{
    // isRow comes first so that the factory flag is read only for an index inside rows.
    const bool wanted = isRow(row)
                        && (columnId == starColumn
                            || (columnId == deleteColumn && ! rows[static_cast<size_t>(row)].factory));
    if (! wanted)
    {
        // The table hands over ownership of existing: it has to be either returned for reuse or
        // deleted here.
        delete existing;
        return nullptr;
    }

    // The icons call back with the row's name, not its index: the rows may be replaced before
    // a deferred action runs.
    const auto name = rows[static_cast<size_t>(row)].name;
    if (columnId == starColumn)
    {
        // A null or differently typed component fails the cast and is replaced; a reused star gets
        // its state and callback renewed below, as it may now serve another row.
        auto* star = dynamic_cast<FavouriteIcon*>(existing);
        if (star == nullptr)
        {
            delete existing;
            star = new FavouriteIcon(textColour);
        }
        star->colour = textColour;
        star->favourite = rows[static_cast<size_t>(row)].favourite;
        // The mark is read at click time, not captured, so starRow receives the icon's state at
        // that moment.
        star->onClick = [this, star, name] { starRow(name, star->favourite, star); };
        star->repaint();
        return star;
    }

    auto* cross = dynamic_cast<DeleteIcon*>(existing);
    if (cross == nullptr)
    {
        delete existing;
        cross = new DeleteIcon(textColour);
    }
    cross->colour = textColour;
    // Deferred out of the press: clearing the selection refreshes the rows, which hands this
    // very icon a new callback while the old one would still be running.
    cross->onClick = [safe = SafePointer<PresetTableModel>(this), name]
    {
        juce::MessageManager::callAsync(
            [safe, name]
            {
                if (safe == nullptr)
                    return;
                safe->onDelete();
                safe->askToDelete(name);
            });
    };
    cross->repaint();
    return cross;
}

void PresetTableModel::starRow(const std::string& name, bool favourite, FavouriteIcon* icon)
{
    if (! manager->setFavourite(name, favourite))
    {
        // Drawn as it is stored: the mark the user saw flip did not reach the database.
        icon->favourite = ! favourite;
        icon->repaint();
        question.tell("Favourite Not Stored", "The favourite mark of " + fromUtf8(name)
                                                  + " could not be stored in the preset database.");
        return;
    }
    // Patching by name avoids a new query, so with the favourites filter on, an unstarred row
    // stays listed until the next refresh.
    for (auto& preset : rows)
        if (preset.name == name)
            preset.favourite = favourite;
}

void PresetTableModel::askToDelete(const std::string& name)
{
    const auto file = PresetManager::fileForName(name);
    // With no file left there is nothing to confirm, and only the store needs bringing up to date.
    if (! file.existsAsFile())
        return finishDelete();

    question.ask("Delete Preset", "Are you sure you want to delete Preset " + fromUtf8(name) + "?",
                 [safe = SafePointer<PresetTableModel>(this), file, name](bool confirmed)
                 {
                     if (safe == nullptr)
                         return;
                     // The short circuit means the file is deleted only after a yes. Every answer
                     // then goes on to finishDelete, so the list is queried again even after a no
                     // or a failed deletion.
                     if (confirmed && ! file.deleteFile())
                         safe->question.tell("Preset Not Deleted",
                                             "The file of " + fromUtf8(name) + " could not be deleted.");
                     safe->finishDelete();
                 });
}

void PresetTableModel::finishDelete()
{
    // The store is checked before the query so that rows reflect whatever the check changed.
    manager->checkForMissingFiles();
    refresh();
}

void PresetTableModel::tableSortOrderChanged(juce::TableHeaderComponent* header)
{
    sortColumnId = storeSortId(header->getSortColumnId());
    // An unsorted header counts as ascending. A backward sort on Category gives id 7 and false.
    ascending = header->getSortColumnId() == 0 || header->isSortedForwards();
    refresh();
}

void PresetTableModel::refresh()
{
    // The query writes straight into rows, so updateTable has to follow it for the table to pick
    // up the new count and contents.
    manager->requestMetaDataVector(search, favouritesOnly, sortColumnId, ascending, rows);
    updateTable();
}
} // namespace kvn
