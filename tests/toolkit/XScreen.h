#pragma once

#include <juce_graphics/juce_graphics.h>
#include <memory>

// The X server of the test display, reached directly, as a desktop user sees and moves it.

// The pixels the screen shows in area: OpenGL content and window-manager decorations included.
// An invalid image when there is no X display.
juce::Image captureScreenArea(juce::Rectangle<int> area);

// How many pixels of a picture of the screen show an opaque colour.
int pixelsOfColour(const juce::Image& picture, juce::Colour colour);

// Moves the real pointer, which JUCE also reads (popup menus follow it with a timer).
void movePointerTo(juce::Point<int> screenPosition);

// Presses or releases the real left button where the pointer is, through the X server's test
// extension: for windows that follow the real pointer and buttons, such as popup menus.
void setRealButton(bool down);

// A window of another X client, of one colour, shown on the screen as a host's window that a
// plug-in's window is put in: the window manager neither frames nor places it, and what lies in it
// unpainted shows its colour.
class ForeignWindow
{
public:
    ForeignWindow(juce::Rectangle<int> screenArea, juce::Colour colour);
    ~ForeignWindow();
    // The X window, for juce::Component::addToDesktop.
    void* nativeHandle() const;

private:
    struct Native;
    std::unique_ptr<Native> native;
};

// Shows a window of one colour over an area of the screen and takes it away again, as a closing
// dialog or menu does. Past the window manager, so it comes and goes at once; when this returns the
// server has sent the windows beneath their Expose events.
void coverAndUncover(juce::Rectangle<int> screenArea, juce::Colour colour);
