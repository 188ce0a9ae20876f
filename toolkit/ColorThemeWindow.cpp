/*
 * Shows the colours of the process-wide theme as rows and lets each be found by hovering, edited
 * by clicking, or shifted together with the others. Rows, picker and adjustment panel keep no
 * result of their own: they write through ColorThemeManager, and getColorTheme() brings the
 * current values back down from the list to its rows. A click must store the current group and key
 * in the manager before the picker opens, because the picker reports to the manager and not to the
 * row. The adjustment panel likewise needs the manager's snapshot to be taken before its first
 * fader move.
 */
#include "toolkit/ColorThemeWindow.h"

#include "presets/JsonFileSaver.h"
#include "toolkit/ColorThemeManager.h"
#include "toolkit/OwnedWindow.h"
#include <algorithm>
#include <cmath>

namespace kvn
{
namespace
{
// The bar's title while no single colour is being edited; closing the picker puts it back.
const juce::String listTitle("ColorThemeManager");
} // namespace

ColorThemeWindow::ColorThemeWindow()
    : juce::DocumentWindow("Quorvane Colour Theme Manager", juce::Colours::black, juce::DocumentWindow::closeButton)
{
}

ColorThemeWindow::~ColorThemeWindow() = default;

// The refresh callback holds a bare pointer to the list, so it may be called only while that list
// exists. It runs once before the window is shown, so that the bar, the panel and the picker have
// their theme colours from the first paint.
void ColorThemeWindow::open(std::unique_ptr<ColorThemeWindow>& slot)
{
    auto& window = replaceOwnedWindow(slot);
    auto* list = new ColorThemeListSelector();
    window.refresh = [list] { list->getColorTheme(); };
    window.refresh();
    showCentred(window, list, 600, 800);
}

void ColorThemeWindow::resized()
{
    juce::DocumentWindow::resized();
}

// The window does not close itself: that is left to the callback, and without one the press does
// nothing.
void ColorThemeWindow::closeButtonPressed()
{
    if (onClose)
        onClose();
}

ColorListButton::ColorListButton() : juce::Button("Swatch") {}

ColorListButton::~ColorListButton() = default;

void ColorListButton::mouseEnter(const juce::MouseEvent& e)
{
    juce::Button::mouseEnter(e);
    if (onMouseEnter)
        onMouseEnter();
}

void ColorListButton::mouseExit(const juce::MouseEvent& e)
{
    juce::Button::mouseExit(e);
    if (onMouseExit)
        onMouseExit();
}

void ColorListButton::resized() {}

// The pressed state is ignored, so a button held down looks the same as a hovered one. The 3 pixel
// border is centred on the edge of the bounds, and clipping leaves about half of it visible.
void ColorListButton::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto corner = 0.2f * bounds.getHeight();
    g.setColour(fillColour);
    g.fillRoundedRectangle(bounds, corner);
    g.setColour(highlighted ? hoverBorderColour : borderColour);
    g.drawRoundedRectangle(bounds, corner, 3.0f);
}

ColorThemeListEntry::ColorThemeListEntry(const std::string& colourGroup, const std::string& colourKey)
    : group(colourGroup), key(colourKey)
{
    swatch.onMouseEnter = [this] { highlight(); };
    swatch.onMouseExit = [this] { restore(); };
    swatch.onClick = [this] { click(); };
    addAndMakeVisible(swatch);
    getColorTheme();
}

ColorThemeListEntry::~ColorThemeListEntry()
{
    // A row that goes away under the mouse gets no exit: put the colour back here, or the theme
    // would stay yellow and a later save would write that out.
    if (highlighted)
        restore();
}

// The colour is read from the theme at this moment, not from the row's cached field, and before
// the theme is overwritten. In the other order the hover colour itself would be saved and
// restore() could not bring the real one back.
void ColorThemeListEntry::highlight()
{
    savedColour = ColorThemeManager::getColor(group, key);
    highlighted = true;
    ColorThemeManager::getInstance().setColor(group, key, mouseOverColour, true);
}

// Relies on an earlier highlight(), which is what fills savedColour.
void ColorThemeListEntry::restore()
{
    highlighted = false;
    ColorThemeManager::getInstance().setColor(group, key, savedColour, true);
}

// The mouse is over the swatch when it is clicked, so the theme holds the hover colour at this
// point. The saved colour goes back first, because the colour handed to onClick is read from the
// theme again and the picker would otherwise open on the hover colour.
void ColorThemeListEntry::click()
{
    auto& theme = ColorThemeManager::getInstance();
    theme.setColor(group, key, savedColour, true);
    theme.currentGroup = group;
    theme.currentKey = key;
    if (onClick)
        onClick(ColorThemeManager::getColor(group, key), group, key);
}

void ColorThemeListEntry::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    g.fillAll(backgroundColour);
    g.setColour(textColour);
    g.setFont(juce::Font(0.7f * static_cast<float>(h)));
    const int left = static_cast<int>(0.05 * w);
    g.drawText(juce::String::fromUTF8(group.c_str()) + ": " + juce::String::fromUTF8(key.c_str()), left, 0, w - left,
               h, juce::Justification::centredLeft, true);
}

// The swatch takes the right fifth of the row, inset by a tenth of the height. A row of 600 x 40
// gives a margin of 4 and a strip of 120, so the swatch lies at x = 484 with a size of 112 x 32
// and ends 4 pixels before the edge. The lower limits of 0 keep tiny rows from giving negative
// sizes.
void ColorThemeListEntry::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int m = static_cast<int>(0.1 * h);
    const int d = std::min(w, static_cast<int>(0.2 * w));
    swatch.setBounds(w + m - d, m, std::max(0, d - 2 * m), std::max(0, h - 2 * m));
}

void ColorThemeListEntry::getColorTheme()
{
    colour = ColorThemeManager::getColor(group, key);
    backgroundColour = ColorThemeManager::getColor("Main", "Background Light");
    textColour = ColorThemeManager::getColor("Main", "Text");
    borderColour = ColorThemeManager::getColor("Main", "Borders");
    mouseOverColour = ColorThemeManager::getColor("Misc", "CTM MouseOver");
    swatch.fillColour = colour;
    swatch.hoverBorderColour = ColorThemeManager::getColor("Main", "Highlight");
    swatch.borderColour = ColorThemeManager::getColor("Main", "Background");
    swatch.repaint();
    repaint();
}

ColorThemeListSelector::ColorThemeListSelector()
    : picker(juce::ColourSelector::showColourspace | juce::ColourSelector::showColourAtTop
                 | juce::ColourSelector::editableColour,
             4, 7),
      themeCopy(ColorThemeManager::getInstance().theme)
{
    // The rows first, so that the bar and the overlays lie above the rows that scroll under them.
    if (themeCopy.is_object())
        for (const auto& colours : themeCopy.items())
        {
            // A top-level value that is not an object holds no named colours and gets no rows.
            if (!colours.value().is_object())
                continue;
            for (const auto& colour : colours.value().items())
            {
                auto& entry = *entries.emplace_back(std::make_unique<ColorThemeListEntry>(colours.key(), colour.key()));
                entry.onClick = [this](juce::Colour c, const std::string& g, const std::string& k) {
                    openColorPicker(c, g, k);
                };
                addAndMakeVisible(entry);
                // Stays equal to the number of entries; repositionEntries() derives the scroll
                // distance from it.
                ++count;
            }
        }

    // This connection lets a pick reach the theme; the destructor takes it down again.
    picker.addChangeListener(&ColorThemeManager::getInstance());
    addAndMakeVisible(topBar);
    addChildComponent(picker);

    topBar.title = listTitle;
    topBar.onSave = [this] { saveTheme(); };
    topBar.onEdit = [this] { openHSLComponent(); };

    // The hue fader is an offset in turns with 0 as neutral, the other two are factors with 1 as
    // neutral. The starting values are set silently, so building the panel does not count as an
    // adjustment.
    hslPanel.hueFader.setRange(-0.5, 0.5);
    hslPanel.hueFader.setValue(0.0, juce::dontSendNotification);
    for (auto* fader : { &hslPanel.saturationFader, &hslPanel.lightnessFader })
    {
        fader->setRange(0.0, 2.0);
        fader->setValue(1.0, juce::dontSendNotification);
    }
    hslPanel.onChange = [this] { applyAdjustment(); };
    addChildComponent(hslPanel);
}

ColorThemeListSelector::~ColorThemeListSelector()
{
    // A save dialog this list opened goes with it: its answer has no window left to belong to.
    JsonFileSaver::getInstance().discardChooserOf(this);
    picker.removeChangeListener(&ColorThemeManager::getInstance());
}

void ColorThemeListSelector::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
    g.setColour(juce::Colours::grey);
    g.drawRect(getLocalBounds(), 1);
}

void ColorThemeListSelector::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int barHeight = std::min(h, static_cast<int>(0.1 * h));
    topBar.setBounds(0, 0, w, barHeight);
    picker.setBounds(0, barHeight, w, h - barHeight);
    hslPanel.setBounds(0, barHeight, w, h - barHeight);
    repositionEntries();
}

// Rows are a twentieth of the height and start two rows down, just below the bar. At a height of
// 800 a row is 40 high and the first begins at 80 when scroll is 0. At scroll 1 the last row
// begins at ten row heights, here 400, whatever the count, since (count + 1) - (count - 9) is 10.
void ColorThemeListSelector::repositionEntries()
{
    const int rowHeight = static_cast<int>(0.05 * getHeight());
    const auto r = static_cast<float>(rowHeight);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const float y = r * static_cast<float>(i + 2) - scroll * r * static_cast<float>(count - 9);
        entries[i]->setBounds(0, static_cast<int>(y), getWidth(), rowHeight);
    }
}

// The scroll position is a fraction of the whole distance, not pixels, so it survives a resize. A
// deltaY of 0.5 lowers it by 0.15, and the clamp stops it at either end.
void ColorThemeListSelector::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    scroll = std::clamp(scroll - 0.3f * wheel.deltaY, 0.0f, 1.0f);
    repositionEntries();
    repaint();
}

void ColorThemeListSelector::getColorTheme()
{
    topBar.getColorTheme();
    hslPanel.getColorTheme();
    for (auto& entry : entries)
        entry->getColorTheme();
    picker.setColour(juce::ColourSelector::backgroundColourId, ColorThemeManager::getColor("Main", "Background Light"));
    picker.setColour(juce::ColourSelector::labelTextColourId, ColorThemeManager::getColor("Main", "Text"));
}

void ColorThemeListSelector::openColorPicker(juce::Colour colour, const std::string& group, const std::string& key)
{
    // The picker's change message carries the colour into the theme (the manager listens).
    if (colour != picker.getCurrentColour())
        picker.setCurrentColour(colour.withAlpha(1.0f), juce::sendNotification);

    topBar.title = "Edit: " + juce::String::fromUTF8(group.c_str()) + " " + juce::String::fromUTF8(key.c_str());
    picker.setVisible(true);
    topBar.setVisible(true);
    topBar.repaint();
    topBar.onClose = [this] {
        picker.setVisible(false);
        topBar.title = listTitle;
        repaint();
    };
}

// The snapshot is taken before the panel appears, so the first fader move already has a base. A
// colour edited after this is computed from the snapshot again at the next move.
void ColorThemeListSelector::openHSLComponent()
{
    auto& theme = ColorThemeManager::getInstance();
    theme.snapshot = theme.theme;
    theme.snapshotValid = true;
    hslPanel.setVisible(true);
    topBar.onClose = [this] {
        hslPanel.setVisible(false);
        repaint();
    };
}

// With a lightness fader moved to 2 and then to 0.5, a colour ends at half its snapshot lightness,
// not at its full one. Colours that the snapshot lacks, or whose value cannot be read, keep what
// they have.
void ColorThemeListSelector::applyAdjustment()
{
    auto& theme = ColorThemeManager::getInstance();
    if (!theme.snapshotValid || !theme.theme.is_object())
        return;

    const auto hue = static_cast<float>(hslPanel.hueFader.getValue());
    const auto saturation = static_cast<float>(hslPanel.saturationFader.getValue());
    const auto lightness = static_cast<float>(hslPanel.lightnessFader.getValue());

    // Every step starts from the snapshot, so the adjustments never accumulate.
    for (const auto& colours : theme.theme.items())
    {
        const auto& groupName = colours.key();
        if (!colours.value().is_object() || !theme.snapshot.is_object())
            continue;
        const auto snapshotGroup = theme.snapshot.find(groupName);
        if (snapshotGroup == theme.snapshot.end() || !snapshotGroup->is_object())
            continue;
        for (const auto& colour : colours.value().items())
        {
            const auto original = snapshotGroup->find(colour.key());
            juce::Colour base;
            if (original != snapshotGroup->end() && ColorThemeManager::readColour(*original, base))
                theme.setColor(groupName, colour.key(), adjustColour(base, hue, saturation, lightness), false);
        }
    }

    // Called once after all colours are written, so listeners see the finished set.
    if (theme.onThemeChanged)
        theme.onThemeChanged();
}

// Saves the live theme, not themeCopy, which still holds the colours from when the list was built.
// Passing this list as the owner is what lets the destructor discard an open dialog.
void ColorThemeListSelector::saveTheme()
{
    JsonFileSaver::getInstance().saveWithFileChooser(ColorThemeManager::getInstance().theme, this);
}

// For red 200, green 100, blue 100 the lightness is 150 / 255, about 0.59, and the saturation
// about 0.48; a saturation factor of 2 gives 0.95, and a factor of 3 would stop at 1.
juce::Colour adjustColour(juce::Colour colour, float hueShift, float saturationFactor, float lightnessFactor)
{
    const auto high = static_cast<float>(std::max({ colour.getRed(), colour.getGreen(), colour.getBlue() }));
    const auto low = static_cast<float>(std::min({ colour.getRed(), colour.getGreen(), colour.getBlue() }));
    const float lightness = (high + low) / 2.0f / 255.0f;
    // At lightness 0 or 1 the divisor would be 0, so black and white count as unsaturated.
    const float saturation = (lightness <= 0.0f || lightness >= 1.0f)
                               ? 0.0f
                               : (high - low) / 255.0f / (1.0f - std::abs(2.0f * lightness - 1.0f));

    // Subtracting the floor wraps the hue into one turn in both directions: 0.9 + 0.5 becomes 0.4,
    // and 0 - 0.25 becomes 0.75.
    float hue = colour.getHue() + hueShift;
    hue -= std::floor(hue);

    return juce::Colour::fromHSL(hue, std::min(saturation * saturationFactor, 1.0f),
                                 std::min(lightness * lightnessFactor, 1.0f), 1.0f);
}
} // namespace kvn
