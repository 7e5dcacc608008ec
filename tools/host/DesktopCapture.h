#pragma once

#include <juce_graphics/juce_graphics.h>

// Pictures of a desktop window taken from the X server. The plug-in draws its editor into an X
// child window of its own, through its own connection, so the host's component snapshot never
// sees it: only the server holds the finished picture of the host window with the plug-in inside.
// Xlib stays inside DesktopCapture.cpp; its macros clash with JUCE's names.
namespace wendle::host::desktop
{
    // Opens this process's own connection to the X server that DISPLAY names and interns the
    // window-manager atoms that JUCE's X11 layer only looks up (WM_PROTOCOLS and others). On a
    // server with no window manager they do not exist yet, and JUCE's first window would die on
    // a BadAtom. The connection stays open for the life of the process: a server started without
    // -noreset forgets interned atoms when its last client leaves. Call before JUCE opens its
    // display. Returns an error text, empty when the display is ready.
    juce::String openDisplay();

    // Asks the server to keep the whole window, children included, in an off-screen picture
    // (the Composite extension), so that parts beyond the screen edge can be captured too.
    // False when the server lacks Composite; the window is then captured from the screen.
    bool keepOffscreenCopy (void* nativeWindow);

    // The window's current picture as an opaque ARGB image of its full size. Without an
    // off-screen copy the window must lie wholly on the screen. An invalid image and an error
    // text when the capture fails.
    juce::Image captureWindow (void* nativeWindow, juce::String& error);
}
