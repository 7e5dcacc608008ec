/*
 * Checks that openLinkInBrowser reports a refused link as not launched and hands nothing to the
 * launcher, and that an accepted one arrives unaltered. The first test watches through a
 * LaunchRecorder, while the second runs the default launcher and changes PATH for the whole
 * process, so it has to put it back.
 */
#include <gtest/gtest.h>

#include "support/GuiTestSupport.h"
#include "support/LoopbackServer.h"
#include "update/LinkLauncher.h"

#include <cstdlib>

using namespace wendle::testing;

TEST (LinkLauncher, OnlyLaunchableLinksReachTheLauncher)
{
    const struct
    {
        const char* link;
        bool launched;
    } cases[] = {
        { "https://orvo-synth.example/download/2026.09.1.tar.gz", true },
        { "javascript:alert(1)", false },
        { "file:///etc/passwd", false },
        { "http://orvo-synth.example/plain", false },
        { "data:text/html,<script>", false },
        { "", false },
        { "https://orvo-synth.example/a b", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.link);
        LaunchRecorder recorder;
        EXPECT_EQ (wendle::update::openLinkInBrowser (c.link), c.launched);
        // A wrong count ends the test here, before front() could be called on an empty list.
        ASSERT_EQ (recorder.launched.size(), c.launched ? 1u : 0u);
        if (c.launched)
        {
            EXPECT_EQ (recorder.launched.front(), c.link) << "the checked text is launched unchanged";
        }
    }
}

// The default launcher on this platform: a fake xdg-open early on PATH records its arguments.
// A link with shell syntax in it passes the link check (there is no space in it), so it must
// reach xdg-open as one literal argument, never through a shell that would run the command.
TEST (LinkLauncher, DefaultLaunchPassesTheLinkWithoutAShell)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("wendle-launch-test-" + juce::Uuid().toString());
    ASSERT_TRUE (folder.createDirectory());

    const auto record = folder.getChildFile ("argument.txt");
    const auto marker = folder.getChildFile ("ran");
    const auto fake = folder.getChildFile ("xdg-open");
    // The script writes a .tmp file and then renames it, so the record is never seen half written
    // by the wait below. printf adds no newline, which allows an exact comparison.
    ASSERT_TRUE (fake.replaceWithText ("#!/bin/sh\nprintf '%s' \"$1\" > '" + record.getFullPathName() + ".tmp'\n"
                                       "mv '" + record.getFullPathName() + ".tmp' '" + record.getFullPathName() + "'\n",
                                       false, false, "\n"));
    ASSERT_TRUE (fake.setExecutePermission (true));

    const juce::String previousPath (std::getenv ("PATH"));
    // The folder goes first so that its xdg-open is found before a real one, and the old entries
    // stay so that the script can find mv.
    ASSERT_EQ (setenv ("PATH", (folder.getFullPathName() + ":" + previousPath).toRawUTF8(), 1), 0);

    // A shell would expand ${IFS} to whitespace and run touch from either substitution, creating
    // the marker.
    const juce::String link ("https://orvo-synth.example/$(touch${IFS}" + marker.getFullPathName()
                             + ")`touch${IFS}" + marker.getFullPathName() + "`\"q=1");
    const bool launched = wendle::update::openLinkInBrowser (link);
    const bool arrived = waitUntil ([&] { return record.existsAsFile(); }, 10000);

    // PATH is restored before the assertions, because a failed ASSERT returns from the test at
    // once.
    setenv ("PATH", previousPath.toRawUTF8(), 1);

    EXPECT_TRUE (launched);
    ASSERT_TRUE (arrived);
    EXPECT_EQ (record.loadFileAsString(), link);
    // The marker's absence can't be waited for, so a command started by mistake gets 100 ms to
    // create it.
    juce::Thread::sleep (100);
    EXPECT_FALSE (marker.exists()) << "the link's shell syntax was run";

    folder.deleteRecursively();
}
