/*
 * Reads and drives the X screen for tests over one Xlib connection whose functions are looked up
 * at run time. Capture, pointer, button and window calls share that connection and do nothing
 * useful without a display, so tests see an empty image or no effect rather than a crash. Requests
 * that change the screen end with a sync, so the server has processed them before the test goes
 * on. A foreign window lives as long as its object, which lets a scope decide how long it is
 * shown.
 */
#include "toolkit/XScreen.h"

#include <dlfcn.h>
// Xlib's names (None, Bool, Status, ...) collide with JUCE's, so it is included only here, after
// JUCE, and only its types and macros are used: the functions come through dlopen, as JUCE
// itself loads the library.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
// One connection of the test process, opened on first use and kept.
struct Connection
{
    Connection()
    {
        library = dlopen("libX11.so.6", RTLD_LAZY);
        if (library == nullptr)
            return;
        // decltype only names the type: the header supplies the signature, and the linker never
        // needs the symbol.
        const auto openDisplay = reinterpret_cast<decltype(&XOpenDisplay)>(dlsym(library, "XOpenDisplay"));
        getImage = reinterpret_cast<decltype(&XGetImage)>(dlsym(library, "XGetImage"));
        warpPointer = reinterpret_cast<decltype(&XWarpPointer)>(dlsym(library, "XWarpPointer"));
        sync = reinterpret_cast<decltype(&XSync)>(dlsym(library, "XSync"));
        createWindow = reinterpret_cast<decltype(&XCreateWindow)>(dlsym(library, "XCreateWindow"));
        mapRaised = reinterpret_cast<decltype(&XMapRaised)>(dlsym(library, "XMapRaised"));
        destroyWindow = reinterpret_cast<decltype(&XDestroyWindow)>(dlsym(library, "XDestroyWindow"));
        // A non-null display therefore also vouches for getImage, warpPointer and sync, which
        // callers use without a check. The window functions are not covered and are checked in
        // ForeignWindow.
        if (openDisplay != nullptr && getImage != nullptr && warpPointer != nullptr && sync != nullptr)
            display = openDisplay(nullptr);
        // Optional: without this library fakeButton stays null and only setRealButton stops
        // working.
        if (void* xtest = dlopen("libXtst.so.6", RTLD_LAZY))
            fakeButton = reinterpret_cast<FakeButton>(dlsym(xtest, "XTestFakeButtonEvent"));
    }

    static Connection& get()
    {
        // A failed opening is kept too: later calls see the same null display and do not try
        // again.
        static Connection connection;
        return connection;
    }

    void* library = nullptr;
    Display* display = nullptr;
    decltype(&XGetImage) getImage = nullptr;
    decltype(&XWarpPointer) warpPointer = nullptr;
    decltype(&XSync) sync = nullptr;
    decltype(&XCreateWindow) createWindow = nullptr;
    decltype(&XMapRaised) mapRaised = nullptr;
    decltype(&XDestroyWindow) destroyWindow = nullptr;
    using FakeButton = int (*)(Display*, unsigned int button, int isPress, unsigned long delay);
    FakeButton fakeButton = nullptr;
};

// Shifts right until bit 0 is set: 0xff00 gives 8. A zero mask gives 0, since the loop would
// otherwise never end.
int lowestSetBit(unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1ul) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Scales a channel of any mask width to 0..255. With mask 0xf800 and pixel 0x8000, value is 16 and
// maximum 31, so the result is 16 * 255 / 31 = 131. An empty mask gives 0 instead of a division by
// zero.
juce::uint8 channel(unsigned long pixel, unsigned long mask)
{
    const unsigned long value = (pixel & mask) >> lowestSetBit(mask);
    const unsigned long maximum = mask >> lowestSetBit(mask);
    return static_cast<juce::uint8>(maximum == 0 ? 0 : value * 255 / maximum);
}
} // namespace

juce::Image captureScreenArea(juce::Rectangle<int> area)
{
    auto& x = Connection::get();
    if (x.display == nullptr)
        return {};

    // An area outside the root window is a protocol error, which ends the process.
    const int screen = DefaultScreen(x.display);
    // Clipping can move the origin and shrink the image: x = -10 with width 100 becomes x = 0 with
    // width 90. Callers must not assume the size they asked for.
    area = area.getIntersection({ DisplayWidth(x.display, screen), DisplayHeight(x.display, screen) });
    if (area.isEmpty())
        return {};

    // The root window holds the screen as composed, child windows of any depth included.
    XImage* image = x.getImage(x.display, DefaultRootWindow(x.display), area.getX(), area.getY(),
                               static_cast<unsigned>(area.getWidth()), static_cast<unsigned>(area.getHeight()),
                               AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};

    juce::Image result(juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    {
        // The block ends the write access before the image is handed back.
        const juce::Image::BitmapData pixels(result, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int col = 0; col < area.getWidth(); ++col)
            {
                // XGetPixel and XDestroyImage are macros that call through pointers stored in the
                // image, so neither needs dlsym.
                const unsigned long p = XGetPixel(image, col, y);
                pixels.setPixelColour(col, y,
                                      juce::Colour(channel(p, image->red_mask), channel(p, image->green_mask),
                                                   channel(p, image->blue_mask)));
            }
    }
    XDestroyImage(image);
    return result;
}

void movePointerTo(juce::Point<int> screenPosition)
{
    auto& x = Connection::get();
    if (x.display == nullptr)
        return;

    // No source window makes the move unconditional; the root as destination makes the coordinates
    // absolute.
    x.warpPointer(x.display, 0, DefaultRootWindow(x.display), 0, 0, 0, 0, screenPosition.x, screenPosition.y);
    x.sync(x.display, False);
}

void setRealButton(bool down)
{
    auto& x = Connection::get();
    if (x.display == nullptr || x.fakeButton == nullptr)
        return;

    // The last argument is a delay, and CurrentTime is 0: the event happens at once.
    x.fakeButton(x.display, 1, down ? True : False, CurrentTime);
    x.sync(x.display, False);
}

// Only the picture's alpha is forced to opaque, so a translucent colour matches nothing. An
// invalid image has no pixels and counts 0.
int pixelsOfColour(const juce::Image& picture, juce::Colour colour)
{
    int count = 0;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            count += picture.getPixelAt(x, y).withAlpha(1.0f) == colour ? 1 : 0;
    return count;
}

struct ForeignWindow::Native
{
    // Stays 0 when no window could be created, which the destructor relies on.
    Window window = 0;
};

ForeignWindow::ForeignWindow(juce::Rectangle<int> screenArea, juce::Colour colour) : native(std::make_unique<Native>())
{
    auto& x = Connection::get();
    if (x.display == nullptr || x.createWindow == nullptr || x.mapRaised == nullptr || x.destroyWindow == nullptr)
        return;

    XSetWindowAttributes attributes {};
    attributes.override_redirect = True;
    // Packs the colour as 0xRRGGBB, so red 255, green 128, blue 0 becomes 0xff8000. This presumes
    // a default visual with that channel layout.
    attributes.background_pixel = (static_cast<unsigned long>(colour.getRed()) << 16)
                                  | (static_cast<unsigned long>(colour.getGreen()) << 8) | colour.getBlue();
    const int screen = DefaultScreen(x.display);
    native->window = x.createWindow(x.display, DefaultRootWindow(x.display), screenArea.getX(), screenArea.getY(),
                                    static_cast<unsigned>(screenArea.getWidth()),
                                    static_cast<unsigned>(screenArea.getHeight()), 0, DefaultDepth(x.display, screen),
                                    InputOutput, DefaultVisual(x.display, screen), CWOverrideRedirect | CWBackPixel,
                                    &attributes);
    x.mapRaised(x.display, native->window);
    x.sync(x.display, False);
}

ForeignWindow::~ForeignWindow()
{
    auto& x = Connection::get();
    // A non-zero window also proves that the constructor found the display and destroyWindow.
    if (native->window == 0)
        return;
    x.destroyWindow(x.display, native->window);
    x.sync(x.display, False);
}

void* ForeignWindow::nativeHandle() const
{
    // The window's id itself travels as the pointer value; it must not be dereferenced, and it is
    // null without a window.
    return reinterpret_cast<void*>(native->window);
}

void coverAndUncover(juce::Rectangle<int> screenArea, juce::Colour colour)
{
    // Mapped and synced when built, destroyed and synced when it goes.
    const ForeignWindow cover(screenArea, colour);
}
