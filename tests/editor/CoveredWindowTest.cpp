#include "toolkit/ScreenshotFile.h"
#include "toolkit/ShownEditor.h"

#include <functional>
#include <utility>

using namespace kvn;
using namespace kvn::test;

namespace
{
const juce::Colour coverColour(0xffff00ff);

// A window that covered the editor went (a dialog, a menu) while the message thread was asking
// the X server something. Waiting for that answer, Xlib reads the events that came before it
// into its queue, the Expose of the uncovered area among them, and nothing more arrives on the
// connection afterwards: the window must still take them and redraw what the cover left on the
// screen. Each row is a question JUCE asks the server on the message thread.
TEST(CoveredEditor, RedrawsTheUncoveredAreaWhenARequestReadTheExposeFirst)
{
    // A host's window: the editor's own would be restored by the X server.
    ShownEditor shown(4, ShownEditor::Frame::host);
    auto* peer = shown.editor->getPeer();
    ASSERT_NE(peer, nullptr);
    const auto bounds = shown.editor->getScreenBounds();
    // Away from the window, so no pointer crossing reaches it when the cover comes and goes.
    movePointerTo(bounds.getBottomRight() + juce::Point<int>(50, 50));
    ASSERT_TRUE(pumpUntil([&] { return captureScreenArea(bounds).isValid(); }, 5000));

    const std::pair<const char*, std::function<void()>> questions[] = {
        { "where the pointer is", [] { juce::Desktop::getMousePosition(); } },
        { "which window has the focus", [peer] { peer->isFocused(); } },
        { "whether the window is minimised", [peer] { peer->isMinimised(); } },
    };
    for (int round = 0; round < 5; ++round)
        for (const auto& [question, ask] : questions)
        {
            SCOPED_TRACE(question);
            coverAndUncover(bounds.reduced(bounds.getWidth() / 4, bounds.getHeight() / 4), coverColour);
            ask();

            int left = 0;
            const bool redrawn = pumpUntil([&] {
                pump(20);
                left = pixelsOfColour(captureScreenArea(bounds), coverColour);
                return left == 0;
            }, 5000);
            if (!redrawn)
            {
                ADD_FAILURE() << left << " pixels of the cover stay on the screen";
                EXPECT_TRUE(screenshots::saveScreenshot(captureScreenArea(bounds), "covered_editor_not_redrawn.png"));
                return;
            }
        }
}
} // namespace
