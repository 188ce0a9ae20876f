#include "XDisplay.h"

#include "HostError.h"

// Xlib's names (None, Bool, Status, ...) collide with JUCE's, so it comes after every JUCE header.
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <vector>

namespace kvn
{
namespace
{
Display* x (void* display) { return static_cast<Display*> (display); }

int lowestSetBit (unsigned long mask)
{
    int shift = 0;

    for (; mask != 0 && (mask & 1ul) == 0; mask >>= 1)
        ++shift;

    return shift;
}

/** What a desktop host does with a failed X request (for one, an OpenGL context of a version the
    driver refuses, which the plug-in then asks for again in an older form): it carries on. Xlib's
    default handler would end the process. */
int carryOn (Display*, XErrorEvent*)
{
    return 0;
}

/** One colour channel of a pixel, scaled to 0..255 whatever the visual's depth. */
juce::uint8 channel (unsigned long pixel, unsigned long mask)
{
    const auto shift = lowestSetBit (mask);
    const auto maximum = mask >> shift;
    return (juce::uint8) (maximum == 0 ? 0 : ((pixel & mask) >> shift) * 255 / maximum);
}
} // namespace

XDisplay::XDisplay()
{
    XSetErrorHandler (carryOn);
    display = XOpenDisplay (nullptr);

    if (display == nullptr)
        throw HostError ("cannot open the X display '" + juce::SystemStats::getEnvironmentVariable ("DISPLAY", "").toStdString()
                         + "'; screenshot needs one (set DISPLAY)");
}

XDisplay::~XDisplay()
{
    XCloseDisplay (x (display));
}

juce::Rectangle<int> XDisplay::windowArea (void* nativeWindow) const
{
    const auto window = (Window) (juce::pointer_sized_uint) nativeWindow;
    XWindowAttributes attributes {};

    if (window == 0 || XGetWindowAttributes (x (display), window, &attributes) == 0)
        return {};

    int left = 0, top = 0;
    Window child = 0;
    XTranslateCoordinates (x (display), window, DefaultRootWindow (x (display)), 0, 0, &left, &top, &child);
    return { left, top, attributes.width, attributes.height };
}

juce::Rectangle<int> XDisplay::screenArea() const
{
    const int screen = DefaultScreen (x (display));
    return { DisplayWidth (x (display), screen), DisplayHeight (x (display), screen) };
}

juce::Image XDisplay::capture (juce::Rectangle<int> area) const
{
    // The root window holds the screen as composed; an area outside it would be a protocol error.
    area = area.getIntersection (screenArea());

    if (area.isEmpty())
        return {};

    XImage* image = XGetImage (x (display), DefaultRootWindow (x (display)), area.getX(), area.getY(),
                               (unsigned) area.getWidth(), (unsigned) area.getHeight(), AllPlanes, ZPixmap);

    if (image == nullptr)
        return {};

    juce::Image picture (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    {
        const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);

        for (int row = 0; row < area.getHeight(); ++row)
            for (int column = 0; column < area.getWidth(); ++column)
            {
                const auto p = XGetPixel (image, column, row);
                pixels.setPixelColour (column, row, juce::Colour (channel (p, image->red_mask), channel (p, image->green_mask),
                                                                  channel (p, image->blue_mask)));
            }
    }

    XDestroyImage (image);
    return picture;
}

void XDisplay::movePointer (juce::Point<int> screenPosition) const
{
    XWarpPointer (x (display), 0, DefaultRootWindow (x (display)), 0, 0, 0, 0, screenPosition.x, screenPosition.y);
    XSync (x (display), False);
}

void XDisplay::setButton (int button, bool down) const
{
    XTestFakeButtonEvent (x (display), (unsigned) button, down ? True : False, CurrentTime);
    XSync (x (display), False);
}

bool XDisplay::typeKey (const juce::String& keysymName) const
{
    const auto keysym = XStringToKeysym (keysymName.toRawUTF8());
    const auto keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode (x (display), keysym);

    if (keycode == 0)
        return false;

    XTestFakeKeyEvent (x (display), (unsigned) keycode, True, CurrentTime);
    XTestFakeKeyEvent (x (display), (unsigned) keycode, False, CurrentTime);
    XSync (x (display), False);
    return true;
}

bool XDisplay::typeText (const juce::String& text) const
{
    struct Stroke
    {
        KeyCode keycode;
        bool shifted;
    };

    std::vector<Stroke> strokes;
    const auto shift = XKeysymToKeycode (x (display), XK_Shift_L);

    // Every character is looked up before the first key goes down, so nothing half-typed is left.
    for (const auto character : text)
    {
        // The keysyms of printable ASCII are the characters' own codes.
        const auto keysym = (KeySym) character;
        const auto keycode = character >= 0x20 && character < 0x7f ? XKeysymToKeycode (x (display), keysym) : 0;

        if (keycode == 0)
            return false;

        const bool shifted = XkbKeycodeToKeysym (x (display), keycode, 0, 0) != keysym;

        if (shifted && (shift == 0 || XkbKeycodeToKeysym (x (display), keycode, 0, 1) != keysym))
            return false;

        strokes.push_back ({ keycode, shifted });
    }

    for (const auto& stroke : strokes)
    {
        if (stroke.shifted)
            XTestFakeKeyEvent (x (display), shift, True, CurrentTime);

        XTestFakeKeyEvent (x (display), stroke.keycode, True, CurrentTime);
        XTestFakeKeyEvent (x (display), stroke.keycode, False, CurrentTime);

        if (stroke.shifted)
            XTestFakeKeyEvent (x (display), shift, False, CurrentTime);

        XSync (x (display), False);
    }

    return true;
}

} // namespace kvn
