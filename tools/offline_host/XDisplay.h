#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kvn
{

/** The X server the host's windows show on, reached directly, as a user sees and moves it: what
    the screen shows in a window's area, and pointer and key input from the server's test extension. */
class XDisplay
{
public:
    /** Throws HostError when $DISPLAY names no reachable X server. */
    XDisplay();
    ~XDisplay();

    /** Where a native window's inside lies on the screen (without the window manager's frame). */
    juce::Rectangle<int> windowArea (void* nativeWindow) const;

    juce::Rectangle<int> screenArea() const;

    /** The pixels the screen shows in an area of it, child windows and OpenGL output included. */
    juce::Image capture (juce::Rectangle<int> area) const;

    void movePointer (juce::Point<int> screenPosition) const;

    /** Presses or releases a pointer button (1 left, 3 right) where the pointer is. */
    void setButton (int button, bool down) const;

    /** Presses and releases the key of an X keysym name; false when there is no such key. */
    bool typeKey (const juce::String& keysymName) const;

    /** Types printable ASCII key by key, holding shift for the characters on a key's shifted level;
        false when a character has no key on this display's keyboard map. */
    bool typeText (const juce::String& text) const;

private:
    void* display = nullptr;

    JUCE_DECLARE_NON_COPYABLE (XDisplay)
};

} // namespace kvn
