/*
 * Extends a knob with modulation: presses and drags either edit a routing's amount, open the
 * routing menu or fall through to the ordinary knob. The routing list is the authority, and
 * isModulated is a cached answer from it that checkIsBeingModulated refreshes together with the
 * repaint timer. While the timer runs, each tick compares the two shared display values with those
 * the last paint recorded and asks for a repaint if they differ. Code that changes routings
 * elsewhere has to call checkIsBeingModulated, or arcs and timer keep the old state.
 */
#include "toolkit/ModulatableKnob.h"

#include "editor/PluginEditor.h"
#include "engine/ModulationData.h"
#include "toolkit/ColorThemeManager.h"
#include "toolkit/ConfigFileManager.h"
#include <cmath>
#include <cstring>

namespace kvn
{
namespace
{
// The proportion of the range a value takes, 0 for a range that gives none.
double proportionOf(juce::Slider& slider, double value)
{
    // A range whose ends coincide can yield zero divided by zero. The limit alone would let that
    // NaN through, and it would end up in the angles of a path.
    const double p = slider.valueToProportionOfLength(value);
    return std::isfinite(p) ? juce::jlimit(0.0, 1.0, p) : 0.0;
}

void strokeArc(juce::Graphics& g, float centreX, float centreY, float radius, float from, float to,
               const juce::PathStrokeType& stroke)
{
    // An end angle below the start is fine and gives an arc drawn backwards; an empty sweep is
    // skipped.
    if (from == to)
        return;
    juce::Path arc;
    arc.addCentredArc(centreX, centreY, radius, radius, 0.0f, from, to, true);
    g.strokePath(arc, stroke);
}
} // namespace

ModulatableKnob::ModulatableKnob(ModDestination dst, QuorvaneEditor& owner, bool isBig)
    : Knob(owner, isBig), destination(dst)
{
    // The lower rate makes the timer tick every 66 ms in this host instead of every 16 ms.
    if (juce::PluginHostType().isAbletonLive())
        repaintRate = 15.0f;
    menuFeels.setZoomSource(&editor.guiSize);
    // During construction this runs this class's version, not an override in a subclass.
    getColorTheme();
}

ModulatableKnob::~ModulatableKnob()
{
    stopTimer();
}

void ModulatableKnob::checkIsBeingModulated()
{
    // Without a routing list the knob counts as unmodulated, which also stops the timer.
    isModulated = modulationData != nullptr && !modulationData->getModulationSourcesForDestination(destination).empty();
    if (isModulated)
        startRepaintTimer();
    else
        stopTimer();
    repaint();
    // Called on every check, even if the answer is unchanged. The callback is not tested for being
    // empty, so it must stay callable; the default does nothing.
    onModulationChange();
}

void ModulatableKnob::startRepaintTimer()
{
    // The fraction is dropped first, so a rate below 1 stops the timer instead of dividing by
    // zero.
    const int rate = static_cast<int>(repaintRate);
    if (rate < 1)
        stopTimer();
    else
        startTimer(1000 / rate);
}

void ModulatableKnob::timerCallback()
{
    // Paint draws no modulation arcs without both values, so there is nothing to compare.
    if (displayValueLeft == nullptr || displayValueRight == nullptr)
        return;
    // Compared bit for bit: a value that stays NaN is no change either.
    const auto moved = [](float drawn, const std::atomic<float>& now) {
        const float value = now.load(std::memory_order_relaxed);
        return std::memcmp(&drawn, &value, sizeof value) != 0;
    };
    // The drawn values start as NaN, so the first tick with ordinary numbers repaints.
    if (moved(drawnLeft, *displayValueLeft) || moved(drawnRight, *displayValueRight))
        repaint();
}

juce::PopupMenu ModulatableKnob::buildModulationMenu(const std::vector<ModSource>& sources) const
{
    juce::PopupMenu menu;
    // Two sources give the ids 10000 and 10001 for editing, 20000 and 20001 for clearing, and
    // 30000 for clearing both. With a single source the last entry would only repeat the clear
    // item, so it is left out.
    const int count = static_cast<int>(sources.size());
    for (int i = 0; i < count; ++i)
        menu.addItem(editItemBase + i, "Edit modulation " + getModSourceName(sources[(size_t) i]));
    menu.addSeparator();
    for (int i = 0; i < count; ++i)
        menu.addItem(clearItemBase + i, "Clear modulation " + getModSourceName(sources[(size_t) i]));
    if (count >= 2)
    {
        menu.addSeparator();
        menu.addItem(clearAllItem, "Clear all modulations");
    }
    return menu;
}

void ModulatableKnob::handleModulationMenuResult(int result, const std::vector<ModSource>& sources)
{
    if (modulationData == nullptr)
        return;

    const int count = static_cast<int>(sources.size());
    // The id minus its base is the index into the same list the menu was built from: 20001 clears
    // the routing of the second source. A dismissed menu returns 0, which matches no block and
    // changes nothing.
    if (result >= editItemBase && result < editItemBase + count)
    {
        editor.startLearnModulation(sources[(size_t) (result - editItemBase)]);
        return;
    }

    if (result >= clearItemBase && result < clearItemBase + count)
        modulationData->deleteModulation(sources[(size_t) (result - clearItemBase)], destination);
    else if (result == clearAllItem)
        for (const auto source : sources)
            modulationData->deleteModulation(source, destination);
    else
        return;

    // Read back rather than inferred from the menu's list: the list may have changed since.
    checkIsBeingModulated();
}

void ModulatableKnob::showModulationMenu(const std::vector<ModSource>& sources, juce::Point<int> screen)
{
    auto menu = buildModulationMenu(sources);
    menu.setLookAndFeel(&menuFeels);
    // The menu returns at once and its answer comes later, when the knob may be gone, hence the
    // weak pointer. The sources are captured by value, so the ids still match the entries shown.
    juce::Component::SafePointer<ModulatableKnob> safe(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this).withTargetScreenArea(
                           { screen.x, screen.y, 1, 1 }),
                       [safe, sources](int result)
                       {
                           if (auto* knob = safe.getComponent())
                               knob->handleModulationMenuResult(result, sources);
                       });
}

void ModulatableKnob::mouseDown(const juce::MouseEvent& e)
{
    if (learnMode == 1)
    {
        if (modulationData == nullptr)
            return;
        dragStartY = e.y;
        // The current amount is read and written back, which creates a missing routing and leaves
        // an existing one at its amount. The drag then works from this starting amount.
        amountAtPress = modulationData->getModulationAmount(learnSource, destination);
        modulationData->createOrEditModulation(learnSource, destination, amountAtPress);
        repaint();
        // Set directly, without a query, since the routing has just been written; the timer has to
        // start with it, as checkIsBeingModulated does.
        isModulated = true;
        startRepaintTimer();
        onModulationChange();
        return;
    }

    // Control-click with the left button is not a right-click here.
    if (e.mods.isRightButtonDown() && modulationData != nullptr)
    {
        const auto sources = modulationData->getModulationSourcesForDestination(destination);
        // A right-click on a knob that no routing reaches goes on to the ordinary knob.
        if (!sources.empty())
        {
            showModulationMenu(sources, e.getScreenPosition());
            return;
        }
    }

    Knob::mouseDown(e);
}

float ModulatableKnob::learnDragAmount(const juce::MouseEvent& e) const
{
    // Screen y grows downwards, so this order makes an upward drag positive. At zoom 8 a change of
    // 1.0 takes about 267 pixels, and 133 pixels up add about 0.5.
    const auto pixels = static_cast<float>(dragStartY - e.y);
    return static_cast<float>(static_cast<double>(pixels) / (settingsGuiSize * unitsPerAmount));
}

void ModulatableKnob::mouseDrag(const juce::MouseEvent& e)
{
    if (learnMode == 1)
    {
        if (modulationData == nullptr)
            return;
        // Computed from the amount at the press and the whole distance, not from the previous drag
        // event, so rounding does not build up and returning to the start restores the amount.
        modulationData->createOrEditModulation(learnSource, destination,
                                               amountAtPress + learnDragAmount(e));
        repaint();
        return;
    }

    // A disabled knob ignores ordinary drags, while a learn drag above still works on it.
    if (isEnabled())
        Knob::mouseDrag(e);
}

void ModulatableKnob::mouseUp(const juce::MouseEvent& e)
{
    if (learnMode != 1)
    {
        Knob::mouseUp(e);
        return;
    }

    auto& settings = QuorvaneConfigFileManager::getInstance();
    // The flag is stored once, by the first learn drag that ends more than 0.2 from its start,
    // about 54 pixels at zoom 8. Later drags find it set and write no file.
    if (modulationData != nullptr && std::abs(learnDragAmount(e)) > 0.2 && !settings.was_modulated)
    {
        settings.was_modulated = true;
        settings.saveDataToFile();
    }
    editor.liftCurtain();
}

void ModulatableKnob::mouseExit(const juce::MouseEvent&)
{
    onMouseExit();
}

bool ModulatableKnob::isBipolar(ModSource source) const
{
    // Reads the routing list without a null test, so callers must have made it, as paint does
    // before drawLearnArc. Sources without a case of their own count as bipolar.
    switch (source)
    {
        case ModSource::MSEG1: return modulationData->isBipolar[0];
        case ModSource::MSEG2: return modulationData->isBipolar[1];
        case ModSource::MSEG3: return modulationData->isBipolar[2];
        case ModSource::MSEG4: return modulationData->isBipolar[3];
        case ModSource::Stereo: return false;
        case ModSource::None: break;
    }
    return true;
}

void ModulatableKnob::paint(juce::Graphics& g)
{
    const auto rotary = getRotaryParameters();
    const float valueAngle = rotary.startAngleRadians
                             + static_cast<float>(proportionOf(*this, getValue()))
                                   * (rotary.endAngleRadians - rotary.startAngleRadians);

    drawGuides(g);

    if (learnMode == 1 && modulationData != nullptr && modulationData->hasModulation(learnSource, destination))
        drawLearnArc(g, valueAngle);

    if (isModulated && modulationData != nullptr && displayValueLeft != nullptr && displayValueRight != nullptr)
    {
        // Each value is loaded once and the same copy is drawn and recorded. A second load could
        // record a value that was not drawn, and the timer would then miss the change.
        const float left = displayValueLeft->load(std::memory_order_relaxed);
        const float right = displayValueRight->load(std::memory_order_relaxed);
        drawnLeft = left;
        drawnRight = right;
        const auto value = static_cast<float>(getValue());

        // The arc that reaches farther from the value lies underneath.
        if (left == right)
            drawModulationArc(g, modArcColour, left, valueAngle);
        else if ((value < left) != (left > right))
        {
            // With value 0.2, left 0.5 and right 0.8, the right arc is longer and goes first, so
            // the left one stays visible on top. If the two lie on opposite sides of the value
            // they do not overlap and the order is immaterial.
            drawModulationArc(g, modArcColour2, right, valueAngle);
            drawModulationArc(g, modArcColour, left, valueAngle);
        }
        else
        {
            drawModulationArc(g, modArcColour, left, valueAngle);
            drawModulationArc(g, modArcColour2, right, valueAngle);
        }
    }

    // The picture comes last and so covers whatever guides and arcs lie beneath it.
    drawFilmstripFrame(g);
}

void ModulatableKnob::drawLearnArc(juce::Graphics& g, float valueAngle)
{
    const auto rotary = getRotaryParameters();
    const float start = rotary.startAngleRadians;
    const float end = rotary.endAngleRadians;
    // The amount is a share of the whole travel: from 70 percent, an amount of 0.5 would reach 120
    // and is cut at the end of the range. For a bipolar source the mirrored arc below runs back to
    // 20 percent.
    const float sweep = modulationData->getModulationAmount(learnSource, destination) * (end - start);
    const float radius = radiusFactor * static_cast<float>(getWidth()) * 1.225f;
    const juce::PathStrokeType stroke(static_cast<float>(minSide) * 0.03f, juce::PathStrokeType::mitered,
                                      juce::PathStrokeType::butt);
    const auto colour = learnSource == ModSource::Stereo ? modArcColour2 : modArcColour;

    g.setColour(colour);
    strokeArc(g, centreX, centreY, radius, valueAngle, juce::jlimit(start, end, valueAngle + sweep), stroke);

    if (isBipolar(learnSource))
    {
        g.setColour(colour.withAlpha(static_cast<juce::uint8>(0x66)));
        strokeArc(g, centreX, centreY, radius, valueAngle, juce::jlimit(start, end, valueAngle - sweep), stroke);
    }
}

void ModulatableKnob::drawModulationArc(juce::Graphics& g, juce::Colour colour, float value, float valueAngle)
{
    if (!std::isfinite(value))
        return;

    const auto rotary = getRotaryParameters();
    // The modulated value may lie outside the knob's range: on a range of 0 to 10, a value of 12
    // draws the arc to the end position. NaN and infinity were turned away above.
    const double clamped = juce::jlimit(getMinimum(), getMaximum(), static_cast<double>(value));
    const float to = rotary.startAngleRadians
                     + static_cast<float>(proportionOf(*this, clamped))
                           * (rotary.endAngleRadians - rotary.startAngleRadians);
    const float side = static_cast<float>(minSide);

    g.setColour(inactive ? colour.withAlpha(static_cast<juce::uint8>(0x8C)) : colour);
    strokeArc(g, centreX, centreY, 0.32f * side, valueAngle, to,
              juce::PathStrokeType(0.023f * side, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}

void ModulatableKnob::resized()
{
    Knob::resized();
    settingsGuiSize = editor.guiSize;
}

void ModulatableKnob::getColorTheme()
{
    Knob::getColorTheme();
    // The menu look keeps its own copies of the colours, so without this call the menu would stay
    // in the old theme.
    menuFeels.getColorTheme();
    modArcColour = ColorThemeManager::getColor("Knobs", "Mod Indicator");
    modArcColour2 = ColorThemeManager::getColor("Knobs", "Mod Indicator2");
    repaint();
}
} // namespace kvn
