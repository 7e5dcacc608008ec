/*
 * Checks how a BandPlayer turns the parameters, transport and restart positions of one band into a
 * gain applied to audio in place, together with the rate functions, GainSmoother and DepthSmoother
 * on their own. A rendering test typically sets parameters through ParameterHost, prepares the
 * player, renders noise, and then reads the playhead snapshot or compares the buffer with the kept
 * input. State carries over from one render to the next, so consecutive renders continue the same
 * curve and the order of calls matters. The curves are chosen so that results can be worked out by
 * hand: an identity curve exposes the phase, a flat one gives a constant gain.
 */
#include <gtest/gtest.h>

#include "engine/BandPlayer.h"
#include "tests/support/ParameterHost.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
    constexpr double testRate = 48000.0;

    using namespace ParamIDs;

    struct BandPlayerTest : public ::testing::Test
    {
        // Only the binding happens here. Calling prepare is left to the tests, because some set
        // parameters before it and others need no audio at all.
        BandPlayerTest() { player.bindParameters (parameters.apvts, Band::mid); }

        void set (const char* base, float value) { parameters.setBand (base, Band::mid, value); }

        // A curve whose value equals the phase, so the snapshot shows where the phase stood.
        void useIdentityCurve() { parameters.setCurve (Band::mid, { { 0.0f, 0.0f, 0.0f }, { 1.0f, 1.0f, 0.0f } }); }
        // With the same y at both ends the curve value does not depend on the phase, so after the
        // smoothers settle the gain is one constant.
        void useFlatCurve (float y) { parameters.setCurve (Band::mid, { { 0.0f, y, 0.0f }, { 1.0f, y, 0.0f } }); }

        juce::AudioBuffer<float>& render (int numSamples, int numChannels = 2)
        {
            buffer.setSize (numChannels, numSamples, false, false, true);
            // The seed is the block length, so the noise is the same on each run and a failure can
            // be repeated.
            auto random = juce::Random (numSamples);

            for (int ch = 0; ch < numChannels; ++ch)
                for (int i = 0; i < numSamples; ++i)
                    buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

            // The player writes over buffer, so the input is copied first. outputEqualsInput and
            // the gain checks compare against this copy.
            input.makeCopyOf (buffer);
            player.renderBlock (buffer);
            return buffer;
        }

        bool outputEqualsInput() const
        {
            // Compares bits and not values: a gain that is off by one rounding step, or a zero
            // whose sign changed, counts as a difference.
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                if (std::memcmp (buffer.getReadPointer (ch), input.getReadPointer (ch),
                                 sizeof (float) * (size_t) buffer.getNumSamples()) != 0)
                    return false;

            return true;
        }

        // The player is bound to this object's parameters, so it is declared after it and
        // destroyed before it.
        ParameterHost parameters;
        BandPlayer player;
        juce::AudioBuffer<float> buffer, input;
    };

    // Rounds down instead of towards zero, so positions before the start also land in 0..1: -10.4
    // cycles give 0.6, not -0.4.
    float fraction (double cycles) { return (float) (cycles - std::floor (cycles)); }
}

//==============================================================================
TEST (BandPlayerRates, SyncDivisionTable)
{
    // The table counts curve cycles per quarter note. Entry 0 is one cycle in 16 beats, entry 6
    // one per beat, and the entry after each plain value from 6 on is its dotted or triplet
    // neighbour: 0.6667 is a cycle of one and a half beats, 1.5 a cycle of two thirds.
    const float expected[] = { 0.0625f, 0.125f, 0.25f, 0.5f, 0.33333334f, 0.75f, 1.0f, 0.6666667f,
                               1.5f, 2.0f, 1.3333334f, 3.0f, 4.0f, 2.6666667f, 6.0f, 8.0f };

    for (int i = 0; i < syncDivisionCount; ++i)
        EXPECT_EQ (syncDivisionCyclesPerBeat (i), expected[i]) << i;

    // An index just outside the table at either end gives 1.0, one cycle per beat, instead of
    // reading past the array.
    EXPECT_EQ (syncDivisionCyclesPerBeat (-1), 1.0f);
    EXPECT_EQ (syncDivisionCyclesPerBeat (16), 1.0f);
}

TEST (BandPlayerRates, PeriodIsZeroWhenTheRateIsNotAboveOneMillionth)
{
    EXPECT_EQ (curvePeriodSeconds (0.0f), 0.0);
    EXPECT_EQ (curvePeriodSeconds (-3.0f), 0.0);
    // The limit itself still counts as no rate. Just above it the period is finite: 1 / 0.000002 =
    // 500000 s, with a tolerance because the float rate is not exact.
    EXPECT_EQ (curvePeriodSeconds (1.0e-6f), 0.0);
    EXPECT_NEAR (curvePeriodSeconds (2.0e-6f), 500000.0, 0.1);
    EXPECT_DOUBLE_EQ (curvePeriodSeconds (4.0f), 0.25);
}

TEST_F (BandPlayerTest, RateMapping)
{
    // In Hz mode the tempo plays no part and cyclesPerBeat stays at 1. In Sync the speed is bpm /
    // 60 times the division: 150 / 60 * 8 = 20 cycles per second, and 90 / 60 * 0.0625 = 0.09375.
    const struct { int mode; float rate; double bpm; float cyclesPerSecond; double cyclesPerBeat; } cases[] = {
        { 0, 0.0f, 120.0, 0.01f, 1.0 },
        { 0, 0.4f, 120.0, 0.3017088f, 1.0 },  // 0.01 * 5000^0.4
        { 0, 1.0f, 120.0, 50.0f, 1.0 },
        { 1, 0.4f, 120.0, 2.0f, 1.0 },        // index 6, "1/4"
        { 1, 0.5f, 120.0, 3.0f, 1.5 },        // round (7.5) = 8, "1/4T"
        { 1, 0.0f, 90.0, 0.09375f, 0.0625 },  // "4 bars"
        { 1, 1.0f, 150.0, 20.0f, 8.0 },       // "1/32"
    };

    for (const auto& c : cases)
    {
        set (wendleRateMode, (float) c.mode);
        set (wendleRate, c.rate);
        // The host is stopped in these cases, so the tempo has to count for the rate even when the
        // transport is not running.
        player.setTransport (false, 0.0, c.bpm);

        const auto info = player.computeRate();
        EXPECT_EQ (info.syncMode, c.mode == 1);
        EXPECT_NEAR (info.cyclesPerSecond, c.cyclesPerSecond, 1.0e-5f * c.cyclesPerSecond) << c.rate;
        EXPECT_EQ (info.cyclesPerBeat, c.cyclesPerBeat) << c.rate;
        EXPECT_NEAR (player.getCurvePeriodSeconds(), 1.0 / c.cyclesPerSecond, 1.0e-5 / c.cyclesPerSecond);
    }
}

TEST_F (BandPlayerTest, TempoOfOneOrLessKeepsThePreviousTempo)
{
    player.setTransport (false, 0.0, 0.0);
    EXPECT_FLOAT_EQ (player.computeRate().cyclesPerSecond, 2.0f); // still 120 bpm

    // 150 bpm at one cycle per beat is 2.5 cycles per second, which then has to survive the four
    // tempos below; 1.0 itself is among the rejected values.
    player.setTransport (true, 4.0, 150.0);
    for (const auto bpm : { 1.0, 0.5, 0.0, -120.0 })
    {
        player.setTransport (true, 8.0, bpm);
        EXPECT_FLOAT_EQ (player.computeRate().cyclesPerSecond, 2.5f) << bpm;
        // Rejecting the tempo must not reject the position that came with it: beat 8 at one cycle
        // per beat is 8 cycles.
        EXPECT_DOUBLE_EQ (player.computeBlockSettings().syncedStartCycles, 8.0);
    }
}

TEST_F (BandPlayerTest, BlockSettingsModes)
{
    // oneShot needs both the transient trigger and envelope mode 1. synced needs the free trigger,
    // Sync as rate mode and a running host; the second and third rows each take away one of these.
    const struct { int trigger; int envMode; int rateMode; bool playing; bool oneShot; bool synced; } cases[] = {
        { 0, 1, 1, true, false, true },
        { 0, 1, 1, false, false, false },
        { 0, 1, 0, true, false, false },
        { 1, 1, 1, true, true, false },   // transient bands never follow the host
        { 1, 0, 1, true, false, false },
        { 0, 0, 1, true, false, true },
    };

    for (const auto& c : cases)
    {
        set (wendleTrigger, (float) c.trigger);
        set (wendleEnvMode, (float) c.envMode);
        set (wendleRateMode, (float) c.rateMode);
        player.setTransport (c.playing, 2.0, 120.0);

        const auto settings = player.computeBlockSettings();
        EXPECT_EQ (settings.oneShot, c.oneShot) << c.trigger << c.envMode << c.rateMode << c.playing;
        EXPECT_EQ (settings.synced, c.synced) << c.trigger << c.envMode << c.rateMode << c.playing;
        EXPECT_EQ (player.isTransientTriggered(), c.trigger == 1);
    }
}

TEST (BandPlayerUnbound, ReadsDefaultsAndStillRenders)
{
    BandPlayer player;
    player.prepare (testRate);

    const auto settings = player.computeBlockSettings();
    EXPECT_FLOAT_EQ (settings.depth, 0.7f);
    EXPECT_FLOAT_EQ (settings.smoothMs, 1.5f);
    // Without bound parameters the speed is 2 cycles per second, which is one cycle per beat at
    // 120 bpm, divided by the sample rate.
    EXPECT_FLOAT_EQ (settings.phaseIncrement, (float) (2.0 / testRate));
    EXPECT_FALSE (settings.oneShot);
    EXPECT_FALSE (player.isTransientTriggered());

    // Unbound points make a curve at 0: the band heads for a 49 dB cut.
    juce::AudioBuffer<float> buffer (1, 4096);
    buffer.clear();
    player.renderBlock (buffer);
    EXPECT_EQ (player.getPlayheadSnapshot().curveValue, 0.0f);
}

//==============================================================================
TEST_F (BandPlayerTest, SyncedPhaseFollowsTheHostPosition)
{
    useIdentityCurve();
    player.prepare (testRate);

    const struct { float rate; double ppq; double bpm; int numSamples; } cases[] = {
        { 0.4f, 0.0, 120.0, 1 },
        { 0.5f, 3.37, 133.0, 7 },
        { 0.5f, 3.37, 133.0, 512 },
        { 1.0f, -1.3, 97.5, 300 },           // pre-roll before bar 1
        { 0.0f, 123456.789, 174.0, 1000 },   // hours into a session
        { 0.3f, 1.0e6 + 0.25, 60.0, 64 },
    };

    for (const auto& c : cases)
    {
        set (wendleRate, c.rate);
        player.setTransport (true, c.ppq, c.bpm);
        render (c.numSamples);

        // lround sends halves away from zero, so rate 0.5 gives 7.5 and thus division 8. The
        // expectation has to round like the player, or it would pick the neighbouring division.
        const auto cyclesPerBeat = (double) syncDivisionCyclesPerBeat ((int) std::lround (c.rate * 15.0f));
        const auto cyclesPerSample = c.bpm / 60.0 / testRate * cyclesPerBeat;
        // The snapshot describes the last sample of the block, hence numSamples - 1. For a single
        // sample at beat 0 that is exactly 0. The sum is kept in double until the whole cycles are
        // gone, because a float could not hold the fraction at a beat count like 123456.
        const auto expected = fraction (cyclesPerBeat * c.ppq + (c.numSamples - 1) * cyclesPerSample);

        const auto snapshot = player.getPlayheadSnapshot();
        EXPECT_FLOAT_EQ (snapshot.phase, expected) << c.ppq;
        EXPECT_FLOAT_EQ (snapshot.curveValue, expected) << c.ppq;
    }
}

TEST_F (BandPlayerTest, RunsFreeFromWhereItStoodWhenTheHostStops)
{
    useIdentityCurve();
    player.prepare (testRate);

    player.setTransport (true, 0.3, 120.0);
    render (100);
    const auto stoppedAt = player.getPlayheadSnapshot().phase;
    // 0.3 beats at one cycle per beat, plus 99 samples at 2 cycles per second, gives 0.304125.
    EXPECT_FLOAT_EQ (stoppedAt, fraction (0.3 + 99 * 2.0 / testRate));

    // Stopped (the position no longer moves): one sample of the synced block's speed at a time.
    player.setTransport (false, 0.3, 120.0);
    const auto increment = player.computeBlockSettings().phaseIncrement;
    render (1000);

    // The increment is added a thousand times in float, the way a running phase accumulates.
    // Multiplying once would leave out the rounding that builds up on the way.
    auto expected = stoppedAt;
    for (int i = 0; i < 1000; ++i)
        expected += increment;

    EXPECT_FLOAT_EQ (player.getPlayheadSnapshot().phase, expected);
}

TEST_F (BandPlayerTest, FreeLoopWraps)
{
    set (wendleRateMode, 0.0f);
    set (wendleRate, 1.0f); // 50 Hz: 960 samples a cycle
    useIdentityCurve();
    player.prepare (testRate);

    render (1000);
    const auto phase = player.getPlayheadSnapshot().phase;
    // 1000 samples are one full cycle of 960 and 40 more. The wrapped phase stays in the half-open
    // range, so it never reads 1.0 in a loop; that value belongs to a finished one-shot.
    EXPECT_NEAR (phase, 40.0f / 960.0f, 1.0e-4f);
    EXPECT_GE (phase, 0.0f);
    EXPECT_LT (phase, 1.0f);
}

TEST_F (BandPlayerTest, OneShotPlaysOncePerRetrigger)
{
    set (wendleTrigger, 1.0f);
    set (wendleEnvMode, 1.0f);
    set (wendleRateMode, 0.0f);
    set (wendleRate, 1.0f); // 960 samples a cycle
    useIdentityCurve();
    player.prepare (testRate);
    // A running host with a position of its own must not move a one-shot: the checks below still
    // count from the retrigger.
    player.setTransport (true, 5.0, 120.0);

    render (16);
    EXPECT_EQ (player.getPlayheadSnapshot().phase, 1.0f); // idle at the end after prepare
    EXPECT_EQ (player.getPlayheadSnapshot().curveValue, 1.0f);

    player.retrigger();
    render (480);
    const auto increment = player.computeBlockSettings().phaseIncrement;
    // When running free, the reported phase is already advanced for the next sample, while the
    // curve value belongs to the last sample played. After 480 samples that is 480 increments
    // against 479.
    EXPECT_NEAR (player.getPlayheadSnapshot().phase, 480.0f * increment, 1.0e-4f);
    EXPECT_NEAR (player.getPlayheadSnapshot().curveValue, 479.0f * increment, 1.0e-4f);

    // 480 + 600 = 1080 samples go past the cycle of 960, so the curve ends inside this block. It
    // has to stop at exactly 1.0, without wrapping to 120 / 960.
    render (600);
    EXPECT_EQ (player.getPlayheadSnapshot().phase, 1.0f);

    // Not running any more: further blocks hold the end instead of looping.
    render (2000);
    EXPECT_EQ (player.getPlayheadSnapshot().phase, 1.0f);
    EXPECT_EQ (player.getPlayheadSnapshot().curveValue, 1.0f);
}

TEST_F (BandPlayerTest, RetriggerModeLoopsFromZero)
{
    set (wendleTrigger, 1.0f);
    set (wendleEnvMode, 0.0f);
    set (wendleRateMode, 0.0f);
    set (wendleRate, 1.0f);
    useIdentityCurve();
    player.prepare (testRate);

    // In this mode the curve loops without waiting for a trigger: 1500 - 960 = 540 samples into
    // the second cycle. After the retrigger, 96 samples from zero give 96 / 960 = 0.1.
    render (1500);
    EXPECT_NEAR (player.getPlayheadSnapshot().phase, 540.0f / 960.0f, 1.0e-4f);

    player.retrigger();
    render (96);
    EXPECT_NEAR (player.getPlayheadSnapshot().phase, 0.1f, 1.0e-5f);
}

TEST_F (BandPlayerTest, RestartsInsideABlockSplitTheBlockThere)
{
    // One block with restart positions against the same audio rendered in pieces cut at those
    // positions with a retrigger between them: the same samples bit for bit, the lowest gain of
    // all the pieces, and the same curve going on in the next block.
    constexpr int length = 4096;
    struct Case { const char* name; float envMode; std::vector<int> restarts; };
    // The lists are in ascending order. They include position 0, neighbouring samples that leave a
    // piece of one sample, and position 4096, which lies just behind the block and so shows up in
    // the next one.
    const Case cases[] = {
        { "none", 1.0f, {} },
        { "at the start", 1.0f, { 0 } },
        { "one inside", 1.0f, { 300 } },
        { "around a run boundary", 0.0f, { 127, 128, 129 } },
        { "several, looping", 0.0f, { 300, 301, 2000, 3999 } },
        { "several, one-shots", 1.0f, { 5, 1000, 1001, 2500 } },
        { "just after the last sample", 1.0f, { length } },
        { "first and last", 0.0f, { 0, length } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        set (wendleTrigger, 1.0f);
        set (wendleEnvMode, c.envMode);
        set (wendleRateMode, 0.0f);
        set (wendleRate, 0.8f); // about 9.1 Hz: a cycle of some 5300 samples
        set (wendleDepth, 1.0f);
        parameters.setCurve (Band::mid, { { 0.0f, 0.9f, 0.0f }, { 0.1f, 0.0f, -0.5f }, { 0.6f, 1.0f, 0.3f } });

        BandPlayer whole, pieces;
        whole.bindParameters (parameters.apvts, Band::mid);
        pieces.bindParameters (parameters.apvts, Band::mid);
        for (auto* p : { &whole, &pieces })
        {
            p->prepare (testRate);
            // In envelope mode a prepared player idles at the end of its curve. The retrigger
            // starts it, so the lead-in gets both players to a point in the middle of the curve.
            p->retrigger();
            juce::AudioBuffer<float> lead (2, 700); // into the curve, so a restart changes something
            lead.clear();
            p->renderBlock (lead);
        }

        juce::AudioBuffer<float> signal (2, length);
        juce::Random random (3);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                signal.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

        juce::AudioBuffer<float> expected;
        expected.makeCopyOf (signal);
        float lowest = 1.0f;
        int from = 0;
        // Runs once more than there are restarts, so the last pass renders the tail. For { 300 }
        // the pieces are 0 to 299, a retrigger, then 300 to 4095. Restarts at 0 or at the block's
        // end would give an empty piece, which is skipped while the retrigger still happens.
        for (size_t k = 0; k <= c.restarts.size(); ++k)
        {
            const int to = k < c.restarts.size() ? c.restarts[k] : length;
            if (to > from)
            {
                // This buffer refers to a section of expected and does not copy it, so the pieces
                // are rendered straight into place.
                juce::AudioBuffer<float> piece (expected.getArrayOfWritePointers(), 2, from, to - from);
                pieces.renderBlock (piece);
                // minGain covers a single renderBlock call, so the minimum over the pieces has to
                // be collected by hand to match the one value of the undivided block.
                lowest = std::min (lowest, pieces.getPlayheadSnapshot().minGain);
            }
            if (k < c.restarts.size())
                pieces.retrigger();
            from = std::max (from, to);
        }

        whole.renderBlock (signal, c.restarts.data(), (int) c.restarts.size());

        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ (std::memcmp (signal.getReadPointer (ch), expected.getReadPointer (ch), sizeof (float) * length), 0)
                << "channel " << ch;
        EXPECT_EQ (whole.getPlayheadSnapshot().minGain, lowest);

        // A constant input turns the output into a picture of the gain. Any difference left in the
        // smoothers or in the phase after the block shows up here, even if the block itself
        // matched.
        juce::AudioBuffer<float> next (1, 300), nextExpected (1, 300);
        for (auto* steady : { &next, &nextExpected })
            juce::FloatVectorOperations::fill (steady->getWritePointer (0), 0.5f, 300);
        whole.renderBlock (next);
        pieces.renderBlock (nextExpected);
        EXPECT_EQ (std::memcmp (next.getReadPointer (0), nextExpected.getReadPointer (0), sizeof (float) * 300), 0);
        EXPECT_EQ (whole.getPlayheadSnapshot().phase, pieces.getPlayheadSnapshot().phase);
    }
}

TEST_F (BandPlayerTest, RestartsOfABypassedOrEmptyBlockStillLand)
{
    // The restart takes effect whether or not there was audio to shape: the next block plays
    // the curve from its start.
    set (wendleTrigger, 1.0f);
    set (wendleEnvMode, 1.0f);
    set (wendleRateMode, 0.0f);
    set (wendleRate, 1.0f);
    useIdentityCurve();
    player.prepare (testRate);
    render (64);
    ASSERT_EQ (player.getPlayheadSnapshot().phase, 1.0f);

    const int restart[] { 10 };
    juce::AudioBuffer<float> empty (2, 0);
    // The restart position 10 lies beyond a block of length 0 and must still count. The curve then
    // starts at 0, so the following 96 samples bring the phase to 0.1; a lost restart would leave
    // it at 1.0.
    player.renderBlock (empty, restart, 1);
    render (96);
    EXPECT_NEAR (player.getPlayheadSnapshot().phase, 0.1f, 1.0e-5f);

    set (wendleEnabled, 0.0f);
    render (200);
    juce::AudioBuffer<float> bypassed (2, 64);
    player.renderBlock (bypassed, restart, 1);
    // A disabled band takes the restart but does not advance, so the phase reads 0 and not the 54
    // samples that follow position 10 in this block.
    EXPECT_EQ (player.getPlayheadSnapshot().phase, 0.0f);
    set (wendleEnabled, 1.0f);
    render (96);
    EXPECT_NEAR (player.getPlayheadSnapshot().phase, 0.1f, 1.0e-5f);
}

//==============================================================================
TEST (GainSmoother, StepReachesNinetyPercentAfterTheSmoothTime)
{
    const struct { double sampleRate; float ms; } cases[] = {
        { 48000.0, 1.5f }, { 44100.0, 30.0f }, { 96000.0, 0.15f }, { 192000.0, 5.0f },
    };

    for (const auto& c : cases)
    {
        GainSmoother smoother;
        smoother.setTime (c.sampleRate, c.ms);
        smoother.reset (0.0f);

        // The smooth time in samples; 1.5 ms at 48 kHz are 72.
        const auto n = (int) std::lround (c.ms * 0.001 * c.sampleRate);
        auto y = 0.0f;
        for (int i = 0; i < n; ++i)
            y = smoother.process (1.0f);

        // Two equal one-pole stages: 1 - (1 - a)^n (1 + n a) after n samples of a unit step.
        const auto a = (double) smoother.getCoefficient();
        const auto closedForm = 1.0 - std::pow (1.0 - a, n) * (1.0 + n * a);
        EXPECT_NEAR (y, closedForm, 1.0e-5) << c.sampleRate << " " << c.ms;
        EXPECT_NEAR (y, 0.9f, 0.01f) << c.sampleRate << " " << c.ms;
    }
}

TEST (GainSmoother, SetTimeIgnoresBadRatesAndFloorsTheTime)
{
    GainSmoother smoother;
    EXPECT_EQ (smoother.getCoefficient(), 1.0f); // passes straight through until timed

    smoother.setTime (48000.0, 2.0f);
    const auto coefficient = smoother.getCoefficient();
    EXPECT_GT (coefficient, 0.0f);
    EXPECT_LT (coefficient, 1.0f);

    // A rate of zero or below has to leave the coefficient as it was, rather than letting the 20
    // ms take effect or producing an unusable number.
    smoother.setTime (0.0, 20.0f);
    EXPECT_EQ (smoother.getCoefficient(), coefficient);
    smoother.setTime (-44100.0, 20.0f);
    EXPECT_EQ (smoother.getCoefficient(), coefficient);

    GainSmoother floored, atFloor;
    // 0.001 ms is raised to the floor of 0.01 ms, so both smoothers end up the same. At 48 kHz the
    // floor is 0.48 samples, the divisor in the formula below.
    floored.setTime (48000.0, 0.001f);
    atFloor.setTime (48000.0, 0.01f);
    EXPECT_EQ (floored.getCoefficient(), atFloor.getCoefficient());
    EXPECT_FLOAT_EQ (atFloor.getCoefficient(), (float) (1.0 - std::exp (-3.8897 / 0.48)));
}

// The block form (four samples at a time) against the sample-by-sample stages: the same gains
// within float rounding, over runs of every length, a gain that holds still stays exact, and a
// gain that drops to silence reaches exactly 0 instead of hanging in denormals.
TEST (GainSmoother, RunsMatchSampleBySampleAndSettleExactly)
{
    juce::Random random (3);
    std::vector<float> gains (4000);
    for (size_t i = 0; i < gains.size(); ++i)
    {
        // Segments of 500 samples take turns: a held unity gain, random gains from 0.25 to 0.75,
        // and a nearly silent level. That covers holding still, constant movement and long falls.
        const auto segment = (int) (i / 500);
        gains[i] = segment % 3 == 0 ? 1.0f : (segment % 3 == 1 ? 0.25f + 0.5f * random.nextFloat() : 1.0e-5f);
    }

    // Long smooth times run sample by sample and match exactly; shorter ones within float rounding
    // (the sample-by-sample stages stop a few 1e-6 short of a held gain, the block form closer).
    const struct { float ms; float tolerance; } cases[] = { { 0.15f, 1.0e-6f }, { 1.5f, 2.0e-6f }, { 4.0f, 4.0e-6f },
                                                            { 30.0f, 0.0f } };

    for (const auto [ms, tolerance] : cases)
    {
        GainSmoother bySample, byRun;
        bySample.setTime (48000.0, ms);
        byRun.setTime (48000.0, ms);

        std::vector<float> expected (gains.size()), got = gains;
        for (size_t i = 0; i < gains.size(); ++i)
            expected[i] = bySample.process (gains[i]);

        // The runs are 1, 2, 3 and so on up to 37 samples long and then start again at 1, so
        // groups of four begin at changing offsets and leave different remainders. The start has
        // to move on by the old length before the length changes, and min cuts the last run at the
        // end of the data.
        for (size_t start = 0, length = 1; start < got.size(); start += length, length = length % 37 + 1)
            byRun.processInPlace (got.data() + start, (int) std::min (length, got.size() - start));

        for (size_t i = 0; i < gains.size(); ++i)
            ASSERT_NEAR (got[i], expected[i], tolerance) << ms << " ms, sample " << i;
    }

    GainSmoother settled;
    settled.setTime (48000.0, 1.5f);
    settled.reset (0.5f);
    // 129 is 32 groups of four and one sample more, so the leftover sample has to hold the gain
    // exactly as well.
    std::vector<float> still (129, 0.5f);
    settled.processInPlace (still.data(), (int) still.size());
    for (auto g : still)
        ASSERT_EQ (g, 0.5f);

    GainSmoother fading;
    fading.setTime (48000.0, 0.15f);
    std::vector<float> silence (48000, 0.0f);
    fading.processInPlace (silence.data(), (int) silence.size());
    EXPECT_EQ (silence.back(), 0.0f);
    // Each value is either exactly 0 or at least the smallest normal float. Denormals in between
    // would be slow to calculate with on many processors.
    for (auto g : silence)
        ASSERT_TRUE (g == 0.0f || std::abs (g) >= std::numeric_limits<float>::min());
}

TEST (DepthSmoother, LinearRampOverFiveMilliseconds)
{
    for (const auto sampleRate : { 44100.0, 48000.0, 1000.0 })
    {
        DepthSmoother smoother;
        smoother.prepare (sampleRate, 0.2f);
        // The ramp length is rounded down: 44100 * 0.005 = 220.5 gives 220 steps, 48000 gives 240
        // and 1000 gives 5.
        const auto steps = (int) std::floor (sampleRate * 0.005);
        ASSERT_EQ (smoother.getRampLengthSamples(), steps);
        EXPECT_FALSE (smoother.isRamping());

        for (int i = 1; i <= steps; ++i)
        {
            smoother.setTarget (0.8f); // the same target every block does not restart the ramp
            EXPECT_NEAR (smoother.getNextValue(), 0.2f + 0.6f * (float) i / (float) steps, 1.0e-5f) << sampleRate << " " << i;
        }

        // Compared exactly: the ramp has to finish on the target itself, not on a sum of steps
        // that comes close to it.
        EXPECT_EQ (smoother.getCurrentValue(), 0.8f);
        EXPECT_FALSE (smoother.isRamping());
        EXPECT_EQ (smoother.getNextValue(), 0.8f);
    }
}

TEST (DepthSmoother, NewTargetRestartsFromTheCurrentValue)
{
    DepthSmoother smoother;
    smoother.prepare (48000.0, 1.0f);
    smoother.setTarget (0.0f);

    for (int i = 0; i < 60; ++i)
        smoother.getNextValue();

    const auto from = smoother.getCurrentValue();
    // 60 of 240 steps are a quarter of the way from 1 to 0, which leaves 0.75.
    EXPECT_NEAR (from, 0.75f, 1.0e-5f);

    smoother.setTarget (0.5f);
    // The new ramp takes the full 240 samples again, not the 180 left over from the first, and
    // starts at 0.75, so the depth does not jump. Halfway it is at 0.625.
    for (int i = 1; i <= 240; ++i)
        EXPECT_NEAR (smoother.getNextValue(), from + (0.5f - from) * (float) i / 240.0f, 1.0e-5f) << i;

    EXPECT_EQ (smoother.getCurrentValue(), 0.5f);
    EXPECT_FALSE (smoother.isRamping());
}

//==============================================================================
TEST_F (BandPlayerTest, DisabledBandPassesAudioBitForBit)
{
    set (wendleDepth, 1.0f);
    useFlatCurve (0.0f);
    player.prepare (testRate);
    // The band is brought to complete silence first. Passing audio unchanged right afterwards then
    // shows that bypassing does not wait for the gain to glide back up.
    render (4096);
    EXPECT_EQ (player.getPlayheadSnapshot().minGain, 0.0f);
    const auto phase = player.getPlayheadSnapshot().phase;

    set (wendleEnabled, 0.0f);
    for (const auto channels : { 1, 2, 3 })
    {
        render (512, channels);
        EXPECT_TRUE (outputEqualsInput()) << channels;
    }

    const auto snapshot = player.getPlayheadSnapshot();
    // The phase stands still while the band is off, whereas curve value and gain report 1, meaning
    // that nothing is taken away.
    EXPECT_EQ (snapshot.phase, phase);
    EXPECT_EQ (snapshot.curveValue, 1.0f);
    EXPECT_EQ (snapshot.minGain, 1.0f);

    // Re-enabled, the gain glides down from unity rather than starting at silence.
    set (wendleEnabled, 1.0f);
    // One sample is enough to see where the gain starts from: a smoother that still held its old
    // silence would report a value near 0 here.
    render (1);
    EXPECT_GT (player.getPlayheadSnapshot().minGain, 0.9f);
}

TEST_F (BandPlayerTest, SteadyGainMatchesTheDecibelMap)
{
    // The gains are 10^(dB / 20): -12.5 dB is 0.2371, -10 dB is 0.3162 and -49 dB is 0.00355.
    // Depth 0 gives unity for both curve heights tried.
    const struct { float depth; float curve; float expectedGain; } cases[] = {
        { 0.0f, 0.0f, 1.0f },
        { 0.0f, 0.6f, 1.0f },
        { 0.5f, 0.5f, 0.23713737f },  // -12.5 dB
        { 1.0f, 0.9f, 0.31622777f },  // -10 dB
        { 0.7f, 0.0f, 0.0035481339f }, // -49 dB
        { 1.0f, 1.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        set (wendleDepth, c.depth);
        useFlatCurve (c.curve);
        player.prepare (testRate);

        // The long block lets the smoothers settle and is not looked at. The next 256 samples are
        // then compared at a constant gain.
        render (8192);
        render (256);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_NEAR (buffer.getSample (1, i), input.getSample (1, i) * c.expectedGain, 1.0e-6f)
                << c.depth << " " << c.curve;
    }
}

TEST_F (BandPlayerTest, DepthZeroIsUnityWhateverTheCurve)
{
    set (wendleDepth, 0.0f);
    player.prepare (testRate);

    for (int block = 0; block < 20; ++block)
    {
        render (480);
        // A bit-for-bit match needs a gain of exactly 1.0f throughout, so the curve's movement
        // must not leak through as rounding.
        ASSERT_TRUE (outputEqualsInput()) << block;
        ASSERT_EQ (player.getPlayheadSnapshot().minGain, 1.0f);
    }
}

TEST_F (BandPlayerTest, FullDepthAtCurveZeroIsExactSilence)
{
    set (wendleDepth, 1.0f);
    set (wendleSmooth, 30.0f); // the slowest glide takes longest to reach zero
    useFlatCurve (0.0f);
    player.prepare (testRate);

    // A whole second is more than thirty times the 30 ms glide. The block after it has to be exact
    // zeros, so a tiny remainder that keeps fading would fail.
    render (48000);
    render (512, 2);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), 0.0f) << ch << " " << i;

    EXPECT_EQ (player.getPlayheadSnapshot().minGain, 0.0f);
    EXPECT_EQ (player.getPlayheadSnapshot().curveValue, 0.0f);
}

TEST_F (BandPlayerTest, EmptyBufferLeavesTheSnapshot)
{
    useIdentityCurve();
    player.prepare (testRate);
    render (333);
    const auto before = player.getPlayheadSnapshot();

    // Empty in two ways, no samples or no channels. Neither may advance the phase or overwrite
    // what the last real block reported.
    for (const auto& shape : { std::pair<int, int> { 2, 0 }, { 0, 512 } })
    {
        juce::AudioBuffer<float> empty (shape.first, shape.second);
        player.renderBlock (empty);

        const auto after = player.getPlayheadSnapshot();
        EXPECT_EQ (after.phase, before.phase);
        EXPECT_EQ (after.curveValue, before.curveValue);
        EXPECT_EQ (after.minGain, before.minGain);
    }

    // Unlike an empty block, reset() does clear the snapshot, back to phase 0 with curve value and
    // gain at 1.
    player.reset();
    const auto cleared = player.getPlayheadSnapshot();
    EXPECT_EQ (cleared.phase, 0.0f);
    EXPECT_EQ (cleared.curveValue, 1.0f);
    EXPECT_EQ (cleared.minGain, 1.0f);
}

TEST_F (BandPlayerTest, BindsItsOwnBand)
{
    BandPlayer high, stray;
    high.bindParameters (parameters.apvts, Band::high);
    // Band 9 does not exist, and binding to it falls back to the mid band: the depth read below is
    // mid's 0.5, not high's 0.25.
    stray.bindParameters (parameters.apvts, 9);

    // The values are written after binding, so the players have to read the parameters live and
    // not a copy made when they were bound.
    parameters.setBand (wendleDepth, Band::high, 0.25f);
    parameters.setBand (wendleDepth, Band::mid, 0.5f);

    EXPECT_FLOAT_EQ (high.computeBlockSettings().depth, 0.25f);
    EXPECT_FLOAT_EQ (stray.computeBlockSettings().depth, 0.5f);
    // Compares addresses, not values: the first curve point has to be bound to the high band's own
    // parameter, even if another band's happens to hold the same number.
    EXPECT_EQ (high.getCurveBinding().points[0], parameters.apvts.getRawParameterValue ("wendle_point_x_0_high"));
}
