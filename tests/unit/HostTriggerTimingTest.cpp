#include <gtest/gtest.h>

#include "HostRunner.h"
#include "tools/host/SignalGenerator.h"

#include <cmath>

using namespace wendle::test;

// Transient triggers heard through the bundle, as a host plays them: where a detector's fire
// restarts a band's curve depends on the audio alone, never on the host's block size, and the
// restart never comes before the transient that fired it.
namespace
{
    constexpr double rate = 48000.0;
    constexpr double bpm = 100.0; // a kick every 0.6 s
    constexpr double seconds = 3.0;
    constexpr int length = (int) (rate * seconds);
    constexpr double samplesPerBeat = rate * 60.0 / bpm;

    struct TriggerSetup
    {
        bool sidechain = false;
        bool post = false;
        bool envelope = false;
        bool threeBands = false;

        juce::String name() const
        {
            return juce::String (sidechain ? "sidechain" : "own audio") + (post ? ", post" : ", pre")
                   + (envelope ? ", envelope" : ", retrigger") + (threeBands ? ", three bands" : ", one band");
        }
    };

    // Every combination of source, split, mode and band count.
    std::vector<TriggerSetup> everyTriggerSetup()
    {
        std::vector<TriggerSetup> setups;
        for (int bits = 0; bits < 16; ++bits)
            setups.push_back ({ (bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0 });
        return setups;
    }

    // The --set arguments of a setup: every band that runs is armed alike, at the given depth.
    juce::StringArray triggerSets (const TriggerSetup& s, float depth)
    {
        juce::StringArray args;
        const auto set = [&args] (const juce::String& assignment) { args.addArray ({ "--set", assignment }); };

        if (s.threeBands)
        {
            set ("band_low_active=On");
            set ("band_high_active=On");
        }

        const juce::StringArray bands = s.threeBands ? juce::StringArray { "low", "mid", "high" }
                                                     : juce::StringArray { "mid" };
        for (const auto& band : bands)
        {
            set ("wendle_trigger_" + band + "=Transient");
            set ("sc_source_" + band + (s.sidechain ? "=External Sidechain" : "=Audio Input"));
            set ("sc_split_" + band + (s.post ? "=Post" : "=Pre"));
            set ("wendle_env_mode_" + band + (s.envelope ? "=Envelope" : "=Retrigger"));
            set ("wendle_depth_" + band + "=" + juce::String (depth));
        }
        return args;
    }

    // Renders through the bundle and reads the result back; empty on failure (reported).
    juce::AudioBuffer<float> render (const juce::StringArray& signalArgs, const juce::StringArray& sets,
                                     const juce::StringArray& blockArgs, const ScratchFolder& scratch)
    {
        const auto out = scratch.path ("render.wav");
        juce::StringArray args { "render", bundlePath().getFullPathName(), "--out", out, "--rate", juce::String (rate),
                                 "--bpm", juce::String (bpm), "--seconds", juce::String (seconds) };
        args.addArray (signalArgs);
        args.addArray (blockArgs);
        args.addArray (sets);

        juce::AudioBuffer<float> rendered;
        const auto result = runHost (args);
        EXPECT_EQ (result.exitCode, 0) << result.output;
        if (result.exitCode != 0 || ! readWav (out, rendered) || rendered.getNumSamples() != length)
        {
            ADD_FAILURE() << "no render for " << args.joinIntoString (" ");
            return {};
        }
        return rendered;
    }

    float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        float largest = 0.0f;
        for (int c = 0; c < juce::jmin (a.getNumChannels(), b.getNumChannels()); ++c)
            for (int i = 0; i < juce::jmin (a.getNumSamples(), b.getNumSamples()); ++i)
                largest = std::max (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));
        return largest;
    }

    // Steady sines in each band (110 Hz, 1 kHz, 6 kHz): no transient of their own, so a duck
    // shows from its first sample in every band.
    void addBed (juce::AudioBuffer<float>& buffer)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const double t = i / rate;
                const double x = std::sin (juce::MathConstants<double>::twoPi * 110.0 * t)
                                 + std::sin (juce::MathConstants<double>::twoPi * 1000.0 * t + 0.3)
                                 + std::sin (juce::MathConstants<double>::twoPi * 6000.0 * t + 0.7);
                buffer.addSample (c, i, (float) (0.05 * x));
            }
    }

    // The first sample from `from` on (before `to`) where the render departs from the unshaped
    // reference: where a band's gain first moved, -1 when it never does.
    int firstDeparture (const juce::AudioBuffer<float>& shaped, const juce::AudioBuffer<float>& reference, int from, int to)
    {
        for (int i = juce::jmax (0, from); i < juce::jmin (to, reference.getNumSamples()); ++i)
            for (int c = 0; c < reference.getNumChannels(); ++c)
            {
                const float x = reference.getSample (c, i);
                if (std::abs (x) > 1.0e-3f && std::abs (shaped.getSample (c, i) - x) > 1.0e-5f * std::abs (x))
                    return i;
            }
        return -1;
    }
}

TEST (HostTriggerTiming, TriggerRendersDoNotDependOnTheHostBlockSize)
{
    // The same audio at blocks of 32, 64, 1024, 8192, 32768 (several hits in a block) and random
    // lengths up to 4096, in every trigger setup: the renders agree, and each of them really
    // ducks (it departs from the unshaped render by far more than the agreement asks).
    ScratchFolder scratch;
    const juce::StringArray ownAudio { "--gen", "drums" };
    const juce::StringArray withSidechain { "--gen", "chords", "--sc-gen", "kick" };

    struct Blocks { const char* label; juce::StringArray args; };
    const Blocks others[] = { { "32", { "--block", "32" } },
                              { "1024", { "--block", "1024" } },
                              { "8192", { "--block", "8192" } },
                              { "32768", { "--block", "32768" } },
                              { "random up to 4096", { "--block", "4096", "--vary-blocks" } } };

    for (const auto& setup : everyTriggerSetup())
    {
        SCOPED_TRACE (setup.name());
        const auto& signal = setup.sidechain ? withSidechain : ownAudio;

        const auto at64 = render (signal, triggerSets (setup, 1.0f), { "--block", "64" }, scratch);
        const auto unshaped = render (signal, triggerSets (setup, 0.0f), { "--block", "64" }, scratch);
        ASSERT_GT (at64.getNumSamples(), 0);
        ASSERT_GT (unshaped.getNumSamples(), 0);
        EXPECT_GT (largestDifference (at64, unshaped), 0.1f) << "the setup ducks the audio";

        for (const auto& blocks : others)
        {
            const auto other = render (signal, triggerSets (setup, 1.0f), blocks.args, scratch);
            ASSERT_GT (other.getNumSamples(), 0);
            EXPECT_LE (largestDifference (other, at64), 1.0e-5f) << "blocks of " << blocks.label << " against 64";
        }
    }
}

TEST (HostTriggerTiming, ACurveRestartsAtItsTransientNeverBefore)
{
    // A click on every beat over steady sines, in the band's own audio or on the sidechain; each
    // band plays its curve once per fire (Envelope), so until a fire its gain is exactly 1 and the
    // render matches the unshaped one bit for bit. Where it first departs near a click is where
    // the curve restarted: never before the click, and soon after it, at any block size.
    ScratchFolder scratch;

    juce::AudioBuffer<float> clicks, clicksOverBed, bed (2, length);
    ASSERT_TRUE (wendle::host::makeSignal ("clicks", rate, bpm, length, clicks));
    clicksOverBed.makeCopyOf (clicks);
    addBed (clicksOverBed);
    bed.clear();
    addBed (bed);
    const auto clicksOverBedFile = scratch.path ("clicks-over-bed.wav");
    const auto bedFile = scratch.path ("bed.wav");
    ASSERT_TRUE (writeWav (clicksOverBedFile, clicksOverBed, rate));
    ASSERT_TRUE (writeWav (bedFile, bed, rate));

    const int beats = (int) (length / samplesPerBeat);
    const int window = (int) (0.3 * samplesPerBeat);
    const int latest = (int) (0.02 * rate); // a frame of the detector and a little more

    for (const auto& setup : everyTriggerSetup())
    {
        if (! setup.envelope)
            continue;

        SCOPED_TRACE (setup.name());
        const juce::StringArray signal = setup.sidechain ? juce::StringArray { "--in", bedFile, "--sc-gen", "clicks" }
                                                         : juce::StringArray { "--in", clicksOverBedFile };
        const auto unshaped = render (signal, triggerSets (setup, 0.0f), { "--block", "64" }, scratch);
        ASSERT_GT (unshaped.getNumSamples(), 0);

        for (const char* block : { "64", "1024", "8192" })
        {
            SCOPED_TRACE (juce::String ("blocks of ") + block);
            const auto shaped = render (signal, triggerSets (setup, 1.0f), { "--block", block }, scratch);
            ASSERT_GT (shaped.getNumSamples(), 0);

            // The first click, at sample 0, lands while the detector is still learning the signal.
            for (int beat = 1; beat < beats; ++beat)
            {
                const int click = (int) std::llround (beat * samplesPerBeat);
                const int restart = firstDeparture (shaped, unshaped, click - window, click + window);
                ASSERT_GE (restart, 0) << "no restart near the click at " << click;
                EXPECT_GE (restart, click) << "restart " << (click - restart) << " samples before the click";
                EXPECT_LE (restart, click + latest) << "restart " << (restart - click) << " samples after the click";
            }
        }
    }
}
