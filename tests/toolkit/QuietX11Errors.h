#pragma once

#include <dlfcn.h>

// A bare Xvfb has no window manager, so atoms such as _NET_WM_WINDOW_TYPE do not exist and
// JUCE's windows set properties with atom 0. A standalone JUCE app ignores such X errors with
// its own handler; a plug-in (or this test binary) keeps Xlib's default handler, which ends the
// process. Tests that open windows install an ignoring handler, as a standalone app has.
inline void quietX11Errors()
{
    using Handler = int (*)(void*, void*);
    using SetHandler = Handler (*)(Handler);

    if (void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))
        if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler")))
            set([](void*, void*) { return 0; });
}
