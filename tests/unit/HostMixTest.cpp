/*
 * Checks by subtraction that the mix signal bypasses the plug-in: one render without the mix is
 * taken away from one with it, and what is left is compared with the dry signal at the same gain.
 * This relies on the host and plug-in giving the same output for the same arguments in separate
 * runs. A second test checks that unusable mix options are refused before an output file appears.
 */
#include <gtest/gtest.h>

#include "HostRunner.h"

using namespace wendle::test;

// render --mix-in / --mix-gen: a dry signal added to the output after the plug-in.
namespace
{
    // Chords pumped hard in tempo: whatever passes through the plug-in is ducked on every beat.
    juce::StringArray pumpedChords (const juce::String& out)
    {
        // At 120 BPM a beat lasts 0.5 s, so two seconds hold four beats. The plain and the mixed
        // render both start from these arguments, which leaves the mix as their only difference.
        return { "render", bundlePath().getFullPathName(), "--out", out, "--gen", "chords", "--bpm", "120",
                 "--playing", "--seconds", "2", "--set", "wendle_depth_mid=1" };
    }

    // Loops over the size of a, so b needs at least as many channels and samples.
    float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        float largest = 0.0f;
        for (int c = 0; c < a.getNumChannels(); ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                largest = std::max (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));
        return largest;
    }
}

TEST (HostMix, DrySignalIsAddedAfterThePluginAtItsGain)
{
    // The rendered output minus the same render without the mix must be the dry kick itself at
    // -6 dB, also under the ducks: a kick that went through the plug-in would be cut away there.
    ScratchFolder scratch;
    const auto kickFile = scratch.path ("kick.wav");
    // The reference kick is rendered with the plug-in bypassed, and lasts two seconds to match the
    // chords.
    ASSERT_EQ (runHost ({ "render", bundlePath().getFullPathName(), "--out", kickFile, "--gen", "kick",
                          "--seconds", "2", "--bypass" }).exitCode, 0);
    juce::AudioBuffer<float> kick;
    ASSERT_TRUE (readWav (kickFile, kick));
    // Same gain as --mix-gain below, a factor of about 0.501.
    kick.applyGain (juce::Decibels::decibelsToGain (-6.0f));

    const auto plainFile = scratch.path ("plain.wav");
    ASSERT_EQ (runHost (pumpedChords (plainFile)).exitCode, 0);
    juce::AudioBuffer<float> plain;
    ASSERT_TRUE (readWav (plainFile, plain));

    struct Row { const char* option; juce::String value; };
    for (const auto& r : { Row { "--mix-gen", "kick" }, Row { "--mix-in", kickFile } })
    {
        SCOPED_TRACE (r.option);
        const auto mixedFile = scratch.path ("mixed.wav");
        auto args = pumpedChords (mixedFile);
        args.addArray ({ r.option, r.value, "--mix-gain", "-6" });
        const auto result = runHost (args);
        ASSERT_EQ (result.exitCode, 0) << result.output;

        juce::AudioBuffer<float> mixed;
        ASSERT_TRUE (readWav (mixedFile, mixed));
        ASSERT_EQ (mixed.getNumSamples(), plain.getNumSamples());
        // Adding plain at gain -1 removes the chords and leaves only what was mixed in.
        for (int c = 0; c < mixed.getNumChannels(); ++c)
            mixed.addFrom (c, 0, plain, c, 0, plain.getNumSamples(), -1.0f);

        EXPECT_LT (largestDifference (mixed, kick), 1e-5f);
        EXPECT_GT (kick.getMagnitude (0, kick.getNumSamples()), 0.3f) << "the kick is there to compare";
    }
}

TEST (HostMix, BadMixArgumentsGiveOneLineAndExitTwo)
{
    ScratchFolder scratch;
    const auto bundle = bundlePath().getFullPathName();
    const auto out = scratch.path ("o.wav");
    // A gain of 60 is a valid number but still refused, unlike the -6 used above; the last row
    // gives a mix to a command that renders nothing.
    const juce::StringArray cases[] = {
        { "render", bundle, "--out", out, "--mix-gen", "kick", "--mix-in", scratch.path ("k.wav") },
        { "render", bundle, "--out", out, "--mix-in", scratch.path ("missing.wav") },
        { "render", bundle, "--out", out, "--mix-gen", "nope" },
        { "render", bundle, "--out", out, "--mix-gen", "kick", "--mix-gain", "loud" },
        { "render", bundle, "--out", out, "--mix-gen", "kick", "--mix-gain", "60" },
        { "state", bundle, "--save", scratch.path ("s.state"), "--mix-gen", "kick" },
    };
    for (const auto& args : cases)
    {
        EXPECT_EQ (whyNotRefused (runHost (args)), "") << args.joinIntoString (" ");
        // The rows share this path and nothing deletes it in between, so a file left by one row
        // makes the later ones fail as well.
        EXPECT_FALSE (juce::File (out).exists()) << args.joinIntoString (" ");
    }
}
