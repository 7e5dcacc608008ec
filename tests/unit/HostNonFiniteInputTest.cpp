/*
 * Compares renders of an input holding one bad sample with a render of the same input holding
 * silence there, and requires them to be equal sample for sample. The two input signals are built
 * once and written to WAV; each plug-in setup is then rendered once with these and once for each
 * kind of bad sample. This needs repeatable renders, and WAV files that carry NaN and infinity
 * through unchanged.
 */
#include <gtest/gtest.h>

#include "HostRunner.h"
#include "tools/host/SignalGenerator.h"

#include <cmath>
#include <limits>

using namespace wendle::test;

// A NaN or an infinity in what the host hands the plug-in, played through the bundle: the
// plug-in hears silence in its place, and the rest of the run sounds as it would have.
namespace
{
    constexpr double rate = 48000.0;
    constexpr double seconds = 2.0;
    constexpr int length = (int) (rate * seconds);
    // At 0.625 s, 304 samples into a block of 512, with about 66000 samples after it in which a
    // lasting effect on the plug-in would show.
    constexpr int badSample = 30000;

    // Counts per channel, so a stereo render can reach 2 * length = 192000.
    int countNonFinite (const juce::AudioBuffer<float>& buffer)
    {
        int bad = 0;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                bad += std::isfinite (buffer.getSample (c, i)) ? 0 : 1;
        return bad;
    }

    // Whether two renders are the same sample for sample (a NaN matches nothing).
    int countDifferences (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        // Exact comparison with no tolerance. The loops follow the size of a, so b must be at
        // least as large.
        int differences = 0;
        for (int c = 0; c < a.getNumChannels(); ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                differences += a.getSample (c, i) == b.getSample (c, i) ? 0 : 1;
        return differences;
    }
}

TEST (HostNonFiniteInput, ABadSampleIsHeardAsSilence)
{
    // Drums with a pink bed on the main input and clicks on the sidechain, both silent at one
    // sample in every channel. Each case puts a NaN or an infinity into one channel there; the
    // render must be exactly the one with the silence, in every band layout and trigger setup.
    ScratchFolder scratch;

    juce::AudioBuffer<float> main, pink, sidechain;
    ASSERT_TRUE (wendle::host::makeSignal ("drums", rate, 120.0, length, main));
    ASSERT_TRUE (wendle::host::makeSignal ("pink", rate, 120.0, length, pink));
    ASSERT_TRUE (wendle::host::makeSignal ("clicks", rate, 150.0, length, sidechain));
    for (int c = 0; c < 2; ++c)
    {
        main.addFrom (c, 0, pink, 0, 0, length, 0.3f);
        // Has to come after the pink noise is added, which would otherwise fill the silent sample
        // again.
        main.setSample (c, badSample, 0.0f);
        sidechain.setSample (c, badSample, 0.0f);
    }

    const auto mainFile = scratch.path ("main.wav");
    const auto sidechainFile = scratch.path ("sidechain.wav");
    ASSERT_TRUE (writeWav (mainFile, main, rate));
    ASSERT_TRUE (writeWav (sidechainFile, sidechain, rate));

    struct Setup { const char* name; juce::StringArray sets; };
    // Turns on the low and high bands and gives all three the same transient trigger at full
    // depth; only the trigger's source and its place before or after the split vary.
    const auto armEveryBand = [] (const char* source, const char* split)
    {
        juce::StringArray sets { "--set", "band_low_active=On", "--set", "band_high_active=On" };
        for (const char* band : { "low", "mid", "high" })
            sets.addArray ({ "--set", juce::String ("wendle_trigger_") + band + "=Transient",
                             "--set", juce::String ("sc_source_") + band + "=" + source,
                             "--set", juce::String ("sc_split_") + band + "=" + split,
                             "--set", juce::String ("wendle_depth_") + band + "=1" });
        return sets;
    };
    // The first setup sets nothing and so runs on the parameter defaults.
    const Setup setups[] = {
        { "one band", {} },
        { "low band on", { "--set", "band_low_active=On" } },
        { "high band on, the mid band's own audio after the split",
          { "--set", "band_high_active=On", "--set", "wendle_trigger_mid=Transient", "--set", "sc_split_mid=Post" } },
        { "three bands armed on their own audio", armEveryBand ("Audio Input", "Pre") },
        { "three bands armed on their sidechain bands", armEveryBand ("External Sidechain", "Post") },
    };

    struct Bad { const char* name; bool onSidechain; int channel; float value; };
    // Between them the four cases reach both channels of both inputs, with NaN on each input and
    // an infinity of either sign.
    const Bad bads[] = {
        { "NaN, main left", false, 0, std::numeric_limits<float>::quiet_NaN() },
        { "+Inf, main right", false, 1, std::numeric_limits<float>::infinity() },
        { "NaN, sidechain left", true, 0, std::numeric_limits<float>::quiet_NaN() },
        { "-Inf, sidechain right", true, 1, -std::numeric_limits<float>::infinity() },
    };

    // Uses EXPECT because a gtest ASSERT returns without a value, which a lambda returning a
    // buffer does not allow; callers check the length instead. Each call overwrites out.wav, but
    // the audio is already in memory by then, so the clean render stays usable.
    const auto renderWith = [&] (const juce::String& mainPath, const juce::String& sidechainPath, const Setup& setup)
    {
        const auto out = scratch.path ("out.wav");
        juce::StringArray args { "render", bundlePath().getFullPathName(), "--out", out, "--in", mainPath,
                                 "--sidechain", sidechainPath, "--rate", juce::String (rate), "--seconds",
                                 juce::String (seconds), "--block", "512", "--playing" };
        args.addArray (setup.sets);
        juce::AudioBuffer<float> rendered;
        const auto result = runHost (args);
        EXPECT_EQ (result.exitCode, 0) << result.output;
        EXPECT_TRUE (readWav (out, rendered)) << args.joinIntoString (" ");
        return rendered;
    };

    // Five setups with one clean and four spoiled renders each make 25 runs of the host.
    for (const auto& setup : setups)
    {
        SCOPED_TRACE (setup.name);
        const auto clean = renderWith (mainFile, sidechainFile, setup);
        ASSERT_EQ (clean.getNumSamples(), length);
        // The reference must be finite itself, since a NaN in it would count as a difference even
        // against an identical render.
        ASSERT_EQ (countNonFinite (clean), 0);

        for (const auto& bad : bads)
        {
            SCOPED_TRACE (bad.name);
            // A copy, so the bad sample does not carry over into the next case.
            auto spoiled = bad.onSidechain ? sidechain : main;
            spoiled.setSample (bad.channel, badSample, bad.value);
            const auto spoiledFile = scratch.path ("spoiled.wav");
            ASSERT_TRUE (writeWav (spoiledFile, spoiled, rate));

            // Only the spoiled input is swapped; the other one stays the clean file, so a
            // difference can come from nothing but the one bad sample.
            const auto rendered = bad.onSidechain ? renderWith (mainFile, spoiledFile, setup)
                                                  : renderWith (spoiledFile, sidechainFile, setup);
            ASSERT_EQ (rendered.getNumSamples(), length);
            EXPECT_EQ (countNonFinite (rendered), 0) << "of " << 2 * length << " samples";
            EXPECT_EQ (countDifferences (rendered, clean), 0) << "samples that differ from the render with silence";
        }
    }
}
