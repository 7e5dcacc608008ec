#include <gtest/gtest.h>

#include <juce_dsp/juce_dsp.h>

#include "HostRunner.h"

#include <cmath>

using namespace wendle::test;

namespace
{
    constexpr double rate = 48000.0;

    // Renders through the plug-in and, with the same arguments, through the bypassed plug-in, so
    // that the ratio of the two is the gain the plug-in applied.
    struct RenderPair
    {
        juce::AudioBuffer<float> processed, dry;
    };

    RenderPair renderPair (const ScratchFolder& scratch, juce::StringArray args)
    {
        RenderPair pair;
        juce::StringArray head { "render", bundlePath().getFullPathName(), "--rate", juce::String (rate) };
        head.addArray (args);
        args = head;

        auto wet = args;
        wet.addArray ({ "--out", scratch.path ("wet.wav") });
        auto dry = args;
        dry.addArray ({ "--out", scratch.path ("dry.wav"), "--bypass" });

        const auto a = runHost (wet);
        const auto b = runHost (dry);
        EXPECT_EQ (a.exitCode, 0) << a.output;
        EXPECT_EQ (b.exitCode, 0) << b.output;
        EXPECT_TRUE (readWav (scratch.path ("wet.wav"), pair.processed));
        EXPECT_TRUE (readWav (scratch.path ("dry.wav"), pair.dry));
        return pair;
    }

    // Gain in windows of `window` samples: RMS of the processed over RMS of the dry signal.
    std::vector<float> windowedGain (const RenderPair& pair, int window)
    {
        std::vector<float> gains;
        const int n = juce::jmin (pair.processed.getNumSamples(), pair.dry.getNumSamples());
        for (int start = 0; start + window <= n; start += window)
        {
            const float dry = pair.dry.getRMSLevel (0, start, window);
            const float wet = pair.processed.getRMSLevel (0, start, window);
            gains.push_back (dry > 1e-4f ? wet / dry : 1.0f);
        }
        return gains;
    }

    // Sample position of the first window from `from` on whose gain is below (or above) level.
    int firstCrossing (const std::vector<float>& gains, int window, int from, float level, bool below)
    {
        for (auto w = (size_t) juce::jmax (0, from / window); w < gains.size(); ++w)
            if (below ? gains[w] < level : gains[w] > level)
                return (int) w * window + window / 2;
        return -1;
    }
}

TEST (ShapingEndToEnd, DefaultCurveDipsOncePerQuarterNoteLockedToTheHost)
{
    // Default curve: a linear fall from 0.99 to 0 over the first 2 % of the cycle, then a late
    // (t^8) rise back to full level at 53 %. At depth 0.7 the gain in dB is -49 * (1 - curve),
    // so it drops below -20 dB at 0.805 % of the cycle and climbs back above -6 dB at 52.39 %.
    // In Sync mode at the default rate the cycle is one quarter note: 0.5 s at 120 bpm, so the
    // crossings lie 4.0 ms and 262.0 ms after each beat. Starting the host half a beat in must
    // move them with the beat grid.
    ScratchFolder scratch;
    constexpr int window = 24; // 0.5 ms
    const double samplesPerBeat = rate * 0.5;
    const double tolerance = 0.0015 * rate;

    for (const double startPpq : { 0.0, 0.5 })
    {
        SCOPED_TRACE ("start ppq " + std::to_string (startPpq));
        const auto pair = renderPair (scratch, { "--gen", "tone", "--seconds", "3", "--bpm", "120", "--playing",
                                                 "--ppq", juce::String (startPpq) });
        const auto gains = windowedGain (pair, window);

        for (int beat = 1; beat < 5; ++beat)
        {
            const double beatStart = (beat - startPpq) * samplesPerBeat;
            const int from = (int) (beatStart - samplesPerBeat * 0.3);
            const int fall = firstCrossing (gains, window, from, 0.1f, true);
            const int rise = firstCrossing (gains, window, fall, 0.5f, false);
            EXPECT_NEAR (fall, beatStart + 0.004025 * rate, tolerance) << "beat " << beat;
            EXPECT_NEAR (rise, beatStart + 0.26197 * rate, tolerance) << "beat " << beat;
            // At the curve's floor the cut is -49 dB.
            EXPECT_NEAR (gains[(size_t) ((beatStart + 0.05 * rate) / window)], 0.00355f, 0.001f) << "beat " << beat;
            EXPECT_NEAR (gains[(size_t) ((beatStart + samplesPerBeat * 0.75) / window)], 1.0f, 0.01f) << "beat " << beat;
        }
    }
}

namespace
{
    // Energy of channel 0 between lo and hi Hz, summed over Hann-windowed frames.
    double bandEnergy (const juce::AudioBuffer<float>& buffer, double lo, double hi)
    {
        constexpr int order = 13, size = 1 << order;
        juce::dsp::FFT fft (order);
        juce::dsp::WindowingFunction<float> window (size, juce::dsp::WindowingFunction<float>::hann, false);
        std::vector<float> frame (2 * size);
        double energy = 0.0;

        for (int start = 0; start + size <= buffer.getNumSamples(); start += size / 2)
        {
            std::fill (frame.begin(), frame.end(), 0.0f);
            std::copy_n (buffer.getReadPointer (0, start), size, frame.begin());
            window.multiplyWithWindowingTable (frame.data(), size);
            fft.performFrequencyOnlyForwardTransform (frame.data());
            for (int k = (int) (lo * size / rate); k <= (int) (hi * size / rate); ++k)
                energy += (double) frame[(size_t) k] * frame[(size_t) k];
        }
        return energy;
    }

    double energyChangeDb (const RenderPair& pair, double lo, double hi)
    {
        return 10.0 * std::log10 (bandEnergy (pair.processed, lo, hi) / bandEnergy (pair.dry, lo, hi));
    }
}

TEST (ShapingEndToEnd, EachBandIsShapedByItsOwnCurve)
{
    // Three bands on pink noise; one band at full depth, the others at depth 0 (unity gain).
    // Only the deep band's region loses energy: the default curve spends about half its cycle
    // near its floor.
    struct Row { const char* deepBand; double changeLow, changeMid, changeHigh; };
    const Row rows[] = { { "low", -3.0, 0.0, 0.0 }, { "mid", 0.0, -3.0, 0.0 }, { "high", 0.0, 0.0, -3.0 } };
    ScratchFolder scratch;

    for (const auto& r : rows)
    {
        SCOPED_TRACE (std::string ("deep band ") + r.deepBand);
        juce::StringArray args { "--gen", "pink", "--seconds", "4", "--set", "band_low_active=On",
                                 "--set", "band_high_active=On" };
        for (const char* band : { "low", "mid", "high" })
            args.addArray ({ "--set", juce::String ("wendle_depth_") + band + "=" + (juce::String (band) == r.deepBand ? "1" : "0") });

        const auto pair = renderPair (scratch, args);
        const double changes[] = { energyChangeDb (pair, 40.0, 120.0), energyChangeDb (pair, 700.0, 1000.0),
                                   energyChangeDb (pair, 8000.0, 12000.0) };
        const double expected[] = { r.changeLow, r.changeMid, r.changeHigh };
        for (int b = 0; b < 3; ++b)
        {
            if (expected[b] < 0.0)
                EXPECT_LT (changes[b], expected[b]) << "region " << b;
            else
                EXPECT_NEAR (changes[b], 0.0, 0.3) << "region " << b;
        }
    }
}

namespace
{
    // Kick onsets of the generated "kick" signal, one per beat, leaving out the kick at 0: the
    // detector's first frame after a reset only learns the spectrum.
    std::vector<double> kickOnsets (double bpm, double seconds)
    {
        std::vector<double> onsets;
        for (double t = 60.0 / bpm; t < seconds; t += 60.0 / bpm)
            onsets.push_back (t * rate);
        return onsets;
    }
}

TEST (ShapingEndToEnd, TransientEnvelopePlaysTheCurveOncePerKick)
{
    // "Transient" + "Envelope": each detected kick plays the curve once from its start, and the
    // band then holds the curve's end value (full level) until the next kick. At 60 bpm with the
    // rate at "1/8" the curve lasts 0.5 s: the gain falls below -20 dB 4.0 ms after the curve
    // starts, is back above -6 dB at 262 ms, and stays at unity from 0.5 s to the next kick.
    // Detection runs on 256-sample hops, so the curve starts within one hop of the onset. The
    // sensitivity is turned down a little, as for any boomy kick, so that the kick's falling
    // pitch does not fire again once the refractory time (1/8 of the curve) has run out.
    ScratchFolder scratch;
    constexpr int window = 24;
    const double hop = 256.0;
    const double seconds = 6.0;

    struct Row { const char* what; juce::StringArray extra; };
    const Row rows[] = {
        { "own audio", { "--gen", "kick" } },
        { "external sidechain", { "--gen", "tone", "--sc-gen", "kick", "--set", "sc_source_mid=External Sidechain" } },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        juce::StringArray args { "--seconds", juce::String (seconds), "--bpm", "60", "--block", "64",
                                 "--set", "wendle_trigger_mid=Transient", "--set", "wendle_env_mode_mid=Envelope",
                                 "--set", "wendle_rate_mid=0.6", "--set", "sc_sensitivity_mid=0.3" };
        args.addArray (r.extra);
        const auto pair = renderPair (scratch, args);
        const auto gains = windowedGain (pair, window);
        const bool sustained = juce::String (r.what) == "external sidechain";

        for (const double onset : kickOnsets (60.0, seconds - 1.0))
        {
            SCOPED_TRACE ("kick at " + std::to_string (onset / rate) + " s");
            const int fall = firstCrossing (gains, window, (int) (onset - hop - window), 0.1f, true);
            EXPECT_NEAR (fall, onset + 0.004025 * rate, hop + 0.0015 * rate);
            if (! sustained)
                continue;

            const int rise = firstCrossing (gains, window, fall, 0.5f, false);
            EXPECT_NEAR (rise - fall, (0.26197 - 0.004025) * rate, 0.002 * rate);
            for (const double held : { 0.6, 0.8, 0.95 })
                EXPECT_NEAR (gains[(size_t) ((onset + held * rate) / window)], 1.0f, 0.01f) << held;
        }
    }
}

TEST (ShapingEndToEnd, SidechainHitsShapeTheMainSignalOnlyWhenChosen)
{
    // A steady tone has no transients of its own: detecting on "Audio Input" leaves the
    // envelope band resting at the curve's end (unity) although kicks arrive on the sidechain.
    ScratchFolder scratch;
    const auto pair = renderPair (scratch, { "--seconds", "4", "--bpm", "60", "--gen", "tone", "--sc-gen", "kick",
                                             "--set", "wendle_trigger_mid=Transient", "--set", "sc_sensitivity_mid=0.3",
                                             "--set", "sc_source_mid=Audio Input" });
    const auto gains = windowedGain (pair, 480);
    for (size_t w = 100; w < gains.size(); ++w)
        ASSERT_NEAR (gains[w], 1.0f, 1e-3f) << "at " << w * 480 / rate << " s";
}
