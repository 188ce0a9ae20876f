#include "editor/PluginEditor.h"

#include "engine/PluginProcessor.h"
#include "toolkit/AboutSection.h"
#include "toolkit/ColorThemeManager.h"
#include "toolkit/ColorThemeWindow.h"
#include "toolkit/ConfigFileManager.h"
#include "toolkit/LayoutHelper.h"
#include "toolkit/ModulatableKnob.h"
#include <BinaryData.h>

namespace kvn
{
namespace
{
const char* layoutData()
{
    return BinaryData::GuiData_json;
}

size_t layoutSize()
{
    return static_cast<size_t>(BinaryData::GuiData_jsonSize);
}
} // namespace

QuorvaneEditor::QuorvaneEditor(QuorvaneAudioProcessor& processor, juce::AudioProcessorValueTreeState& state)
    : juce::AudioProcessorEditor(processor),
      audioProcessor(processor),
      modulationData(&processor.modulationData),
      processingSection(*this, state),
      guiProvider(guiSize, layoutData(), layoutSize()),
      savePresetComponent(*this, state),
      guidedTour(*this),
      presetSection(*this, state),
      globalComponent(*this, state),
      topBar(*this, state, processor),
      modulationSection(processor, *this, state, openGLContext),
      apvts(state)
{
    openGLContext.setOpenGLVersionRequired(juce::OpenGLContext::openGL3_2);
    setOpaque(false);
    openGLContext.setContinuousRepainting(true);
    openGLContext.setRenderer(this);
    openGLContext.attachTo(*this);
    if (auto* peer = getPeer())
        peer->setCurrentRenderingEngine(0);

    // The main menu is sized by this window's zoom, not by another instance's.
    menuFeels.setZoomSource(&guiSize);
    getColorTheme();
    ColorThemeManager::getInstance().onThemeChanged = [this] { getColorTheme(); };

    addAndMakeVisible(globalComponent);
    addAndMakeVisible(topBar);
    addAndMakeVisible(modulationSection);
    addAndMakeVisible(processingSection);
    addChildComponent(dimCurtain);
    addChildComponent(disabledCurtain);
    addChildComponent(savePresetComponent);
    addChildComponent(presetSection);
    addChildComponent(guidedTour);
    guidedTour.setVisible(!QuorvaneConfigFileManager::getInstance().tour_taken);

    globalComponent.onPower = [this](bool on) { setDisabledCurtainsVisible(!on); };
    dimCurtain.onClick = [this] {
        savePresetComponent.setVisible(false);
        dimCurtain.setVisible(false);
    };

    guiSize = QuorvaneConfigFileManager::getInstance().gui_size;
    setSize(144 * guiSize, 96 * guiSize);

    refreshFromState();

    for (juce::Component* c : std::initializer_list<juce::Component*> { &disabledCurtain, &globalComponent,
                                                                       &presetSection, &dimCurtain,
                                                                       &savePresetComponent, &guidedTour })
        c->toFront(false);

    setResizable(false, false);

    for (auto& selector : modulationSection.curveSelectors)
        selector.setModulationData(modulationData);
    modulationSection.stereoSelector.setModulationData(modulationData);
}

QuorvaneEditor::~QuorvaneEditor()
{
    modulationData->triggers.clear();
    audioProcessor.openEditor = nullptr;
    openGLContext.detach();
    ColorThemeManager::getInstance().onThemeChanged = nullptr;
}

void QuorvaneEditor::refreshFromState()
{
    topBar.APVTSToGUI(apvts);
    processingSection.filter1.APVTSToGUI(apvts);
    processingSection.filter2.APVTSToGUI(apvts);
    modulationSection.APVTSToGUI(apvts);

    for (auto* knob : modKnobRegistrar)
        if (knob != nullptr)
            knob->checkIsBeingModulated();

    presetSection.APVTSToGUI(apvts);
    setDisabledCurtainsVisible(!globalComponent.powerButton.getToggleState());
}

void QuorvaneEditor::setDisabledCurtainsVisible(bool visible)
{
    disabledCurtain.setVisible(visible);
    globalComponent.overlayCurtain.setVisible(visible);
}

void QuorvaneEditor::getColorTheme()
{
    guidedTour.getColorTheme();
    topBar.getColorTheme();
    dimCurtain.getColorTheme();
    disabledCurtain.getColorTheme();
    modulationSection.getColorTheme();
    processingSection.getColorTheme();
    savePresetComponent.getColorTheme();
    presetSection.getColorTheme();
    globalComponent.getColorTheme();
    menuFeels.getColorTheme();
    repaint();
}

void QuorvaneEditor::startLearnModulation(ModSource source)
{
    for (auto* knob : modKnobRegistrar)
    {
        if (knob == nullptr)
            continue;
        knob->learnSource = source;
        knob->learnMode = 1;
        knob->repaint();
    }

    processingSection.filter1.dropCurtain();
    processingSection.filter2.dropCurtain();
    for (auto& panel : modulationSection.curvePanels)
        panel.dropCurtain();
    for (auto& selector : modulationSection.curveSelectors)
        selector.dropCurtain();
    modulationSection.stereoSelector.dropCurtain();
    topBar.dropCurtain();
    globalComponent.dropCurtain();
}

void QuorvaneEditor::liftCurtain()
{
    processingSection.filter1.liftCurtain();
    processingSection.filter2.liftCurtain();
    for (auto& panel : modulationSection.curvePanels)
        panel.liftCurtain();
    for (auto& selector : modulationSection.curveSelectors)
        selector.liftCurtain();
    modulationSection.stereoSelector.liftCurtain();
    topBar.liftCurtain();
    globalComponent.liftCurtain();
    dimCurtain.setVisible(false);
    // Whatever ended learn mode, a switched-off plug-in stays covered.
    disabledCurtain.setVisible(!globalComponent.powerButton.getToggleState());

    for (auto* knob : modKnobRegistrar)
        if (knob != nullptr)
            knob->learnMode = 0;
}

void QuorvaneEditor::registerModKnob(ModulatableKnob* knob)
{
    modKnobRegistrar.push_back(knob);
    if (knob != nullptr)
        knob->modulationData = modulationData;
}

void QuorvaneEditor::paint(juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImageAt(backgroundImage, 0, 0);
}

void QuorvaneEditor::resized()
{
    guidedTour.setBounds(getLocalBounds());
    backgroundImage = guiProvider.getImage("Face_background_1");
    disabledCurtain.setBounds(guiProvider.getFloatBounds("DisabledCurtain").toNearestIntEdges());
    dimCurtain.setBounds(getLocalBounds());
    savePresetComponent.setBounds(guiProvider.getBounds("SavePreset", false));
    presetSection.setBounds(guiProvider.getBounds("PresetSection", false));
    topBar.setBounds(guiProvider.getBounds("TopBar", false));
    processingSection.setBounds(guiProvider.getBounds("ProcessingSection", false));
    modulationSection.setBounds(guiProvider.getBounds("ModulationSection", false));
    globalComponent.setBounds(guiProvider.getBounds("GlobalSection", false));

    curveBackgroundBounds = guiProvider.getBounds("MsegEditorBackground", false);
    publishRenderState();
}

void QuorvaneEditor::publishRenderState()
{
    // Decoded here, on the message thread: the render thread only uploads what it is handed.
    RenderState next;
    next.curveBackgroundBounds = curveBackgroundBounds;
    next.editorWidth = getWidth();
    next.editorHeight = getHeight();
    next.background = guiProvider.getImage("screen_back_1_1");
    const auto curveArea = guiProvider.getFloatBounds("MsegEditor").toNearestIntEdges()
                               - curveBackgroundBounds.getPosition();
    const auto texture = guiProvider.getImage("GlTexture");
    if (texture.isValid())
        next.curveArea = texture.getClippedImage(curveArea.getIntersection(texture.getBounds()));

    {
        const juce::SpinLock::ScopedLockType lock(renderStateLock);
        std::swap(renderState, next);
    }
    texturesDirty.store(true, std::memory_order_release);
}

void QuorvaneEditor::newOpenGLContextCreated()
{
    using namespace juce::gl;

    for (auto& panel : modulationSection.curvePanels)
        panel.surface.newOpenGLContextCreated(GLLineRenderMode::Lines);
    texturesDirty.store(true, std::memory_order_release);
}

void QuorvaneEditor::renderOpenGL()
{
    using namespace juce::gl;

    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    RenderState frame;
    {
        const juce::SpinLock::ScopedLockType lock(renderStateLock);
        frame = renderState;
    }

    if (texturesDirty.exchange(false, std::memory_order_acquire))
    {
        backgroundTexture.release();
        if (frame.background.isValid())
            backgroundTexture.loadImage(frame.background);
        curveAreaTexture.release();
        if (frame.curveArea.isValid())
            curveAreaTexture.loadImage(frame.curveArea);
    }

    if (backgroundTexture.getTextureID() != 0)
    {
        backgroundTexture.bind();
        openGLContext.copyTexture(frame.curveBackgroundBounds, frame.curveBackgroundBounds,
                                  frame.editorWidth, frame.editorHeight, false);
        backgroundTexture.unbind();
    }

    curveAreaTexture.bind();
    const int active = modulationSection.activeCurve.load(std::memory_order_acquire);
    if (active >= 1 && active <= 4)
        modulationSection.curvePanels[active - 1].surface.renderOpenGL();
    curveAreaTexture.unbind();
}

void QuorvaneEditor::openGLContextClosing()
{
    backgroundTexture.release();
    curveAreaTexture.release();
    for (auto& panel : modulationSection.curvePanels)
        panel.surface.freeAllContextObjects();
}
} // namespace kvn
