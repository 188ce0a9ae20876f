#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvn
{
class QuorvaneEditor;

// The window's main menu, opened by the top bar's menu button: the zoom, the initial preset,
// the manual, the tour and the about box. It is built anew for every opening, so the zoom items
// always mark the current size, and shown without blocking: the choice is carried out in the
// menu's callback, and only if the editor still exists by then.
class MainMenu
{
public:
    enum ItemId
    {
        zoom100 = 104,
        zoom150 = 106,
        zoom200 = 108,
        zoom250 = 110,
        zoom300 = 112,
        initPreset = 3000,
        showManual = 5000,
        showTutorial = 5100,
        about = 6000,
        // Kept for development; no item of the menu offers them.
        themeEditor = 1000,
        defaultTheme = 1010,
        lightTheme = 1020,
        loadPreset = 2000,
        savePreset = 2500,
        layoutHelper = 4000,
        openGLDriver = 5700,
    };

    explicit MainMenu(QuorvaneEditor& editor);

    juce::PopupMenu build() const;
    // Opens the menu below the menu button and returns at once.
    void show() const;
    // Carries out a choice; 0 (the menu was dismissed) and unknown ids do nothing.
    void handleResult(int result) const;
    // What the shown menu does with its answer, which may come after the editor has gone: then
    // nothing.
    static void handleResultFor(juce::Component::SafePointer<QuorvaneEditor> editor, int result);

    // The user manual, installed beside the plug-in bundles.
    static juce::File manualFile();

private:
    void zoom(int guiSize) const;
    void loadTheme(const char* data, int size) const;

    QuorvaneEditor& editor;
};
} // namespace kvn
