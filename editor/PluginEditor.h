#pragma once

#include "curve_editor/GLLineRenderMode.h"
#include "editor/Curtain.h"
#include "editor/FramePacer.h"
#include "editor/GlobalComponent.h"
#include "editor/GuidedTour.h"
#include "editor/ModulationSection.h"
#include "editor/ProcessingSection.h"
#include "editor/TopBar.h"
#include "presets/PresetManager.h"
#include "presets/PresetSection.h"
#include "presets/SavePresetComponent.h"
#include "toolkit/JsonGuiProvider.h"
#include "toolkit/MenuFeels.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_opengl/juce_opengl.h>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace kvn
{
class QuorvaneAudioProcessor;
class ModulatableKnob;
class ModulationData;
class ColorThemeWindow;
class LayoutHelperWindow;
class AboutSectionWindow;

// The modulatable knobs of the window in the order they were built; not owning.
using ModKnobRegistrar = std::vector<ModulatableKnob*>;

// The plug-in's window. It owns every section of the face, the preset index, the layout
// provider and the OpenGL context on which the selected curve's surface is drawn, and it is that
// context's renderer: the render thread draws the curve area's background and the surface,
// and JUCE composites the painted components over them.
class QuorvaneEditor : public juce::AudioProcessorEditor, public juce::OpenGLRenderer
{
public:
    QuorvaneEditor(QuorvaneAudioProcessor& processor, juce::AudioProcessorValueTreeState& apvts);
    ~QuorvaneEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    // Reloads every section from the parameters and the state trees. Message thread only.
    void refreshFromState();
    void getColorTheme();

    // Tells the user that the OpenGL context is older than 3.0, unless they asked not to be told
    // again; asynchronous: the answer is handled when it comes. Message thread only.
    void warnOpenGLVersionTooLow(int major, int minor);

    // What the editor decides from a new context's answers to its version and line-width queries.
    static bool openGLVersionTooLow(int major);
    static GLLineRenderMode lineRenderModeFor(float largestLineWidth);

    // What the driver of the current context says of itself, and the line mode chosen for it;
    // empty until a context has been made.
    struct OpenGLDriverInfo
    {
        juce::String vendor, renderer, version;
        GLLineRenderMode lineRenderMode = GLLineRenderMode::Lines;
    };
    // Message thread: the render thread hands the driver's answers over when it makes a context.
    OpenGLDriverInfo openGLDriverInfo();
    // A box with the driver's vendor, renderer, version and the line mode, shown without blocking;
    // it goes with the window. Message thread only.
    void showOpenGLDriverInfo();

    // Modulation learn: drops the sections' curtains and arms every registered knob for source.
    void startLearnModulation(ModSource source);
    // Ends modulation learn and lifts every curtain of the window.
    void liftCurtain();
    void registerModKnob(ModulatableKnob* knob);

    // The about box, the theme editor and the layout helper: each opens a window of its own,
    // replacing one of its kind that is still open.
    void openAboutSection();
    void openColorThemeManager();
    void openLayoutHelper();

    QuorvaneAudioProcessor& audioProcessor;
    juce::OpenGLContext openGLContext;
    ModKnobRegistrar modKnobRegistrar;
    ModulationData* modulationData = nullptr;
    ProcessingSection processingSection;
    JsonGuiProvider guiProvider;
    SavePresetComponent savePresetComponent;
    GuidedTour guidedTour;
    PresetManager presetManager;
    PresetSection presetSection;
    GlobalComponent globalComponent;
    TopBar topBar;
    ModulationSection modulationSection;
    std::unique_ptr<ColorThemeWindow> colorThemeWindow;
    std::unique_ptr<LayoutHelperWindow> layoutHelperWindow;
    std::unique_ptr<AboutSectionWindow> aboutSectionWindow;
    Curtain dimCurtain;
    Curtain disabledCurtain;
    MenuFeels menuFeels;
    juce::AudioProcessorValueTreeState& apvts;
    int guiSize = 6;
    std::atomic<bool> texturesDirty { false };
    juce::OpenGLTexture backgroundTexture;
    juce::OpenGLTexture curveAreaTexture;
    juce::Rectangle<int> curveBackgroundBounds;
    juce::Image backgroundImage;
    juce::SpinLock renderStateLock;

private:
    // What the render thread draws with, published by the message thread under renderStateLock:
    // the render thread never reads component geometry or decodes images.
    struct RenderState
    {
        juce::Rectangle<int> curveBackgroundBounds;
        int editorWidth = 0, editorHeight = 0;
        juce::Image background, curveArea;
    };

    void setDisabledCurtainsVisible(bool visible);
    juce::AlertWindow* showAlert(const juce::String& title, const juce::String& message, const juce::String& button1,
                                 const juce::String& button2, juce::MessageBoxIconType icon,
                                 std::function<void(int)> onAnswer);
    void publishRenderState();
    bool renderThreadWantsFrame() const;

    RenderState renderState;
    // Written by the render thread when it makes a context, under renderStateLock.
    OpenGLDriverInfo driverInfo;
    // Made on the message thread before the context starts: the render thread only copies it
    // into what it posts back.
    juce::Component::SafePointer<QuorvaneEditor> safeThis;
    juce::Component::SafePointer<juce::AlertWindow> openGLWarning;
    juce::Component::SafePointer<juce::AlertWindow> openGLDriverBox;
    std::unique_ptr<FramePacer> framePacer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QuorvaneEditor)
};
} // namespace kvn
