#pragma once

#include "editor/PluginEditor.h"
#include "engine/PluginProcessor.h"
#include "toolkit/ShownEditor.h"
#include "toolkit/XScreen.h"
#include <gtest/gtest.h>
#include <optional>

// Helpers of the editor window's tests, on a real processor's editor shown on the desktop.
namespace kvn::test::window
{
// Closes the shown editor as a host does and opens a new one on the same processor.
inline void reopen(ShownEditor& shown)
{
    shown.processor->editorBeingDeleted(shown.editor.get());
    shown.editor.reset();
    shown.editor.reset(dynamic_cast<QuorvaneEditor*>(shown.processor->createEditorIfNeeded()));
    shown.editor->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    shown.editor->setVisible(true);
    pumpUntil([&] { return shown.editor->isShowing() && shown.editor->getPeer() != nullptr; }, 2000);
    shown.focus();
}

// The frames the window has rendered: the selected curve's surface draws in every one.
inline int framesOf(const QuorvaneEditor& editor)
{
    const int active = editor.modulationSection.activeCurve.load();
    return editor.modulationSection.curvePanels[active - 1].surface.framesRendered.load();
}

// Waits until the window has rendered more than `since` frames and then stopped rendering: a
// loaded machine may take a while for the frame a change asks for.
inline void settle(QuorvaneEditor& editor, int since = 0)
{
    pumpUntil([&] {
        const int frames = framesOf(editor);
        pump(150);
        return frames > since && framesOf(editor) == frames;
    }, 5000);
}

// What the screen shows of the window, once the window has rendered a frame after this call
// and the frame has been on the screen for a moment.
inline juce::Image screenOf(QuorvaneEditor& editor)
{
    return captureScreenArea(editor.getScreenBounds());
}

// A point of the window where JUCE's hit-testing finds exactly this component (not a child of it
// nor anything stacked above it), searched on a grid over the component.
inline std::optional<juce::Point<int>> pointOn(QuorvaneEditor& editor, juce::Component& target)
{
    const auto area = editor.getLocalArea(&target, target.getLocalBounds());
    for (int fy = 1; fy < 8; ++fy)
        for (int fx = 1; fx < 8; ++fx)
        {
            const juce::Point<int> p(area.getX() + area.getWidth() * fx / 8, area.getY() + area.getHeight() * fy / 8);
            if (editor.getComponentAt(p) == &target)
                return p;
        }
    return std::nullopt;
}

inline bool samePicture(const juce::Image& a, const juce::Image& b)
{
    if (!a.isValid() || a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}
} // namespace kvn::test::window
