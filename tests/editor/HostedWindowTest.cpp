#include "EditorWindowFixture.h"
#include "editor/MainMenu.h"
#include "toolkit/ScreenshotFile.h"
#include <iostream>

using namespace kvn;
using namespace kvn::test;
using namespace kvn::test::window;

namespace
{
// The editor as a VST3 host on Linux shows it: in a frame that takes the sizes the host gives, as
// JUCE's VST3 wrapper does, and hands them to the editor. The frame's native window is a child of
// the host's window, a window of another X client; the frame learns of its window's size from the
// X server too. The editor asks the host for its zoom's size, and the host answers later.
class HostedEditor
{
public:
    static constexpr juce::Point<int> origin { 100, 100 };
    static inline const juce::Colour hostColour { 0xffff00ff };

    explicit HostedEditor(int zoom)
    {
        processor = std::make_unique<QuorvaneAudioProcessor>();
        editor = createEditor(*processor, zoom);
        frame.addAndMakeVisible(*editor);
        frame.setSize(editor->getWidth(), editor->getHeight());
        frame.addToDesktop(0, host.nativeHandle());
        frame.setVisible(true);
        pumpUntil([this] { return editor->isShowing() && frame.getPeer() != nullptr; }, 2000);
        settle(*editor);
    }

    ~HostedEditor()
    {
        frame.removeFromDesktop();
        frame.removeChildComponent(editor.get());
        processor->editorBeingDeleted(editor.get());
        editor.reset();
        processor.reset();
    }

    // The host gives the frame a size, and the frame's window asks the server where it now is
    // (the VST3 wrapper's onSize).
    void hostGives(int width, int height)
    {
        frame.setSize(width, height);
        frame.getPeer()->updateBounds();
    }

    // What the screen shows of an area of the editor.
    juce::Image screen(juce::Rectangle<int> area) const { return captureScreenArea(area + origin); }

    struct Frame : juce::Component
    {
        Frame() { setOpaque(true); }
        void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }
        void resized() override
        {
            if (auto* content = getChildComponent(0))
                content->setBounds(getLocalBounds());
        }
    };

    const DisplayLock display;
    TemporaryHome home;
    ForeignWindow host { { origin.x, origin.y, 1400, 900 }, hostColour };
    std::unique_ptr<QuorvaneAudioProcessor> processor;
    std::unique_ptr<QuorvaneEditor> editor;
    Frame frame;
};

// A host may give the window another size than its zoom's, as one that answers a zoom with the
// size the window had before it, for a while: the layout stays, and so does the curve surface.
TEST(HostedWindow, TheCurveSurfaceStaysInItsAreaWhateverSizeTheHostGivesTheWindow)
{
    HostedEditor hosted(4);
    auto& editor = *hosted.editor;
    auto& surface = editor.modulationSection.curvePanels[0].surface;
    const auto area = editor.getLocalArea(&surface, surface.getLocalBounds());
    const auto drawn = hosted.screen(area);

    const juce::Point<int> sizes[] = { { 1152, 768 }, { 576, 500 }, { 700, 384 }, { 576, 384 } };
    for (const auto size : sizes)
    {
        const auto name = juce::String(size.x) + "x" + juce::String(size.y);
        SCOPED_TRACE(name);
        const int frames = framesOf(editor);
        hosted.hostGives(size.x, size.y);
        settle(editor, frames);
        ASSERT_EQ(editor.getHeight(), size.y);
        const auto seen = hosted.screen(area);
        EXPECT_TRUE(samePicture(seen, drawn)) << "the surface shows where it is laid out";
        if (! samePicture(seen, drawn))
            screenshots::saveScreenshot(seen, "hosted_surface_" + name + ".png");
    }
}

// The editor's frames for a zoom come before the host's answer; what the answer uncovers of a
// larger window needs a frame of its own, which the X server asks for with an exposure. Requests
// that wait for the server's answer, on the render thread after each frame and on the message
// thread while the window learns where it is, read that exposure off the connection: it is
// handled all the same, and the whole window shows, without a mouse move to wake the loop.
TEST(HostedWindow, AZoomedWindowShowsWholeOnceTheHostHasGivenItTheSize)
{
    HostedEditor hosted(4);
    auto& editor = *hosted.editor;
    int unpainted = 0;
    constexpr int zooms = 120;
    for (int i = 0; i < zooms; ++i)
    {
        const int frames = framesOf(editor);
        MainMenu(editor).handleResult(i % 2 == 0 ? MainMenu::zoom200 : MainMenu::zoom100);
        settle(editor, frames);
        hosted.hostGives(144 * editor.guiSize, 96 * editor.guiSize);
        const auto whole = editor.getLocalBounds();
        // Only a lost exposure leaves the window unpainted for good: the wait guards against that
        // alone, and is long enough for a frame that a loaded machine delays.
        if (! pumpUntil([&] { return pixelsOfColour(hosted.screen(whole), HostedEditor::hostColour) == 0; }, 10000))
        {
            ++unpainted;
            screenshots::saveScreenshot(hosted.screen(whole), "hosted_zoom_" + juce::String(i) + ".png");
        }
    }
    std::cout << "[ figures  ] " << unpainted << " of " << zooms << " zooms left part of the window unpainted\n";
    EXPECT_EQ(unpainted, 0);
}
} // namespace
