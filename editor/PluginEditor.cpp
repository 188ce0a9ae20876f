/*
 * Assembles the plug-in window and passes data between the message thread, which owns the
 * components, and the OpenGL thread, which draws the curve screen beneath them.
 * publishRenderState() prepares images and sizes, swaps them in under a spin lock and raises an
 * atomic flag that renderOpenGL() consumes; driver details travel back under the same lock.
 * refreshFromState() brings the sections and curtains in line with the stored state. Learn mode
 * starts in startLearnModulation() and ends in liftCurtain(). The context must be detached before
 * the panels and textures are destroyed.
 */
#include "editor/PluginEditor.h"

#include "editor/MainMenu.h"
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

// The sections receive *this while the editor is still being built. Their constructors may keep
// the reference, but cannot rely on editor members that are declared after them.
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
    // Made here, on the message thread, because newOpenGLContextCreated() copies it on the render
    // thread; setting up the first weak reference there could race with other uses.
    safeThis = this;
    // The version and the renderer have to be set before attachTo(), while no native context
    // exists yet.
    openGLContext.setOpenGLVersionRequired(juce::OpenGLContext::openGL3_2);
    setOpaque(false);
    // Frames are rendered on demand by the frame pacer, never flat out.
    openGLContext.setContinuousRepainting(false);
    openGLContext.setRenderer(this);
    openGLContext.attachTo(*this);
    if (auto* peer = getPeer())
        peer->setCurrentRenderingEngine(0);

    // The main menu is sized by this window's zoom, not by another instance's.
    menuFeels.setZoomSource(&guiSize);
    getColorTheme();
    // The manager is shared by all open editors and has a single callback slot, which the latest
    // editor takes over. The owner mark lets a closing editor clear the slot just when it is still
    // its own.
    auto& themes = ColorThemeManager::getInstance();
    themes.onThemeChanged = [this] { getColorTheme(); };
    themes.onThemeChangedOwner = this;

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

    topBar.onMenuClicked = [this] { MainMenu(*this).show(); };
    globalComponent.onPower = [this](bool on) { setDisabledCurtainsVisible(!on); };
    // The dim curtain lies directly below the save box, so a click beside the box closes both.
    dimCurtain.onClick = [this] {
        savePresetComponent.setVisible(false);
        dimCurtain.setVisible(false);
    };

    // The stored zoom has to be in place before setSize(), which triggers the first layout. A size
    // of 8 opens the window at 1152 by 768.
    guiSize = QuorvaneConfigFileManager::getInstance().gui_size;
    setSize(144 * guiSize, 96 * guiSize);

    refreshFromState();

    // Each call puts its component above the previous ones. The power button thus stays reachable
    // over the disabled curtain, the dim curtain covers the preset section but not the save box,
    // and the tour covers them all.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &disabledCurtain, &globalComponent,
                                                                       &presetSection, &dimCurtain,
                                                                       &savePresetComponent, &guidedTour })
        c->toFront(false);

    setResizable(false, false);

    for (auto& selector : modulationSection.curveSelectors)
        selector.setModulationData(modulationData);
    modulationSection.stereoSelector.setModulationData(modulationData);

    // Created once all children have been added, because the loop below registers just those
    // present now; a child added later would need its own watch() call.
    framePacer = std::make_unique<FramePacer>(*this, openGLContext, [this] { return renderThreadWantsFrame(); });
    for (auto* child : getChildren())
        framePacer->watch(*child);
}

QuorvaneEditor::~QuorvaneEditor()
{
    // The list belongs to the processor and outlives this window. Emptying it here means the
    // selectors' destructors find nothing left to remove.
    modulationData->triggers.clear();
    audioProcessor.openEditor = nullptr;
    // Detaching stops rendering and runs openGLContextClosing() while the panels and textures it
    // frees still exist.
    openGLContext.detach();
    auto& themes = ColorThemeManager::getInstance();
    if (themes.onThemeChangedOwner == this)
    {
        themes.onThemeChanged = nullptr;
        themes.onThemeChangedOwner = nullptr;
    }
    // The pacer refers to the context, and its callback reads the panels, so it has to go before
    // the members are destroyed.
    framePacer.reset();
    // The boxes about this window go with it; an answer would reach nothing.
    delete openGLWarning.getComponent();
    delete openGLDriverBox.getComponent();
}

// A major version of 0, left behind when the query is unknown to the context, counts as too low as
// well.
bool QuorvaneEditor::openGLVersionTooLow(int major)
{
    return major <= 2;
}

// The limit itself belongs to real lines: 2.5 selects FakeAA and 3.0 selects Lines.
GLLineRenderMode QuorvaneEditor::lineRenderModeFor(float largestLineWidth)
{
    return largestLineWidth < 3.0f ? GLLineRenderMode::FakeAA : GLLineRenderMode::Lines;
}

void QuorvaneEditor::warnOpenGLVersionTooLow(int major, int minor)
{
    auto& settings = QuorvaneConfigFileManager::getInstance();
    // Contexts can be created repeatedly during the editor's life, so an open warning is not
    // stacked with a second one.
    if (! settings.warn_openGL || openGLWarning != nullptr)
        return;

    const auto message = "Your OpenGL version seems to be " + juce::String(major) + "." + juce::String(minor)
                         + ", but at least 3.0 is required. You might experience graphical glitches or crashes."
                         + "\n\nYou can try updating your graphics drivers, else your hardware might not be supported";
    openGLWarning = showAlert("OpenGL Version not Supported!", message, "Don't show this again", "Ok",
                              juce::MessageBoxIconType::WarningIcon, [](int result) {
                                  // 1 is the "Don't show this again" button. Ok and Escape answer
                                  // 0 and leave the setting on, so the next context that is too
                                  // old warns again.
                                  if (result != 1)
                                      return;
                                  auto& config = QuorvaneConfigFileManager::getInstance();
                                  config.warn_openGL = false;
                                  config.saveDataToFile();
                              });
}

QuorvaneEditor::OpenGLDriverInfo QuorvaneEditor::openGLDriverInfo()
{
    // The render thread swaps these strings, so they are copied under the lock; the caller can
    // then build its text without holding it.
    const juce::SpinLock::ScopedLockType lock(renderStateLock);
    return driverInfo;
}

void QuorvaneEditor::showOpenGLDriverInfo()
{
    // An open box is replaced instead of reused, because its text was fixed when it was made.
    // Deleting null is harmless, so a box already closed needs no check.
    delete openGLDriverBox.getComponent();
    const auto info = openGLDriverInfo();
    const bool fakeAA = info.lineRenderMode == GLLineRenderMode::FakeAA;
    // The vendor stays empty until newOpenGLContextCreated() has stored the driver's strings.
    const auto message = info.vendor.isEmpty()
                             ? juce::String("The window has no OpenGL context yet.")
                             : "Vendor: " + info.vendor + "\nRenderer: " + info.renderer + "\nVersion: " + info.version
                                   + "\nLine mode: " + (fakeAA ? "1 (FakeAA)" : "0 (Lines)");
    openGLDriverBox = showAlert("OpenGL driver", message, "Ok", {}, juce::MessageBoxIconType::InfoIcon, nullptr);
}

juce::AlertWindow* QuorvaneEditor::showAlert(const juce::String& title, const juce::String& message,
                                             const juce::String& button1, const juce::String& button2,
                                             juce::MessageBoxIconType icon, std::function<void(int)> onAnswer)
{
    // The look's own alert: the first button answers 1 (also on Return), a second one 0 (also on
    // Escape). It is centred on the screen, not around the editor: an editor embedded in a host's
    // window does not learn where the host moves that window, so its own screen position can be
    // stale. The answer reaches this editor only while it exists.
    auto* alert = getLookAndFeel().createAlertWindow(title, message, button1, button2, {}, icon,
                                                     button2.isEmpty() ? 1 : 2, nullptr);
    // The last argument makes the box delete itself when dismissed, so callers must hold the
    // returned pointer in one that clears itself. An empty onAnswer is allowed and skipped.
    alert->enterModalState(true, juce::ModalCallbackFunction::create([safe = safeThis, onAnswer](int result) {
                               if (safe != nullptr && onAnswer)
                                   onAnswer(result);
                           }),
                           true);
    return alert;
}

void QuorvaneEditor::refreshFromState()
{
    topBar.APVTSToGUI(apvts);
    processingSection.filter1.APVTSToGUI(apvts);
    processingSection.filter2.APVTSToGUI(apvts);
    modulationSection.APVTSToGUI(apvts);

    // Selecting the curve above rechecks three knobs of the visible panel; this loop covers all
    // registered knobs, those of hidden panels included.
    for (auto* knob : modKnobRegistrar)
        if (knob != nullptr)
            knob->checkIsBeingModulated();

    presetSection.APVTSToGUI(apvts);
    // The button's state decides, so both curtains are the inverse of it after each refresh.
    setDisabledCurtainsVisible(!globalComponent.powerButton.getToggleState());
}

// Two curtains are needed because the global section lies above the disabled curtain: its knob
// would stay usable without an overlay of its own.
void QuorvaneEditor::setDisabledCurtainsVisible(bool visible)
{
    disabledCurtain.setVisible(visible);
    globalComponent.overlayCurtain.setVisible(visible);
}

// The constructor calls this before setSize() has laid anything out, so the sections must be able
// to take their colours before they have their final bounds.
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
    if (colorThemeWindow != nullptr && colorThemeWindow->refresh)
        colorThemeWindow->refresh();
    repaint();
}

void QuorvaneEditor::openAboutSection()
{
    AboutSectionWindow::open(aboutSectionWindow, audioProcessor.wrapperType, guiSize);
}

void QuorvaneEditor::openColorThemeManager()
{
    ColorThemeWindow::open(colorThemeWindow);
}

void QuorvaneEditor::openLayoutHelper()
{
    LayoutHelperWindow::open(layoutHelperWindow);
}

// Hands the source to the registered knobs, then drops the sections' curtains. liftCurtain() is
// the counterpart: a section added to one of the two methods has to be added to the other, or its
// curtain stays down or never falls.
void QuorvaneEditor::startLearnModulation(ModSource source)
{
    for (auto* knob : modKnobRegistrar)
    {
        // Null entries are possible because registerModKnob() stores whatever pointer it is given.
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

// The registrar keeps raw pointers and owns nothing, so a registered knob must stay alive for as
// long as its entry is in use.
void QuorvaneEditor::registerModKnob(ModulatableKnob* knob)
{
    modKnobRegistrar.push_back(knob);
    if (knob != nullptr)
        knob->modulationData = modulationData;
}

void QuorvaneEditor::paint(juce::Graphics& g)
{
    // No background is filled in: where the picture is missing or transparent, the OpenGL frame
    // beneath the components shows through.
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

    // Has to be set before publishing, which copies it and measures the curve area from its
    // position.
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
    // Turned from editor coordinates into coordinates within the curve background: an area at (50,
    // 400) over a background at (40, 380) starts at (10, 20).
    const auto curveArea = guiProvider.getFloatBounds("MsegEditor").toNearestIntEdges()
                               - curveBackgroundBounds.getPosition();
    const auto texture = guiProvider.getImage("GlTexture");
    // The intersection cuts off whatever reaches past the picture's edge. Without a valid picture
    // the image stays null, and the renderer skips its upload.
    if (texture.isValid())
        next.curveArea = texture.getClippedImage(curveArea.getIntersection(texture.getBounds()));

    {
        const juce::SpinLock::ScopedLockType lock(renderStateLock);
        // Swapping keeps the lock short: the old images end up in next and are released after the
        // lock has ended.
        std::swap(renderState, next);
    }
    // Raised after the swap, so a render thread that sees the flag also finds the new images.
    texturesDirty.store(true, std::memory_order_release);
}

bool QuorvaneEditor::renderThreadWantsFrame() const
{
    // New images call for a frame even if the visible curve has not changed. With no curve
    // selected, they are the sole reason to draw.
    if (texturesDirty.load(std::memory_order_acquire))
        return true;
    const int active = modulationSection.activeCurve.load(std::memory_order_acquire);
    return active >= 1 && active <= 4 && modulationSection.curvePanels[active - 1].surface.needsFrame();
}

void QuorvaneEditor::newOpenGLContextCreated()
{
    using namespace juce::gl;

    // A context too old to know these queries leaves both at 0.
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // Alert windows belong to the message thread, while this callback runs on the render thread.
    // The guarded pointer covers an editor that closes before the message arrives.
    if (openGLVersionTooLow(major))
        juce::MessageManager::callAsync([safe = safeThis, major, minor] {
            if (auto* editor = safe.getComponent())
                editor->warnOpenGLVersionTooLow(major, minor);
        });

    // Read as floats: a widest line of 2.5 pixels must not round up to 3.
    GLfloat lineWidths[2] = { 0.0f, 0.0f };
    // The query fills in the smallest and the widest line, so index 1 is the limit that matters.
    // Should it fail, the zeros remain and FakeAA is chosen.
    glGetFloatv(GL_LINE_WIDTH_RANGE, lineWidths);
    const auto mode = lineRenderModeFor(lineWidths[1]);
    for (auto& panel : modulationSection.curvePanels)
        panel.surface.newOpenGLContextCreated(mode);

    // Handed to the message thread for the driver box; the strings the old ones are swapped for
    // are freed outside the lock.
    const auto glText = [](GLenum name) {
        return juce::String::fromUTF8(reinterpret_cast<const char*>(glGetString(name)));
    };
    OpenGLDriverInfo info { glText(GL_VENDOR), glText(GL_RENDERER), glText(GL_VERSION), mode };
    {
        const juce::SpinLock::ScopedLockType lock(renderStateLock);
        std::swap(driverInfo, info);
    }
    // A new context holds none of the earlier textures, so the next frame has to upload them even
    // though the images are unchanged.
    texturesDirty.store(true, std::memory_order_release);
}

void QuorvaneEditor::renderOpenGL()
{
    using namespace juce::gl;

    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    // The flag is taken before the copy: images published meanwhile raise it again for the next
    // frame instead of being lost behind the older ones uploaded now.
    const bool reloadTextures = texturesDirty.exchange(false, std::memory_order_acq_rel);
    RenderState frame;
    {
        const juce::SpinLock::ScopedLockType lock(renderStateLock);
        // Images are reference counted, so this copy moves no pixels. The slow uploads below then
        // run without making the message thread wait for the lock.
        frame = renderState;
    }

    if (reloadTextures)
    {
        // Released first, so an invalid new image leaves the texture id at 0 and the drawing step
        // below is skipped instead of showing the old picture.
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
        // The same rectangle serves as clip area and as placement, so the picture is drawn whole
        // at its layout position, measured against the editor's size.
        openGLContext.copyTexture(frame.curveBackgroundBounds, frame.curveBackgroundBounds,
                                  frame.editorWidth, frame.editorHeight, false);
        backgroundTexture.unbind();
    }

    // Stays bound while the active curve's surface draws, and is unbound afterwards.
    curveAreaTexture.bind();
    // Read once into a local, because the message thread may switch curves between the range check
    // and the array access.
    const int active = modulationSection.activeCurve.load(std::memory_order_acquire);
    if (active >= 1 && active <= 4)
        modulationSection.curvePanels[active - 1].surface.renderOpenGL();
    curveAreaTexture.unbind();
}

// Runs while the context is still active, the last chance to free its objects. All four panels are
// visited, since each was set up for the context whether or not it was showing.
void QuorvaneEditor::openGLContextClosing()
{
    backgroundTexture.release();
    curveAreaTexture.release();
    for (auto& panel : modulationSection.curvePanels)
        panel.surface.freeAllContextObjects();
}
} // namespace kvn
