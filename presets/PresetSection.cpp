/*
 * Connects the browser's widgets to a table model that works on the editor's preset manager and
 * audio processor. Typing in the search field or toggling the favourites button writes a filter
 * into the model and refreshes it, and the model's hooks bring the table back in step with the
 * rows. The name, author and comment displays are filled from the plugin state instead, through
 * APVTSToGUI(). Stepping with the arrows goes through the table's selection, so it follows the
 * filtered and sorted list on screen.
 */
#include "presets/PresetSection.h"

#include "editor/PluginEditor.h"
#include "toolkit/ColorThemeManager.h"
#include "toolkit/Helpers.h"

namespace kvn
{
namespace
{
// A missing "string" child or a missing property gives an empty string, since JUCE answers both
// with a void value.
std::string stringSetting(const juce::AudioProcessorValueTreeState& state, const char* key)
{
    return state.state.getChildWithName("string").getProperty(key).toString().toStdString();
}
} // namespace

PresetSection::PresetSection(QuorvaneEditor& owner, juce::AudioProcessorValueTreeState& state)
    : CurtainComponent(owner, state),
      nameDisplay(owner, "INIT PATCH"),
      authorDisplay(owner, "Sollumbra"),
      commentDisplay(owner, "This is the init preset...", juce::Justification::topLeft, 5),
      titleLabel("PRESET BROWSER"),
      nameLabel("PRESET NAME"),
      authorLabel("AUTHOR"),
      commentLabel("COMMENT"),
      closeButton(owner, "button_close_on_1", "button_close_on_1", "button_close_off_1", "button_close_on_1"),
      favouritesButton(owner, "button_favorite_on_up", "button_favorite_on_down", "button_favorite_off_up",
                       "button_favorite_off_down"),
      model(owner.presetManager, owner.audioProcessor)
{
    // The rows are filled before the table receives the model below, so its first update already
    // finds them.
    model.refresh();

    for (juce::Component* child : std::initializer_list<juce::Component*> {
             &nameDisplay, &authorDisplay, &commentDisplay, &titleLabel, &nameLabel, &authorLabel, &commentLabel,
             &searchEditor, &closeButton, &favouritesButton, &table })
        addAndMakeVisible(child);
    // The children just added would otherwise cover the curtain; false leaves the keyboard focus
    // where it is.
    curtain.toFront(false);

    closeButton.hoverName = "button_close_hover";
    closeButton.hasHover = true;
    favouritesButton.hoverName = "button_favorite_hover";
    favouritesButton.hasHover = true;
    for (auto* label : { &nameLabel, &authorLabel, &commentLabel })
        label->heightFactor = 0.625f;

    table.setModel(&model);
    model.updateTable = [this]
    {
        // The rows are new: an old selection would highlight whichever preset now has its index.
        table.deselectAllRows();
        table.updateContent();
        table.repaint();
    };
    model.onDelete = [this] { table.deselectAllRows(); };

    auto& header = table.getHeader();
    const int shown = juce::TableHeaderComponent::visible;
    const int sortable = shown | juce::TableHeaderComponent::sortable;
    // The star and delete columns lack the sortable flag, so a click on their headers sorts
    // nothing. The widths here are only starting values that resized() replaces.
    header.addColumn({}, PresetTableModel::starColumn, 30, 30, -1, shown);
    header.addColumn("Name", PresetTableModel::nameColumn, 150, 30, -1, sortable);
    header.addColumn("Author", PresetTableModel::authorColumn, 150, 30, -1, sortable);
    header.addColumn("Category", PresetTableModel::categoryColumn, 150, 30, -1, sortable);
    header.addColumn("Date", PresetTableModel::dateColumn, 150, 30, -1, sortable);
    header.addColumn({}, PresetTableModel::deleteColumn, 30, 30, -1, shown);
    header.setStretchToFitActive(true);

    closeButton.setClickingTogglesState(false);
    closeButton.setTriggeredOnMouseDown(false);
    closeButton.setToggleState(false, juce::dontSendNotification);
    // The save dialog and the dimming curtain belong to the editor, so hiding the browser alone
    // would leave them on screen.
    closeButton.onClick = [this]
    {
        editor.savePresetComponent.setVisible(false);
        editor.dimCurtain.setVisible(false);
        setVisible(false);
    };
    favouritesButton.setClickingTogglesState(true);
    favouritesButton.setToggleState(false, juce::dontSendNotification);
    // JUCE flips the toggle before it calls onClick, so the state read here is already the new
    // one.
    favouritesButton.onClick = [this]
    {
        model.favouritesOnly = favouritesButton.getToggleState();
        model.refresh();
    };

    searchEditor.setJustification(juce::Justification::centredLeft);
    searchEditor.onTextChange = [this]
    {
        model.search = searchEditor.getText().toStdString();
        model.refresh();
    };
    searchEditor.setLookAndFeel(&searchLook);

    getColorTheme();
}

PresetSection::~PresetSection()
{
    // Members are destroyed in reverse order of declaration, so searchLook and model go before the
    // editor and table that point to them. Both pointers must be cleared here first.
    searchEditor.setLookAndFeel(nullptr);
    table.setModel(nullptr);
}

void PresetSection::place(juce::Component& component, const std::string& key)
{
    // The layout bounds are in the editor's coordinates, while setBounds() expects this
    // component's own.
    component.setBounds(getLocalArea(&editor, editor.guiProvider.getFloatBounds(key).toNearestIntEdges()));
}

void PresetSection::resized()
{
    CurtainComponent::resized();
    const auto h = static_cast<float>(getHeight());

    const int leftIndent = static_cast<int>(0.014f * h);
    const int topIndent = static_cast<int>(0.004f * h);
    if (searchEditor.getLeftIndent() != leftIndent || searchEditor.getTopIndent() != topIndent)
        searchEditor.setIndents(leftIndent, topIndent);
    searchEditor.applyFontToAllText(Helpers::getRobotoFont().withHeight(0.022f * h));

    // The table is placed first because the row height and column widths below derive from its
    // size. A height of 410 gives rows of 26 pixels; the minimum of 1 covers a table that has no
    // height yet.
    place(table, "PresetList");
    table.setRowHeight(juce::jmax(1, static_cast<int>(0.065f * static_cast<float>(table.getHeight()))));
    const int width = table.getWidth();
    // The two icon columns take 3% each and the four text columns share the rest. A width of 795
    // gives 23 and 187, in total 794, as fractions are cut off.
    const int narrow = static_cast<int>(0.03f * static_cast<float>(width));
    const int wide = static_cast<int>(static_cast<float>(width - 2 * narrow) * 0.25f);
    auto& header = table.getHeader();
    for (const int id : { PresetTableModel::starColumn, PresetTableModel::deleteColumn })
        header.setColumnWidth(id, narrow);
    for (const int id : { PresetTableModel::nameColumn, PresetTableModel::authorColumn, PresetTableModel::categoryColumn,
                          PresetTableModel::dateColumn })
        header.setColumnWidth(id, wide);
    table.setHeaderHeight(editor.guiProvider.getFloatBounds("PresetListHeader").toNearestIntEdges().getHeight());

    background = editor.guiProvider.getImage("presets_list_background_1");

    place(closeButton, "button_close_on_1");
    place(favouritesButton, "button_favorite_on_1");
    place(nameDisplay, "PresetName");
    place(searchEditor, "PresetSearch");
    place(commentDisplay, "PresetComment");
    place(authorDisplay, "PresetAuthor");
    place(titleLabel, "PresetTitle");
    place(nameLabel, "PresetNameLabel");
    place(authorLabel, "PresetAuthorLabel");
    place(commentLabel, "PresetCommentLabel");
}

void PresetSection::paint(juce::Graphics& g)
{
    // The image is drawn unscaled, which is why resized() fetches it again for each new size.
    if (background.isValid())
        g.drawImageAt(background, 0, 0);
}

void PresetSection::getColorTheme()
{
    CurtainComponent::getColorTheme();
    for (auto* display : { &nameDisplay, &authorDisplay, &commentDisplay })
        display->getColorTheme();
    for (auto* label : { &titleLabel, &nameLabel, &authorLabel, &commentLabel })
        label->getColorTheme();
    model.getColorTheme();
    searchLook.getColorTheme();

    auto& header = table.getHeader();
    header.setColour(juce::TableHeaderComponent::backgroundColourId, juce::Colours::transparentBlack);
    header.setColour(juce::TableHeaderComponent::textColourId, ColorThemeManager::getColor("Browser", "Text"));
    header.setColour(juce::TableHeaderComponent::highlightColourId,
                     juce::Colours::white.withAlpha(static_cast<juce::uint8>(0x26)));
    table.setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    // The colour id affects only text inserted later, so text already typed is recoloured
    // separately.
    searchEditor.setColour(juce::TextEditor::textColourId, ColorThemeManager::getColor("Main", "Text"));
    searchEditor.applyColourToAllText(ColorThemeManager::getColor("Main", "Text"));
    // The icons take the new text colour when their cells are refreshed.
    table.updateContent();
    repaint();
}

void PresetSection::APVTSToGUI(const juce::AudioProcessorValueTreeState& state)
{
    // The text is assigned as a plain field, so each display needs its own repaint.
    nameDisplay.text = stringSetting(state, "preset_name");
    nameDisplay.repaint();
    authorDisplay.text = stringSetting(state, "preset_author");
    authorDisplay.repaint();
    commentDisplay.text = stringSetting(state, "preset_comment");
    commentDisplay.repaint();
}

void PresetSection::stepThroughPresets(int direction)
{
    const auto& rows = model.rows;
    const int count = model.getNumRows();
    if (count == 0)
        return;
    const auto current = stringSetting(apvts, "preset_name");
    int index = -1;
    // The range is checked before the row is read, because a new search or filter may have
    // shortened the list since the last step.
    if (lastStep.row >= 0 && lastStep.row < count && rows[static_cast<size_t>(lastStep.row)].name == lastStep.rowName
        && current == lastStep.nameAfter)
        index = lastStep.row;
    for (int i = 0; i < count && index < 0; ++i)
        if (rows[static_cast<size_t>(i)].name == current)
            index = i;
    // The remainder of a negative number is negative in C++, hence the added count: with 5 rows,
    // stepping back from row 0 gives (-1 + 5) % 5 = 4, and forward from row 4 gives 0.
    const int target = index < 0 ? (direction > 0 ? 0 : count - 1) : ((index + direction) % count + count) % count;

    // Copied before loading, so the record below does not depend on the rows staying unchanged
    // meanwhile.
    auto rowName = rows[static_cast<size_t>(target)].name;

    // Selecting loads the row and shows it selected, as a click on it would.
    if (table.getSelectedRow() == target)
        model.loadRow(target);
    else
        table.selectRow(target);
    // The name is read only after the load. If "A" is current and row 3, "B", fails to load, this
    // holds 3, "B" and "A", and the next step forward tries row 4.
    lastStep = { target, std::move(rowName), stringSetting(apvts, "preset_name") };
}
} // namespace kvn
