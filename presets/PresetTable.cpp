/*
 * Draws the preset table's column headers in a custom look and passes header sorting on to the
 * model. The header belongs to the base class, while the look drawing it is a member here, so the
 * constructor and destructor must attach and detach it as a pair.
 */
#include "presets/PresetTable.h"

#include "presets/PresetTableModel.h"
#include "toolkit/Helpers.h"

namespace kvn
{
void TableHeaderFeels::drawTableHeaderColumn(juce::Graphics& g, juce::TableHeaderComponent& header,
                                             const juce::String& columnName, int, int width, int height,
                                             bool isMouseOver, bool isMouseDown, int columnFlags)
{
    const auto highlight = header.findColour(juce::TableHeaderComponent::highlightColourId);
    if (isMouseDown)
        g.fillAll(highlight);
    else if (isMouseOver)
        g.fillAll(highlight.withMultipliedAlpha(0.625f));

    juce::Rectangle<int> area(width, height);
    area.reduce(4, 0);

    const bool forwards = (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0;
    if (forwards || (columnFlags & juce::TableHeaderComponent::sortedBackwards) != 0)
    {
        // Negative y is up, so a forward sort points upwards. Taking the strip from area also
        // keeps the title clear of it: at height 20 the strip is 10 wide, reduced to 6 by 16.
        juce::Path triangle;
        triangle.addTriangle(0.0f, 0.0f, 0.5f, forwards ? -0.8f : 0.8f, 1.0f, 0.0f);
        g.setColour(juce::Colours::black.withAlpha(static_cast<juce::uint8>(0x99)));
        g.fillPath(triangle, triangle.getTransformToScaleToFit(area.removeFromRight(height / 2).reduced(2).toFloat(), true));
    }

    g.setColour(header.findColour(juce::TableHeaderComponent::textColourId));
    g.setFont(Helpers::getRobotoFont().withHeight(0.7f * static_cast<float>(height)));
    g.drawFittedText(columnName, area, juce::Justification::centredLeft, 1);
}

PresetTable::PresetTable() : juce::TableListBox({}, nullptr)
{
    getHeader().setLookAndFeel(&headerLook);
}

PresetTable::~PresetTable()
{
    // Members are destroyed before the base class, so the header would otherwise outlive the look
    // it still refers to.
    getHeader().setLookAndFeel(nullptr);
}

void PresetTable::tableSortOrderChanged(juce::TableHeaderComponent* sortedHeader)
{
    juce::TableListBox::tableSortOrderChanged(sortedHeader);
    if (auto* presets = dynamic_cast<PresetTableModel*>(getModel()))
        presets->tableSortOrderChanged(sortedHeader);
}
} // namespace kvn
