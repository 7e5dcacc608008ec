#include "support/EditorFixture.h"

#include "tools/host/DesktopCapture.h"

#include <gtest/gtest.h>

// What a real X window shows after a repaint. The build's window layer leaves an opaque
// window's repainted areas to its component (which paints every pixel) instead of clearing
// them first; a window whose component is not opaque must still be cleared, or what it drew
// there before would stay on the screen.
namespace
{
    struct MovingSquare : juce::Component
    {
        juce::Rectangle<int> square { 10, 10, 40, 40 };

        void paint (juce::Graphics& g) override
        {
            if (isOpaque())
                g.fillAll (juce::Colours::black);
            g.setColour (juce::Colours::red);
            g.fillRect (square);
        }
    };

    juce::Image capture (juce::Component& window)
    {
        juce::String error;
        auto image = wendle::host::desktop::captureWindow (window.getPeer()->getNativeHandle(), error);
        EXPECT_TRUE (image.isValid()) << error;
        return image;
    }

    // Runs the message loop until the window shows what is wanted, or a second has passed.
    bool waitFor (juce::Component& window, const std::function<bool (const juce::Image&)>& shows)
    {
        for (int attempt = 0; attempt < 50; ++attempt)
        {
            pumpMessages (20);
            const auto image = capture (window);
            if (image.isValid() && shows (image))
                return true;
        }
        return false;
    }
}

TEST (WindowPaintInDesktopWindow, WhatARepaintLeavesUnpaintedIsClearedUnlessTheComponentIsOpaque)
{
    const auto red = juce::Colours::red;
    for (const auto opaque : { false, true })
    {
        SCOPED_TRACE (opaque ? "opaque" : "not opaque");
        MovingSquare window;
        window.setOpaque (opaque);
        window.setBounds (100, 100, 200, 100);
        window.addToDesktop (0);
        window.setVisible (true);
        ASSERT_NE (window.getPeer(), nullptr);
        (void) wendle::host::desktop::keepOffscreenCopy (window.getPeer()->getNativeHandle());

        ASSERT_TRUE (waitFor (window, [&] (const juce::Image& image) { return image.getPixelAt (30, 30) == red; }));

        // The square moves: its old place is repainted, and only the new one is painted red.
        window.square = { 120, 10, 40, 40 };
        window.repaint();
        ASSERT_TRUE (waitFor (window, [&] (const juce::Image& image) { return image.getPixelAt (140, 30) == red; }));
        const auto image = capture (window);
        EXPECT_EQ (image.getPixelAt (30, 30), juce::Colours::black) << "the old square stayed on the screen";
        EXPECT_EQ (image.getPixelAt (100, 80), juce::Colours::black);

        window.removeFromDesktop();
    }
}
