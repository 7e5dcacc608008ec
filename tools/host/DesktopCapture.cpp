#include "DesktopCapture.h"

// Xlib after JUCE: it defines macros (None, Bool, Status) that would break JUCE's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

#include <cstdlib>

namespace wendle::host::desktop
{
    namespace
    {
        ::Display* display = nullptr;
        bool hasComposite = false;
        // Windows whose off-screen copy the server keeps for us.
        juce::Array<::Window> redirected;

        // The atoms that JUCE 7's X11 layer asks for with "only if it exists" and then uses
        // without checking when it creates a top-level window.
        const char* const windowManagerAtoms[] = {
            "WM_PROTOCOLS",        "WM_DELETE_WINDOW",           "WM_TAKE_FOCUS",
            "WM_STATE",            "WM_CHANGE_STATE",            "_NET_WM_PING",
            "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE",
            "_NET_WM_STATE_HIDDEN",
        };

        int shiftOf (unsigned long mask)
        {
            int shift = 0;
            while (mask != 0 && (mask & 1ul) == 0)
            {
                mask >>= 1;
                ++shift;
            }
            return shift;
        }

        // One colour channel of an X pixel as 0..255, for any mask width.
        juce::uint8 channel (unsigned long pixel, unsigned long mask)
        {
            if (mask == 0)
                return 0;
            const auto shift = shiftOf (mask);
            const auto max = mask >> shift;
            return (juce::uint8) (((pixel & mask) >> shift) * 255ul / max);
        }

        juce::Image toImage (XImage& x)
        {
            juce::Image image (juce::Image::ARGB, x.width, x.height, false);
            juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < x.height; ++y)
                for (int px = 0; px < x.width; ++px)
                {
                    const auto value = XGetPixel (&x, px, y);
                    pixels.setPixelColour (px, y, juce::Colour (channel (value, x.red_mask),
                                                                channel (value, x.green_mask),
                                                                channel (value, x.blue_mask)));
                }
            return image;
        }
    }

    juce::String openDisplay()
    {
        if (display != nullptr)
            return {};

        // JUCE talks to the server from more than one thread; Xlib needs to know before the
        // first connection opens.
        XInitThreads();
        const auto* displayName = std::getenv ("DISPLAY");
        if (displayName == nullptr || *displayName == 0)
            return "no X display: DISPLAY is not set (run under xvfb-run or in a desktop session)";

        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return "cannot open the X display '" + juce::String (juce::CharPointer_UTF8 (XDisplayName (nullptr)))
                   + "' (run under xvfb-run or a desktop session)";

        for (const auto* name : windowManagerAtoms)
            XInternAtom (display, name, False);

        int eventBase = 0, errorBase = 0, major = 0, minor = 2;
        // Naming the window's pixmap needs Composite 0.2.
        hasComposite = XCompositeQueryExtension (display, &eventBase, &errorBase) != 0
                       && XCompositeQueryVersion (display, &major, &minor) != 0
                       && (major > 0 || minor >= 2);
        XSync (display, False);
        return {};
    }

    bool keepOffscreenCopy (void* nativeWindow)
    {
        if (display == nullptr || ! hasComposite || nativeWindow == nullptr)
            return false;

        const auto window = (::Window) (juce::pointer_sized_uint) nativeWindow;
        // Automatic mode: the server still shows the window on the screen as usual.
        XCompositeRedirectWindow (display, window, CompositeRedirectAutomatic);
        XSync (display, False);
        redirected.addIfNotAlreadyThere (window);
        return true;
    }

    juce::Image captureWindow (void* nativeWindow, juce::String& error)
    {
        if (display == nullptr || nativeWindow == nullptr)
        {
            error = "no window to capture";
            return {};
        }

        const auto window = (::Window) (juce::pointer_sized_uint) nativeWindow;
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state != IsViewable)
        {
            error = "the editor window is not on the screen";
            return {};
        }

        const auto width = (unsigned int) attributes.width, height = (unsigned int) attributes.height;
        XImage* x = nullptr;

        if (redirected.contains (window))
        {
            // The pixmap is the window with its border; ours have none.
            const auto pixmap = XCompositeNameWindowPixmap (display, window);
            if (pixmap != 0)
            {
                x = XGetImage (display, pixmap, attributes.border_width, attributes.border_width, width, height,
                               AllPlanes, ZPixmap);
                XFreePixmap (display, pixmap);
            }
        }
        else
        {
            int rootX = 0, rootY = 0;
            ::Window child = 0;
            XTranslateCoordinates (display, window, attributes.root, 0, 0, &rootX, &rootY, &child);
            const auto* screen = attributes.screen;
            if (rootX < 0 || rootY < 0 || rootX + (int) width > WidthOfScreen (screen)
                || rootY + (int) height > HeightOfScreen (screen))
            {
                error = "the editor window (" + juce::String (width) + " x " + juce::String (height)
                        + ") does not fit on the " + juce::String (WidthOfScreen (screen)) + " x "
                        + juce::String (HeightOfScreen (screen))
                        + " screen, and the X server has no Composite extension to capture it off-screen";
                return {};
            }
            x = XGetImage (display, window, 0, 0, width, height, AllPlanes, ZPixmap);
        }

        if (x == nullptr)
        {
            error = "the X server gave no picture of the editor window";
            return {};
        }

        // An image read from a pixmap carries no colour masks: they belong to the window's visual.
        if (x->red_mask == 0 && x->green_mask == 0 && x->blue_mask == 0 && attributes.visual != nullptr)
        {
            x->red_mask = attributes.visual->red_mask;
            x->green_mask = attributes.visual->green_mask;
            x->blue_mask = attributes.visual->blue_mask;
        }

        auto image = toImage (*x);
        XDestroyImage (x);
        return image;
    }
}
