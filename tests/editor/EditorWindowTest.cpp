/*
 * Checks the editor window on a real processor, shown on the desktop: its size at each zoom, the
 * curtains that cover parts of it, learn mode, the choices made from the OpenGL context's answers,
 * and two windows open at once. Clicks go to points found by pointOn, so a curtain or button
 * hidden under something else fails the test instead of passing by a direct call. The settings and
 * theme managers are shared by all windows of the process, so tests that change a value there put
 * it back.
 */
#include "EditorWindowFixture.h"
#include "editor/MainMenu.h"
#include "toolkit/ColorThemeManager.h"
#include "toolkit/ModulatableKnob.h"
#include <algorithm>
#include <typeinfo>
#include <vector>

using namespace kvn;
using namespace kvn::test;
using namespace kvn::test::window;

namespace
{
TEST(EditorWindow, OpensAtTheSavedZoomNotResizableAndClearsTheProcessorsPointerWhenClosed)
{
    for (const int zoom : { 4, 6, 8, 10, 12 })
    {
        SCOPED_TRACE(zoom);
        ShownEditor shown(zoom);
        auto& editor = *shown.editor;
        // The layout is 144 by 96 units and the zoom is the pixels per unit: zoom 4 gives 576 by
        // 384, zoom 12 gives 1728 by 1152.
        EXPECT_EQ(editor.getWidth(), 144 * zoom);
        EXPECT_EQ(editor.getHeight(), 96 * zoom);
        EXPECT_EQ(editor.getPeer()->getBounds().getWidth(), 144 * zoom) << "the native window has the size too";
        EXPECT_FALSE(editor.isResizable());
        for (auto* child : editor.getChildren())
            EXPECT_EQ(dynamic_cast<juce::ResizableCornerComponent*>(child), nullptr) << "no resize corner";
        EXPECT_EQ(shown.processor->openEditor, &editor);
        EXPECT_FALSE(editor.guidedTour.isVisible()) << "the tour was taken";

        // A user who has not taken the tour gets it over the whole window.
        QuorvaneConfigFileManager::getInstance().tour_taken = false;
        // This destroys the window that editor refers to, so the checks from here on go through
        // shown.editor.
        reopen(shown);
        EXPECT_TRUE(shown.editor->guidedTour.isVisible());
        EXPECT_EQ(shown.editor->guidedTour.getBounds(), shown.editor->getLocalBounds());
        // Put back for the windows opened after this one, which read the same settings object.
        QuorvaneConfigFileManager::getInstance().tour_taken = true;

        shown.processor->editorBeingDeleted(shown.editor.get());
        shown.editor.reset();
        EXPECT_EQ(shown.processor->openEditor, nullptr);
    }
}

TEST(EditorWindow, PowerOffShowsBothCurtainsWhileThePowerButtonStaysClickable)
{
    ShownEditor shown(8);
    // Switched off before the reopening, so the new window must find the power off when it is
    // built, with no parameter change to tell it.
    shown.processor->apvts.getParameter("enabled")->setValueNotifyingHost(0.0f);
    reopen(shown);
    // Taken only now, because reopen replaced the editor.
    auto& editor = *shown.editor;
    auto& power = editor.globalComponent.powerButton;

    ASSERT_TRUE(editor.disabledCurtain.isVisible());
    ASSERT_TRUE(editor.globalComponent.overlayCurtain.isVisible());

    // A click on the disabled curtain lands on it and changes nothing.
    const auto onCurtain = pointOn(editor, editor.disabledCurtain);
    ASSERT_TRUE(onCurtain.has_value()) << "the disabled curtain is covered";
    click(editor, *onCurtain);
    // Nothing should happen, so there is no condition to wait for: the pump gives a wrong reaction
    // time to show before the checks.
    pump(50);
    EXPECT_TRUE(editor.disabledCurtain.isVisible());
    EXPECT_FALSE(power.getToggleState());

    // The power button lies above both curtains.
    const auto onPower = pointOn(editor, power);
    ASSERT_TRUE(onPower.has_value()) << "the power button is covered";
    click(editor, *onPower);
    EXPECT_TRUE(pumpUntil([&] { return !editor.disabledCurtain.isVisible(); }, 1000));
    EXPECT_FALSE(editor.globalComponent.overlayCurtain.isVisible());
    EXPECT_EQ(shown.processor->apvts.getRawParameterValue("enabled")->load(), 1.0f);

    // The same point serves again: with the curtains down the button is still the topmost
    // component there.
    click(editor, *onPower);
    EXPECT_TRUE(pumpUntil([&] { return editor.disabledCurtain.isVisible(); }, 1000));
    EXPECT_TRUE(editor.globalComponent.overlayCurtain.isVisible());
}

TEST(EditorWindow, DimCurtainClosesTheSaveDialogOnAClick)
{
    ShownEditor shown(8);
    auto& editor = *shown.editor;
    // The dialog and its curtain are shown directly, so the test depends on the curtain's click
    // alone and not on the save button.
    editor.savePresetComponent.setVisible(true);
    editor.dimCurtain.setVisible(true);

    const auto onDim = pointOn(editor, editor.dimCurtain);
    ASSERT_TRUE(onDim.has_value());
    click(editor, *onDim);
    EXPECT_FALSE(editor.dimCurtain.isVisible());
    EXPECT_FALSE(editor.savePresetComponent.isVisible());
}

// The learn curtains of the window: dropped by learn mode, and those lifted when it ends.
struct Curtains
{
    // Holds plain pointers into the editor's sections, so it must not outlive that editor.
    explicit Curtains(QuorvaneEditor& e)
    {
        auto& m = e.modulationSection;
        // Two filters, four curve panels, four selectors and the last three make 13.
        dropped = { &e.processingSection.filter1.curtain, &e.processingSection.filter2.curtain };
        for (auto& panel : m.curvePanels)
            dropped.push_back(&panel.curtain);
        for (auto& selector : m.curveSelectors)
            dropped.push_back(&selector.curtain);
        dropped.push_back(&m.stereoSelector.curtain);
        dropped.push_back(&e.topBar.curtain);
        dropped.push_back(&e.globalComponent.curtain);

        // Lifting reaches further than dropping: two more curtains on each of the four panels,
        // plus the dim and disabled ones, make 13 + 8 + 2 = 23.
        lifted = dropped;
        for (auto& panel : m.curvePanels)
        {
            lifted.push_back(&panel.topBar.curtain);
            lifted.push_back(&panel.sideBar.curtain);
        }
        lifted.push_back(&e.dimCurtain);
        lifted.push_back(&e.disabledCurtain);
    }

    std::vector<Curtain*> dropped, lifted;
};

TEST(EditorWindow, LearnDropsExactlyTheSectionCurtainsAndAClickOnAnyEndsIt)
{
    ShownEditor shown(8);
    auto& editor = *shown.editor;
    const Curtains curtains(editor);
    ASSERT_EQ(curtains.dropped.size(), 13u);
    ASSERT_EQ(curtains.lifted.size(), 23u);

    // Knobs of a section of the test's own, registered as the panels register theirs.
    ModulatableKnob cutoff(ModDestination::Filter1Freq, editor, true), rate(ModDestination::MSEG1Rate, editor, false);
    editor.registerModKnob(&cutoff);
    // A null knob is accepted, and the loops over the registrar below skip null entries.
    editor.registerModKnob(nullptr);
    editor.registerModKnob(&rate);
    EXPECT_EQ(cutoff.modulationData, &shown.processor->modulationData);

    // True only if every registered knob is in learn mode 1 for this very source; one knob left on
    // the former source is enough to fail it.
    const auto armedFor = [&](ModSource source) {
        for (auto* knob : editor.modKnobRegistrar)
            if (knob != nullptr && (knob->learnMode != 1 || knob->learnSource != source))
                return false;
        return true;
    };
    const auto disarmed = [&] {
        for (auto* knob : editor.modKnobRegistrar)
            if (knob != nullptr && knob->learnMode != 0)
                return false;
        return true;
    };

    editor.startLearnModulation(ModSource::MSEG2);
    // Walks the longer list, so the ten curtains that learn mode must leave alone are checked to
    // be hidden as well.
    for (auto* curtain : curtains.lifted)
    {
        const bool dropped = std::find(curtains.dropped.begin(), curtains.dropped.end(), curtain) != curtains.dropped.end();
        EXPECT_EQ(curtain->isVisible(), dropped) << "curtain " << (curtain - curtains.lifted.front());
    }
    EXPECT_FALSE(editor.presetSection.curtain.isVisible()) << "the preset browser stays as it was";
    EXPECT_TRUE(armedFor(ModSource::MSEG2));

    // A second source re-arms the knobs; no curtain moves.
    editor.startLearnModulation(ModSource::MSEG4);
    EXPECT_TRUE(armedFor(ModSource::MSEG4));
    for (auto* curtain : curtains.dropped)
        EXPECT_TRUE(curtain->isVisible());

    // A click on any dropped curtain the user can reach (those of the curve panels not selected
    // are hidden with their panels; a section not laid out yet has no area) ends learn mode.
    int clicked = 0;
    for (auto* curtain : curtains.dropped)
    {
        // Each click ends learn mode, so it is started afresh for every curtain.
        editor.startLearnModulation(ModSource::MSEG2);
        if (!curtain->isShowing() || curtain->getScreenBounds().isEmpty())
            continue;
        // pointOn tries a 7 by 7 grid and needs just one free point, so a curtain may be partly
        // covered. The centre only serves to name the covering component when no point is free.
        const auto at = pointOn(editor, *curtain);
        const auto centre = editor.getLocalArea(curtain, curtain->getLocalBounds()).getCentre();
        ASSERT_TRUE(at.has_value()) << "the dropped curtain of a " << typeid(*curtain->getParentComponent()).name()
                                    << " is covered by a " << typeid(*editor.getComponentAt(centre)).name();
        click(editor, *at);
        ++clicked;
        // One click must lift all 23 curtains, not just the one that was hit.
        for (auto* c : curtains.lifted)
            EXPECT_FALSE(c->isVisible());
        EXPECT_TRUE(disarmed());
    }
    EXPECT_GE(clicked, 5) << "at least two filter panels, the selected curve panel, top bar and global section";

    // Ending learn mode also lifts the editor's dim and disabled curtains.
    editor.startLearnModulation(ModSource::MSEG1);
    editor.dimCurtain.setVisible(true);
    editor.disabledCurtain.setVisible(true);
    // Called directly, since a click could reach only the topmost of the curtains now stacked.
    editor.liftCurtain();
    for (auto* c : curtains.lifted)
        EXPECT_FALSE(c->isVisible());
    EXPECT_TRUE(disarmed());

    // The registrar holds plain pointers, and the two knobs are destroyed before the editor
    // because they were declared after it. Emptying it keeps the editor from closing with pointers
    // to knobs that are gone.
    editor.modKnobRegistrar.clear();
}

TEST(EditorWindow, ChoosesTheWarningAndTheLineModeFromTheContextsAnswers)
{
    const std::pair<int, bool> versions[] = { { 0, true }, { 1, true }, { 2, true }, { 3, false }, { 4, false } };
    // Only the major version counts, and 3 is the first that passes without a warning.
    for (const auto& [major, warns] : versions)
        EXPECT_EQ(QuorvaneEditor::openGLVersionTooLow(major), warns) << "major " << major;

    const std::pair<float, GLLineRenderMode> widths[] = { { 0.0f, GLLineRenderMode::FakeAA },
                                                          { 1.0f, GLLineRenderMode::FakeAA },
                                                          { 2.5f, GLLineRenderMode::FakeAA },
                                                          { 2.99f, GLLineRenderMode::FakeAA },
                                                          { 3.0f, GLLineRenderMode::Lines },
                                                          { 255.0f, GLLineRenderMode::Lines } };
    // The widest line the context offers decides: 2.99 still gets FakeAA, exactly 3.0 gets Lines.
    for (const auto& [width, mode] : widths)
        EXPECT_EQ(QuorvaneEditor::lineRenderModeFor(width), mode) << "widest line " << width;
}

TEST(EditorWindow, TwoOpenWindowsKeepTheirOwnZoomAndTheThemeReachesTheOneStillOpen)
{
    ShownEditor first(8);
    ShownEditor second(12);
    auto& themes = ColorThemeManager::getInstance();
    // Kept to show that the first window's inner layout, and not only its outer size, ignores the
    // other window's zoom.
    const auto knobBounds = first.editor->processingSection.filter1.freqKnob.getBounds();

    // Zooming the second window leaves the first as it was laid out.
    MainMenu(*second.editor).handleResult(MainMenu::zoom100);
    // The second window goes from zoom 12 to 4, 1728 to 576 pixels wide, while the first stays at
    // 8 times 144, which is 1152.
    EXPECT_EQ(second.editor->getWidth(), 576);
    EXPECT_EQ(first.editor->guiSize, 8);
    EXPECT_EQ(first.editor->getWidth(), 1152);
    EXPECT_EQ(first.editor->processingSection.filter1.freqKnob.getBounds(), knobBounds);

    // The window opened last takes the theme changes; the first closing does not take them away.
    first.processor->editorBeingDeleted(first.editor.get());
    first.editor.reset();
    ASSERT_TRUE(themes.onThemeChanged != nullptr);
    // The theme manager has room for one callback, and the owner beside it tells whose it is. A
    // closing window may clear the callback only if it is the owner, which the first no longer is.
    EXPECT_EQ(themes.onThemeChangedOwner, second.editor.get());
    const auto original = ColorThemeManager::getColor("Main", "Text");
    themes.setColor("Main", "Text", juce::Colours::red, true);
    EXPECT_EQ(second.editor->topBar.patchSelector.textColour, juce::Colours::red) << "the open window was recoloured";
    // The second window still listens here, so it gets its old text colour back too.
    themes.setColor("Main", "Text", original, true);

    second.processor->editorBeingDeleted(second.editor.get());
    second.editor.reset();
    // This time the owner itself closed, so both must be empty: a callback left behind would reach
    // into a deleted window at the next theme change.
    EXPECT_TRUE(themes.onThemeChanged == nullptr);
    EXPECT_EQ(themes.onThemeChangedOwner, nullptr);
}
} // namespace
