/*
 * Runs the wendle-host command-line tool on the built plug-in bundle and checks what a host would
 * see: the listed properties, rendered audio, saved state and refusals. A test passes its
 * arguments to runHost, checks the exit code, and then either picks tab-separated rows out of the
 * text with taggedLines or loads the WAV the run wrote. Files live in a scratch folder of the
 * test's own, so tests do not depend on each other; only the state test links two runs, through
 * the file the first one saves.
 */
#include <gtest/gtest.h>

#include "HostRunner.h"

using namespace wendle::test;

TEST (HostEndToEnd, HostSeesTheIdentityBusesAndEveryParameter)
{
    const auto result = runHost ({ "info", bundlePath().getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    // Field 0 of a row is the tag itself, so the value is field 1. A tag with no row gives an
    // empty string, which fails the comparison instead of indexing an empty list.
    const auto value = [&] (const char* tag)
    {
        const auto rows = taggedLines (result.output, tag);
        return rows.empty() ? juce::String() : rows.front()[1];
    };
    EXPECT_EQ (value ("name"), "Orvo Wendle");
    EXPECT_EQ (value ("vendor"), "Orvo Synthesizer");
    EXPECT_EQ (value ("version"), "2026.08.140");
    EXPECT_EQ (value ("category"), "Fx");
    EXPECT_EQ (value ("accepts_midi"), "no");

    const auto buses = taggedLines (result.output, "bus");
    // Guards the index below; the sidechain is the second bus listed.
    ASSERT_EQ (buses.size(), 3u);
    EXPECT_EQ (buses[1].joinIntoString (" "), "bus input 1 Sidechain stereo disabled");

    const auto params = taggedLines (result.output, "param");
    ASSERT_EQ (params.size(), 330u) << "329 parameters of our own plus the wrapper's Bypass";

    struct Row { int index; const char* name; const char* defaultText; };
    // The rows pin the parameter order. Each band takes 108 places, starting at 0, 108 and 216,
    // followed by five shared ones from 324 and Bypass at 329. Within a band, point n has its X at
    // 12 + 3 * (n - 1), then Y, then Curve: for point 32 of the high band the curve is at 216 + 12
    // + 93 + 2 = 323. Adding or moving a parameter shifts the rows after it.
    const Row rows[] = {
        { 0, "Wendle On (Low)", "On" },
        { 1, "Depth (Low)", "0.7000000" },
        { 3, "Rate Mode (Low)", "Sync" },
        { 7, "Detect Source (Low)", "Audio Input" },
        { 12, "Pt 1 X (Low)", "0.0000000" },
        { 13, "Pt 1 Y (Low)", "0.9904829" },
        { 17, "Pt 2 Curve (Low)", "-1.0000000" },
        { 108, "Wendle On (Mid)", "On" },
        { 216, "Wendle On (High)", "On" },
        { 323, "Pt 32 Curve (High)", "0.0000000" },
        { 324, "Crossover Low", "250.0000000" },
        { 325, "Crossover High", "2500.0000000" },
        { 326, "Low Band Active", "Off" },
        { 328, "Curve Grid", "4" },
        { 329, "Bypass", "Off" },
    };
    for (const auto& r : rows)
    {
        const auto& p = params[(size_t) r.index];
        EXPECT_EQ (p[3], r.name) << r.index;
        const juce::String expectedText (r.defaultText);
        // Text made only of digits, sign and point is compared as a number, with a tolerance that
        // grows with the value: about 0.000017 for 0.7 and 0.025 for 2500. Words such as "Sync"
        // must match exactly.
        if (expectedText.containsOnly ("-0123456789."))
            // The host reads plain values back through the normalised range, so allow float error.
            EXPECT_NEAR (p[5].getDoubleValue(), expectedText.getDoubleValue(),
                         1e-5 * (1.0 + std::abs (expectedText.getDoubleValue()))) << r.index;
        else
            EXPECT_EQ (p[5], expectedText) << r.index;
    }

    // The number of layouts tried is left open; only how many of them the plug-in accepts is
    // fixed.
    const auto layouts = taggedLines (result.output, "layout");
    int accepted = 0;
    for (const auto& l : layouts)
        accepted += l[4] == "accepted" ? 1 : 0;
    EXPECT_EQ (accepted, 3) << "stereo main with no, mono or stereo sidechain";
}

TEST (HostEndToEnd, BypassedPluginPassesAudioThrough)
{
    ScratchFolder scratch;
    const auto out = scratch.path ("out.wav");
    const auto result = runHost ({ "render", bundlePath().getFullPathName(), "--out", out, "--gen", "pink",
                                   "--seconds", "1", "--rate", "44100", "--block", "256", "--bypass" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    juce::AudioBuffer<float> rendered, reference;
    double rate = 0;
    ASSERT_TRUE (readWav (out, rendered, &rate));
    EXPECT_EQ (rate, 44100.0);
    ASSERT_EQ (rendered.getNumChannels(), 2);
    // The length must be exact although 44100 is no multiple of the block size: 172 blocks of 256
    // leave 68 samples for a shorter last one.
    ASSERT_EQ (rendered.getNumSamples(), 44100);
    EXPECT_GT (rendered.getRMSLevel (0, 0, 44100), 0.01f) << "audio came through";
}

TEST (HostEndToEnd, BadArgumentsGiveOneLineAndNonZeroExit)
{
    ScratchFolder scratch;
    const auto bundle = bundlePath().getFullPathName();
    const auto garbage = scratch.path ("garbage.wav");
    // The file has to exist, so that the refusal comes from its content and not from a missing
    // path.
    juce::File (garbage).replaceWithText ("not audio");

    // Covers an unknown command, missing files, a missing or valueless option, unknown names, a
    // rate that is no number, and an option the command does not take.
    const juce::StringArray cases[] = {
        { "frobnicate", bundle },
        { "info", scratch.path ("missing.vst3") },
        { "render", bundle },
        { "render", bundle, "--out", scratch.path ("o.wav"), "--in", garbage },
        { "render", bundle, "--out", scratch.path ("o.wav"), "--gen", "nope" },
        { "render", bundle, "--out", scratch.path ("o.wav"), "--set", "no_such_param=1" },
        { "render", bundle, "--out", scratch.path ("o.wav"), "--rate", "fast" },
        { "render", bundle, "--out", scratch.path ("o.wav"), "--block" },
        { "state", bundle },
        { "state", bundle, "--load", scratch.path ("missing.state") },
        { "render", bundle, "--out", scratch.path ("o.wav"), "--editor" },
    };
    for (const auto& args : cases)
    {
        const auto result = runHost (args);
        EXPECT_NE (result.exitCode, 0) << args.joinIntoString (" ");
        EXPECT_TRUE (result.output.startsWith ("wendle-host: ")) << result.output;
        // Trimmed first, so that a line break at the end has no part in the count.
        EXPECT_EQ (juce::StringArray::fromLines (result.output.trim()).size(), 1) << result.output;
    }
}

TEST (HostEndToEnd, AnyRateAndBlockSizeGivesCleanOutput)
{
    // The strict-host check: every band armed on the sidechain, crossovers moving, at several
    // sample rates and block sizes (random lengths up to the maximum): no NaN, no infinity, no
    // denormal reaches the host.
    ScratchFolder scratch;
    struct Row { int rate, block; };
    for (const auto& r : { Row { 44100, 17 }, Row { 48000, 512 }, Row { 96000, 2048 }, Row { 32000, 4096 } })
    {
        SCOPED_TRACE (std::to_string (r.rate) + " Hz, blocks up to " + std::to_string (r.block));
        const auto out = scratch.path ("v.wav");
        // The crossovers are asked for in crossed order, the low one at 20000 and the high one at
        // 30, so the run covers that case too. At a rate of 32000 Hz the low one even lies above
        // half the sample rate, 16000.
        juce::StringArray args { "render", bundlePath().getFullPathName(), "--out", out, "--gen", "drums",
                                 "--sc-gen", "kick", "--seconds", "1.5", "--rate", juce::String (r.rate),
                                 "--block", juce::String (r.block), "--vary-blocks", "--playing",
                                 "--set", "band_low_active=On", "--set", "band_high_active=On",
                                 "--set", "crossover_low=20000", "--set", "crossover_high=30" };
        for (const char* band : { "low", "mid", "high" })
            args.addArray ({ "--set", juce::String ("wendle_trigger_") + band + "=Transient",
                             "--set", juce::String ("sc_split_") + band + "=Post",
                             "--set", juce::String ("sc_source_") + band + "=External Sidechain",
                             "--set", juce::String ("wendle_depth_") + band + "=1" });
        const auto result = runHost (args);
        ASSERT_EQ (result.exitCode, 0) << result.output;

        juce::AudioBuffer<float> rendered;
        ASSERT_TRUE (readWav (out, rendered));
        // The product is a whole number at each of the four rates, for instance 66150 at 44100 Hz,
        // so the cast drops nothing.
        ASSERT_EQ (rendered.getNumSamples(), (int) (1.5 * r.rate));
        int bad = 0;
        for (int c = 0; c < rendered.getNumChannels(); ++c)
            for (int i = 0; i < rendered.getNumSamples(); ++i)
            {
                const float x = rendered.getSample (c, i);
                // numeric_limits<float>::min() is the smallest normal float, so anything nonzero
                // below it in magnitude is a denormal. Exact zero is excluded because plain
                // silence is valid output.
                bad += (! std::isfinite (x) || (x != 0.0f && std::abs (x) < std::numeric_limits<float>::min())) ? 1 : 0;
            }
        EXPECT_EQ (bad, 0);
        // Without this a silent render would pass, as zeros count as good samples.
        EXPECT_GT (rendered.getMagnitude (0, rendered.getNumSamples()), 0.01f);
    }
}

TEST (HostEndToEnd, StateSavedThroughTheHostComesBackInAFreshInstance)
{
    ScratchFolder scratch;
    const auto bundle = bundlePath().getFullPathName();
    const auto file = scratch.path ("song.state");

    // --set takes a parameter either by its identifier or by its displayed name, as in "Rate Mode
    // (High)"; both forms are used here.
    const auto saved = runHost ({ "state", bundle, "--save", file,
                                  "--set", "wendle_depth_low=0.31", "--set", "Rate Mode (High)=Hz",
                                  "--set", "wendle_trigger_mid=Transient", "--set", "sc_freq_high=1234",
                                  "--set", "wendle_point_y_5_mid=0.25", "--set", "crossover_low=180",
                                  "--set", "band_high_active=On", "--set", "curve_grid=16" });
    ASSERT_EQ (saved.exitCode, 0) << saved.output;

    const auto loaded = runHost ({ "state", bundle, "--load", file });
    ASSERT_EQ (loaded.exitCode, 0) << loaded.output;

    const auto before = taggedLines (saved.output, "param");
    const auto after = taggedLines (loaded.output, "param");
    ASSERT_EQ (before.size(), 330u);
    ASSERT_EQ (after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ (after[i].joinIntoString ("\t"), before[i].joinIntoString ("\t"));

    // Looks a parameter up by displayed name, field 3, and returns its value text, field 5. An
    // unknown name gives a marker that matches no expected value.
    const auto text = [&] (const char* name)
    {
        for (const auto& p : after)
            if (p[3] == name)
                return p[5];
        return juce::String ("<missing>");
    };
    // Equal rows alone would also pass if the settings had never taken effect in either run, so
    // the values are checked against what was asked for.
    EXPECT_EQ (text ("Rate Mode (High)"), "Hz");
    EXPECT_EQ (text ("Trigger (Mid)"), "Transient");
    EXPECT_EQ (text ("High Band Active"), "On");
    EXPECT_EQ (text ("Curve Grid"), "16");
    EXPECT_NEAR (text ("Depth (Low)").getDoubleValue(), 0.31, 1e-5);
    EXPECT_NEAR (text ("Trigger Freq (High)").getDoubleValue(), 1234.0, 0.01);
}
