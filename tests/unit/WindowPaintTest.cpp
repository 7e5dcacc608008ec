#include "support/DesktopWindow.h"
#include "support/EditorFixture.h"
#include "support/MessageLoop.h"

#include "tools/host/DesktopCapture.h"

#include <gtest/gtest.h>

#include <fstream>

// What a real X window shows after a repaint, and when. The build's window layer leaves an
// opaque window's repainted areas to its component (which paints every pixel) instead of
// clearing them first; a window whose component is not opaque must still be cleared, or what
// it drew there before would stay on the screen. The plug-in's windows let their frame timer
// rest while there is nothing to paint, a repaint is still painted at the next frame, and what a
// frame paints goes to the X server at once.
namespace
{
    struct MovingSquare : juce::Component
    {
        juce::Rectangle<int> square { 10, 10, 40, 40 };
        int paints = 0;

        void paint (juce::Graphics& g) override
        {
            ++paints;
            if (isOpaque())
                g.fillAll (juce::Colours::black);
            g.setColour (juce::Colours::red);
            g.fillRect (square);
        }
    };

    // How many times JUCE's timer thread has gone to sleep and been woken so far (its voluntary
    // context switches): each tick of any timer in the process wakes it.
    long timerThreadWakeUps()
    {
        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        {
            std::ifstream comm (task.getChildFile ("comm").getFullPathName().toStdString());
            std::string name;
            std::getline (comm, name);
            if (name != "JUCE Timer")
                continue;

            std::ifstream status (task.getChildFile ("status").getFullPathName().toStdString());
            for (std::string line; std::getline (status, line);)
                if (line.rfind ("voluntary_ctxt_switches:", 0) == 0)
                    return std::stol (line.substr (line.find (':') + 1));
        }
        return -1;
    }

    // A window on the desktop that has painted itself once.
    struct ShownSquare
    {
        MovingSquare window;

        ShownSquare()
        {
            window.setOpaque (true);
            window.setBounds (100, 100, 200, 100);
            window.addToDesktop (0);
            window.setVisible (true);
            for (int attempt = 0; attempt < 100 && window.paints == 0; ++attempt)
                pumpMessages (10);
        }

        ~ShownSquare() { window.removeFromDesktop(); }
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

TEST (WindowPaintInDesktopWindow, AWindowWithNothingToPaintLetsTheTimerThreadSleep)
{
    // JUCE ticks a window's frame timer at the display's rate, 100 Hz under Xvfb; with nothing
    // to paint it rests at a few ticks a second, and a vblank listener keeps it at full rate.
    ShownSquare shown;
    ASSERT_GT (shown.window.paints, 0) << "the window never painted";
    ASSERT_GE (timerThreadWakeUps(), 0) << "no JUCE timer thread";

    const auto wakeUpsOverASecond = []
    {
        const auto before = timerThreadWakeUps();
        pumpMessages (1000);
        return timerThreadWakeUps() - before;
    };

    pumpMessages (300);
    EXPECT_LT (wakeUpsOverASecond(), 40) << "the frame timer ticked on with nothing to paint";

    int frames = 0;
    {
        juce::VBlankAttachment listener (&shown.window, [&frames] { ++frames; });
        pumpMessages (400);  // taken up at the resting timer's next tick
        const auto before = frames;
        pumpMessages (500);
        EXPECT_GE (frames - before, 25) << "a vblank listener added while the timer rested missed frames";
    }

    pumpMessages (300);
    EXPECT_LT (wakeUpsOverASecond(), 40) << "the frame timer did not rest again once the listener went";
}

TEST (WindowPaintInDesktopWindow, ARepaintWhileTheFrameTimerRestsIsPaintedAtTheNextFrame)
{
    ShownSquare shown;
    ASSERT_GT (shown.window.paints, 0) << "the window never painted";

    for (int round = 0; round < 5; ++round)
    {
        SCOPED_TRACE (round);
        pumpMessages (300);  // long enough for the timer to rest
        const auto before = shown.window.paints;
        const auto asked = juce::Time::getMillisecondCounterHiRes();
        shown.window.repaint();
        while (shown.window.paints == before && juce::Time::getMillisecondCounterHiRes() - asked < 1000.0)
            pumpMessages (1);

        // A frame is 10 ms here; the resting tick comes every 250 ms.
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - asked, 120.0) << "the repaint waited for the resting timer";
    }
}

TEST (WindowPaintInDesktopWindow, AFramePaintedIsSentToTheServerAtOnce)
{
    // What a frame paints goes to the X server as soon as it is painted, not whenever the
    // connection is next used (at the next repaint, once the frame timer rests): the screen
    // would lag a frame behind, and a repaint asked for then would find the server's word
    // that it has taken the last frame still to come, and wait for the frame after.
    ShownSquare shown;
    ASSERT_GT (shown.window.paints, 0) << "the window never painted";
    auto* peer = shown.window.getPeer();
    ASSERT_NE (peer, nullptr);

    for (int round = 0; round < 5; ++round)
    {
        SCOPED_TRACE (round);
        shown.window.repaint();
        peer->performAnyPendingRepaintsNow();
        // The window asks nothing of the server meanwhile; the resting timer's next look comes
        // a quarter of a second after the paint, and never sooner.
        pumpMessages (200);

        const auto before = shown.window.paints;
        shown.window.repaint();
        peer->performAnyPendingRepaintsNow();
        EXPECT_GT (shown.window.paints, before) << "the last frame had not reached the server";
    }
}

TEST (WindowPaintInDesktopWindow, WhatTheEditorsTickAsksToRepaintIsPaintedBeforeTheNextFrame)
{
    // The editor paints what its tick (and the analyser's, due with it) asked for as soon as
    // both have run, instead of leaving it to the window's next frame: one wake-up of the
    // message thread a frame instead of two.
    EditorFixture fixture;
    auto& editor = fixture.openEditor();
    wendle::testing::DesktopWindow window (editor);
    MovingSquare probe;
    probe.setOpaque (true);
    probe.setBounds (0, 0, 4, 4);
    editor.addAndMakeVisible (probe);
    pumpMessages (500);
    ASSERT_GT (probe.paints, 0) << "the window never painted";

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        pumpMessages (100);
        const auto before = probe.paints;
        probe.repaint();
        editor.refreshNow();
        deliverPendingMessages();
        EXPECT_GT (probe.paints, before) << "the tick's repaints waited for the window's next frame";
    }

    editor.removeChildComponent (&probe);
}
