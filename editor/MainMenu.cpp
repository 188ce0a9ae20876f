/*
 * Builds the popup, shows it without blocking and turns the chosen id into a call on the editor or
 * the processor. The answer travels from the menu's callback through a guarded editor pointer to a
 * temporary menu object, so the object that opened the popup need not outlive it. Zoom ids carry
 * their value inside the id and are tested before the fixed ids. All of this works on components
 * and belongs on the message thread.
 */
#include "editor/MainMenu.h"

#include "editor/PluginEditor.h"
#include "engine/PluginProcessor.h"
#include "presets/JsonFileSaver.h"
#include "toolkit/ColorThemeManager.h"
#include "toolkit/ConfigFileManager.h"
#include "toolkit/ExternalOpener.h"
#include <BinaryData.h>

namespace kvn
{
namespace
{
struct ZoomItem
{
    int guiSize;
    const char* text;
};

constexpr ZoomItem zoomItems[] = { { 4, "100%" }, { 6, "150%" }, { 8, "200%" }, { 10, "250%" }, { 12, "300%" } };

// A zoom item's id is 100 + its gui_size.
constexpr int zoomIdOffset = 100;

// Compares with the table instead of a range, so 105, which lies between two offered sizes, is no
// zoom id.
bool isZoomId(int id)
{
    for (const auto& item : zoomItems)
        if (item.guiSize + zoomIdOffset == id)
            return true;
    return false;
}
} // namespace

MainMenu::MainMenu(QuorvaneEditor& owner) : editor(owner) {}

juce::PopupMenu MainMenu::build() const
{
    juce::PopupMenu zoomMenu;
    for (const auto& item : zoomItems)
        zoomMenu.addItem(item.guiSize + zoomIdOffset,
                         juce::String(item.text) + (item.guiSize == editor.guiSize ? " *" : ""));

    juce::PopupMenu menu;
    menu.addSubMenu("Zoom", zoomMenu, true);
    menu.addSeparator();
    menu.addItem(initPreset, "Init Preset");
    menu.addSeparator();
    menu.addItem(showManual, "Show Manual");
    menu.addItem(showTutorial, "Show Tutorial");
    menu.addSeparator();
    menu.addItem(about, "About");
    return menu;
}

void MainMenu::show() const
{
    auto menu = build();
    menu.setLookAndFeel(&editor.menuFeels);
    // The editor is the menu's target, so the menu goes away with it; it opens at the button.
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent(&editor)
                             .withTargetScreenArea(editor.topBar.menuButton.getScreenBounds());
    // The callback captures the guarded window and not this: the top bar's handler calls show() on
    // a temporary that is gone once the call returns.
    menu.showMenuAsync(options, [window = juce::Component::SafePointer<QuorvaneEditor>(&editor)](int result) {
        handleResultFor(window, result);
    });
}

void MainMenu::handleResultFor(juce::Component::SafePointer<QuorvaneEditor> window, int result)
{
    if (window != nullptr)
        MainMenu(*window).handleResult(result);
}

void MainMenu::handleResult(int result) const
{
    auto& processor = editor.audioProcessor;

    if (isZoomId(result))
    {
        zoom(result - zoomIdOffset);
        return;
    }

    switch (result)
    {
    case initPreset:
        processor.loadStateFromBinaryData(BinaryData::init_patch_json,
                                          static_cast<size_t>(BinaryData::init_patch_jsonSize));
        break;
    case showManual:
        openExternal(juce::URL(manualFile()));
        break;
    case showTutorial:
        editor.guidedTour.restartTour();
        break;
    case about:
        editor.openAboutSection();
        break;
    case themeEditor:
        editor.openColorThemeManager();
        break;
    case defaultTheme:
        loadTheme(BinaryData::default_theme_json, BinaryData::default_theme_jsonSize);
        break;
    case lightTheme:
        loadTheme(BinaryData::light_theme_json, BinaryData::light_theme_jsonSize);
        break;
    case loadPreset:
        processor.loadStateWithFileChooser();
        break;
    case savePreset:
    {
        // The braces around this case limit the document's scope; without them the later labels
        // would jump over its initialisation, which C++ rejects.
        nlohmann::json document;
        processor.apvtsToJson(document);
        JsonFileSaver::getInstance().saveWithFileChooser(document, &processor);
        break;
    }
    case layoutHelper:
        editor.openLayoutHelper();
        break;
    case openGLDriver:
        editor.showOpenGLDriverInfo();
        break;
    default:
        break;
    }
}

juce::File MainMenu::manualFile()
{
#if JUCE_MAC
    return juce::File("/Library/Audio/Plug-Ins/VST3/QuorvaneManual.pdf");
#else
    return juce::File("/usr/lib/vst3/QuorvaneManual.pdf");
#endif
}

// The window measures 144 by 96 pixels per unit of size, so size 6 gives 864 by 576. Choosing the
// current size again leaves the bounds unchanged, and resized() does not run.
void MainMenu::zoom(int guiSize) const
{
    auto& settings = QuorvaneConfigFileManager::getInstance();
    settings.gui_size = guiSize;
    {
        // The lock ends before setSize(): that call can reach publishRenderState() through
        // resized(), and taking the same non-reentrant spin lock there would hang.
        const juce::SpinLock::ScopedLockType lock(editor.renderStateLock);
        editor.guiSize = guiSize;
    }
    editor.setSize(144 * guiSize, 96 * guiSize);
    editor.refreshFromState();
    settings.saveDataToFile();
}

// The theme lives in a shared manager; loading changes the manager, and the second step makes this
// editor's components fetch the new colours.
void MainMenu::loadTheme(const char* data, int size) const
{
    ColorThemeManager::getInstance().loadFromBinaryData(data, static_cast<size_t>(size));
    editor.getColorTheme();
}
} // namespace kvn
