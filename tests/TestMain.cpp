#include "tools/host/DesktopCapture.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>

int main (int argc, char** argv)
{
    // Every processor reads the user folder (its default state) when it is built, and the host
    // tool's plug-in does too. Point the home folder of this process, and of the processes it
    // starts, at a fresh directory, so that no test reads or writes the user's real settings.
    std::string home = "/tmp/wendle-test-home-XXXXXX";
    if (mkdtemp (home.data()) == nullptr || setenv ("HOME", home.c_str(), 1) != 0)
        return 2;

    // Tests that open real windows need the window-manager atoms that JUCE only looks up; they
    // must exist before JUCE's first connection. Without a display those tests say so themselves.
    (void) wendle::host::desktop::openDisplay();

    int result = 0;
    {
        // Processors, timers and the update thread expect JUCE's message manager to exist.
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    juce::File (home).deleteRecursively();
    return result;
}
