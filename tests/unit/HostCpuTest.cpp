#include <gtest/gtest.h>

#include "HostRunner.h"

using namespace wendle::test;

// `wendle-host cpu` against the built bundle: the editor open in a desktop window with audio
// playing, the CPU the process and its message thread used over the measured time.
namespace
{
    // The percentage in a "NAME<tab>12.34 %<tab>of one core<tab>..." line, or -1.
    double shareIn (const juce::String& output, const juce::String& tag)
    {
        const auto rows = taggedLines (output, tag);
        if (rows.size() != 1 || rows[0].size() < 2 || ! rows[0][1].endsWith ("%"))
            return -1.0;
        return rows[0][1].upToFirstOccurrenceOf (" ", false, false).getDoubleValue();
    }
}

TEST (HostCpu, MeasuresTheOpenEditorOverTheTimeAsked)
{
    const auto result = runHost ({ "cpu", bundlePath().getFullPathName(), "--gen", "chords", "--bpm", "120", "--playing",
                                   "--seconds", "1", "--width", "900" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto head = taggedLines (result.output, "cpu");
    ASSERT_EQ (head.size(), 1u) << result.output;
    EXPECT_TRUE (head[0][1].startsWith ("1.0")) << head[0][1];
    EXPECT_EQ (head[0][2], "900 x 584");
    const auto editor = taggedLines (result.output, "editor");
    ASSERT_EQ (editor.size(), 1u) << result.output;
    EXPECT_EQ (editor[0][1], "open");

    // The editor paints and the audio runs, so both use some CPU; one thread never more than
    // the process it runs in (the two clocks are read a moment apart: a little slack).
    const auto process = shareIn (result.output, "process");
    const auto messageThread = shareIn (result.output, "message-thread");
    const auto audioThread = shareIn (result.output, "audio-thread");
    EXPECT_GT (messageThread, 0.0) << result.output;
    EXPECT_GT (audioThread, 0.0) << result.output;
    EXPECT_GE (process + 0.5, messageThread + audioThread) << result.output;
    EXPECT_LT (process, 100.0 * juce::SystemStats::getNumCpus()) << result.output;

    // Real time: the three seconds of settling and the measured second went through the plug-in.
    const auto played = taggedLines (result.output, "played");
    ASSERT_EQ (played.size(), 1u) << result.output;
    EXPECT_GE (played[0][1].getIntValue(), 4 * 48000 * 9 / 10);
}

TEST (HostCpu, MeasuresTheSameWithTheEditorClosed)
{
    // The window holds a blank area of the editor's size; the audio still plays through the
    // plug-in.
    const auto result = runHost ({ "cpu", bundlePath().getFullPathName(), "--gen", "chords", "--bpm", "120", "--playing",
                                   "--seconds", "1", "--width", "900", "--no-editor" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto head = taggedLines (result.output, "cpu");
    ASSERT_EQ (head.size(), 1u) << result.output;
    EXPECT_EQ (head[0][2], "900 x 584");
    const auto editor = taggedLines (result.output, "editor");
    ASSERT_EQ (editor.size(), 1u) << result.output;
    EXPECT_EQ (editor[0][1], "none");
    EXPECT_GT (shareIn (result.output, "audio-thread"), 0.0) << result.output;

    const auto played = taggedLines (result.output, "played");
    ASSERT_EQ (played.size(), 1u) << result.output;
    EXPECT_GE (played[0][1].getIntValue(), 4 * 48000 * 9 / 10);
}

TEST (HostCpu, BadArgumentsGiveOneLineAndExitTwo)
{
    ScratchFolder scratch;
    const auto bundle = bundlePath().getFullPathName();
    const juce::StringArray cases[] = {
        { "cpu", bundle, "--out", scratch.path ("x.png") },
        { "cpu", bundle, "--seconds", "0" },
        { "cpu", bundle, "--seconds", "601" },
        { "cpu", bundle, "--width", "50" },
        { "cpu", bundle, "--theme", "blue" },
        { "cpu", bundle, "--mix-gen", "kick" },
        { "snapshot", bundle, "--out", scratch.path ("x.png"), "--no-editor" },
        { "render", bundle, "--out", scratch.path ("x.wav"), "--no-editor" },
    };
    for (const auto& args : cases)
        EXPECT_EQ (whyNotRefused (runHost (args)), "") << args.joinIntoString (" ");
}
