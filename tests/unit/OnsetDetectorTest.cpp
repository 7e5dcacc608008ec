#include <gtest/gtest.h>

#include "DetectorFixtures.h"
#include "engine/OnsetDetector.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

using namespace detector_fixtures;

namespace
{
    constexpr int hop = OnsetDetector::hopSize;
    constexpr double bedHz = 1031.25; // bin 22 at 48 kHz

    struct RunResult
    {
        int onsets = 0;
        int suppressed = 0;
        float maxPeakFlux = 0.0f;
        std::vector<int> onsetBlockStarts; // first sample of each block that fired
    };

    RunResult run (OnsetDetector& detector, const std::vector<float>& signal, int blockSize,
                   int from = 0, int to = -1)
    {
        RunResult result;
        const auto end = to < 0 ? (int) signal.size() : to;

        for (int start = from; start < end; start += blockSize)
        {
            const auto n = std::min (blockSize, end - start);
            detector.processMono (signal.data() + start, n);

            result.onsets += detector.getOnsetCount();
            result.suppressed += detector.getSuppressedCount();
            result.maxPeakFlux = std::max (result.maxPeakFlux, detector.getPeakFlux());

            if (detector.hasFiredInBlock())
                result.onsetBlockStarts.push_back (start);
        }

        return result;
    }

    int onsetsIn (const RunResult& result, int from, int to)
    {
        return (int) std::count_if (result.onsetBlockStarts.begin(), result.onsetBlockStarts.end(),
                                    [=] (int s) { return s >= from && s < to; });
    }

    struct PreparedDetector
    {
        explicit PreparedDetector (double rate = testRate) { detector.prepare (rate); }
        OnsetDetector detector;
    };
}

//==============================================================================
TEST (OnsetDetectorSettings, SensitivityMapsToThresholdFactor)
{
    struct Case { float sensitivity; float factor; };
    const Case cases[] = {
        { 0.0f, 50.0f },
        { 0.5f, std::sqrt (5.0f) }, // 50 * sqrt (0.002)
        { 1.0f, 0.1f },
        { 0.25f, 50.0f * std::pow (0.002f, 0.25f) },
        { -1.0f, 50.0f },
        { 3.0f, 0.1f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (sensitivityToThresholdFactor (c.sensitivity), c.factor, c.factor * 1.0e-5f) << c.sensitivity;

    OnsetDetector detector;
    detector.setSensitivity (1.0f);
    EXPECT_NEAR (detector.getThresholdFactor(), 0.1f, 1.0e-6f);
}

TEST (OnsetDetectorSettings, RefractoryFramesFromMilliseconds)
{
    struct Case { double rate; float ms; int frames; };
    const Case cases[] = {
        { 48000.0, 0.0f, 4 },       // below five frames always gives four
        { 48000.0, 21.0f, 4 },      // 3.94 frames
        { 48000.0, 26.0f, 5 },      // 4.875 rounds up to 5
        { 48000.0, 27.0f, 6 },      // 5.06 rounds up
        { 44100.0, 25.0f, 5 },
        { 48000.0, 1000.0f, 188 },  // 187.5 rounds up
        { 48000.0, 5000.0f, 188 },  // clamped to 1000 ms
        { 48000.0, -20.0f, 4 },
        { 96000.0, 100.0f, 38 },
        { 0.0, 500.0f, 4 },         // no sample rate
        { -44100.0, 500.0f, 4 },
    };

    for (const auto& c : cases)
    {
        OnsetDetector detector;
        detector.prepare (c.rate);
        detector.setRefractoryMs (c.ms);
        EXPECT_EQ (detector.getRefractoryFrames(), c.frames) << c.ms << " ms at " << c.rate;
    }

    // The default 25 ms, and prepare recomputing a stored time for the new rate.
    OnsetDetector detector;
    detector.prepare (48000.0);
    EXPECT_EQ (detector.getRefractoryFrames(), 5);
    detector.setRefractoryMs (1000.0f);
    detector.prepare (96000.0);
    EXPECT_EQ (detector.getRefractoryFrames(), 375);
}

TEST (OnsetDetectorSettings, EnvelopeCoefficientsFollowTimesPerFrame)
{
    const auto perFrame = [] (double ms, double rate) { return (float) std::exp (-1.0 / (ms * 0.001 * rate / 256.0)); };

    OnsetDetector detector;
    detector.prepare (48000.0);
    EXPECT_NEAR (detector.getAttackCoefficient(), perFrame (5.0, 48000.0), 1.0e-6f);
    EXPECT_NEAR (detector.getReleaseCoefficient(), perFrame (200.0, 48000.0), 1.0e-6f);

    detector.setAttackMs (0.1f);    // clamps to 1 ms
    detector.setReleaseMs (1.0e6f); // clamps to 2000 ms
    EXPECT_NEAR (detector.getAttackCoefficient(), perFrame (1.0, 48000.0), 1.0e-6f);
    EXPECT_NEAR (detector.getReleaseCoefficient(), perFrame (2000.0, 48000.0), 1.0e-6f);

    detector.setAttackMs (500.0f);  // clamps to 50 ms
    detector.setReleaseMs (1.0f);   // clamps to 10 ms
    EXPECT_NEAR (detector.getAttackCoefficient(), perFrame (50.0, 48000.0), 1.0e-6f);
    EXPECT_NEAR (detector.getReleaseCoefficient(), perFrame (10.0, 48000.0), 1.0e-6f);

    // Without a sample rate the coefficients stay as they were.
    const auto attack = detector.getAttackCoefficient();
    const auto release = detector.getReleaseCoefficient();
    detector.prepare (0.0);
    EXPECT_EQ (detector.getAttackCoefficient(), attack);
    EXPECT_EQ (detector.getReleaseCoefficient(), release);
}

//==============================================================================
TEST (OnsetDetectorFiring, FirstFrameAfterResetOnlyPrimes)
{
    PreparedDetector p;
    auto& detector = p.detector;
    const auto loud = noise (hop * 40, 0.8f, 3);

    for (int pass = 0; pass < 2; ++pass)
    {
        // Exactly one frame: whatever it holds, it has nothing to be compared with.
        detector.processMono (loud.data(), hop);
        EXPECT_EQ (detector.getOnsetCount(), 0);
        EXPECT_FALSE (detector.hasFiredInBlock());
        EXPECT_EQ (detector.getPeakFlux(), 0.0f);
        EXPECT_EQ (detector.getEnvelope(), 0.0f);

        // The next frame of the same noise is compared with it, against an empty mean.
        detector.processMono (loud.data() + hop, hop);
        EXPECT_EQ (detector.getOnsetCount(), 1) << "pass " << pass;
        EXPECT_GT (detector.getPeakFlux(), 0.0f);

        run (detector, loud, 256, 2 * hop);
        detector.reset();
        EXPECT_TRUE (detector.isArmed());
        EXPECT_EQ (detector.getMeanFlux(), 0.0f);
    }
}

TEST (OnsetDetectorFiring, SilenceNeverFires)
{
    PreparedDetector p;
    const std::vector<float> silence ((size_t) samplesFor (5.0), 0.0f);
    const auto result = run (p.detector, silence, 512);

    EXPECT_EQ (result.onsets, 0);
    EXPECT_EQ (result.suppressed, 0);
    EXPECT_EQ (result.maxPeakFlux, 0.0f);

    // Only the 1e-25 floor feeds the envelope: it settles where e = (e + 1e-25) * release.
    const auto release = p.detector.getReleaseCoefficient();
    EXPECT_NEAR (p.detector.getEnvelope(), 1.0e-25f * release / (1.0f - release), 1.0e-27f);
}

TEST (OnsetDetectorFiring, LevelStepFiresOnce)
{
    for (const auto blockSize : { 64, 256, 480, 2048 })
    {
        PreparedDetector p;
        const auto stepAt = samplesFor (0.1);
        const auto signal = sineStep (samplesFor (3.0), stepAt, bedHz, 0.3);
        const auto result = run (p.detector, signal, blockSize);

        EXPECT_EQ (result.onsets, 1) << blockSize;
        ASSERT_EQ (result.onsetBlockStarts.size(), 1u);
        // Fired by one of the frames the step's first samples pass through.
        EXPECT_GE (result.onsetBlockStarts[0] + blockSize, stepAt) << blockSize;
        EXPECT_LT (result.onsetBlockStarts[0], stepAt + OnsetDetector::frameSize) << blockSize;
    }
}

TEST (OnsetDetectorFiring, StepInsideRefractoryTimeIsSuppressed)
{
    const auto length = samplesFor (2.0);
    const auto firstStep = samplesFor (0.1);

    const auto twoSteps = [&] (int secondStep)
    {
        return shapedSine (length, firstStep, bedHz, [=] (int t) { return t < secondStep - firstStep ? 0.05 : 0.5; });
    };

    const auto countFor = [] (const std::vector<float>& signal)
    {
        PreparedDetector p;
        p.detector.setRefractoryMs (200.0f);
        return run (p.detector, signal, 128);
    };

    const auto single = countFor (sineStep (length, firstStep, bedHz, 0.05));
    const auto inside = countFor (twoSteps (firstStep + samplesFor (0.06)));
    const auto outside = countFor (twoSteps (firstStep + samplesFor (0.5)));

    EXPECT_EQ (single.onsets, 1);
    EXPECT_EQ (inside.onsets, 1);
    EXPECT_GT (inside.suppressed, single.suppressed);
    EXPECT_EQ (outside.onsets, 2);
}

// A sine whose amplitude ramps at a constant rate has a constant flux. Once the ramp has fired
// and the refractory time has run out, the flux must leave the band of half to twice the
// refractory peak before the detector re-arms.
TEST (OnsetDetectorFiring, RearmsOnlyBelowHalfOrAboveTwiceTheRefractoryPeak)
{
    struct Case { double rateChange; bool firesAgain; };
    const Case cases[] = {
        { 0.25, true },  // flux falls below half the peak
        { 0.4, true },
        { 0.6, false },
        { 1.0, false },
        { 1.8, false },
        { 2.5, true },   // flux rises above twice the peak
        { 3.0, true },
    };

    const auto length = samplesFor (1.2);
    const auto bedStart = samplesFor (0.1);
    const auto rampStart = samplesFor (0.3);
    const auto change = samplesFor (0.7);
    const auto ratePerSecond = 0.5;

    for (const auto& c : cases)
    {
        const auto signal = shapedSine (length, bedStart, bedHz, [&] (int t)
        {
            const auto time = (t + bedStart - rampStart) / testRate;
            const auto changeTime = (change - rampStart) / testRate;

            if (time < 0.0)
                return 0.1;

            if (time < changeTime)
                return 0.1 + ratePerSecond * time;

            return 0.1 + ratePerSecond * changeTime + ratePerSecond * c.rateChange * (time - changeTime);
        });

        PreparedDetector p;
        auto& detector = p.detector;
        detector.setSensitivity (1.0f);
        detector.setRefractoryMs (50.0f);

        const auto beforeChange = run (detector, signal, hop, 0, change);
        // The bed's onset and the ramp's onset; the steady ramp after it stays above the
        // threshold but is refused.
        EXPECT_EQ (beforeChange.onsets, 2) << c.rateChange;
        EXPECT_EQ (onsetsIn (beforeChange, rampStart, change), 1) << c.rateChange;
        EXPECT_GT (beforeChange.suppressed, 50) << c.rateChange;
        EXPECT_FALSE (detector.isArmed());
        EXPECT_NEAR (detector.getRearmLevel(), 0.5f * detector.getLastFlux(), 0.02f * detector.getLastFlux());

        const auto afterChange = run (detector, signal, hop, change);
        EXPECT_EQ (afterChange.onsets, c.firesAgain ? 1 : 0) << c.rateChange;
    }
}

TEST (OnsetDetectorFiring, RefractoryTimeThinsAClickTrain)
{
    // Ten clicks 100 ms apart; the flux falls back to zero between them, so each click finds
    // the detector re-armed and is refused only by the refractory time.
    const auto clicks = clickTrain (samplesFor (1.2), samplesFor (0.1), samplesFor (0.1), 0.5f);

    struct Case { float ms; int onsets; };
    const Case cases[] = { { 0.0f, 11 }, { 50.0f, 11 }, { 150.0f, 6 }, { 250.0f, 4 }, { 350.0f, 3 } };

    for (const auto& c : cases)
    {
        PreparedDetector p;
        p.detector.setRefractoryMs (c.ms);
        const auto result = run (p.detector, clicks, 64);
        EXPECT_EQ (result.onsets, c.onsets) << c.ms << " ms";

        if (c.onsets < 11)
        {
            EXPECT_GE (result.suppressed, 11 - c.onsets) << c.ms << " ms";
        }
    }
}

TEST (OnsetDetectorFiring, SensitivitySetsHowFarAboveTheMeanAClickMustRise)
{
    // A click about eleven times the noise bed's flux.
    auto signal = noise (samplesFor (1.5), 0.05f, 77);
    const auto clickAt = samplesFor (1.0);
    signal[(size_t) clickAt] += 2.0f;

    struct Case { float sensitivity; bool fires; };
    const Case cases[] = { { 0.0f, false }, { 0.1f, false }, { 0.5f, true }, { 1.0f, true } };

    for (const auto& c : cases)
    {
        PreparedDetector p;
        p.detector.setSensitivity (c.sensitivity);
        const auto result = run (p.detector, signal, hop);
        EXPECT_EQ (onsetsIn (result, clickAt - hop, clickAt + OnsetDetector::frameSize), c.fires ? 1 : 0)
            << c.sensitivity;
    }
}

//==============================================================================
TEST (OnsetDetectorFlux, MeanFollowsTheFluxAndSetsTheThreshold)
{
    PreparedDetector p;
    auto& detector = p.detector;
    const auto bed = noise (samplesFor (4.0), 0.1f, 11);

    double fluxSum = 0.0;
    int frames = 0;

    for (int start = 0; start + hop <= (int) bed.size(); start += hop)
    {
        const auto meanBefore = detector.getMeanFlux();
        detector.processMono (bed.data() + start, hop);

        if (start == 0)
            continue;

        // One frame per block: the mean includes this frame before the test.
        EXPECT_NEAR (detector.getMeanFlux(), 0.01f * detector.getLastFlux() + 0.99f * meanBefore, 1.0e-6f);
        EXPECT_NEAR (detector.getThreshold(),
                     detector.getThresholdFactor() * detector.getMeanFlux() + 1.0e-4f, 1.0e-6f);

        if (start >= samplesFor (2.0))
        {
            fluxSum += detector.getLastFlux();
            ++frames;
        }
    }

    EXPECT_NEAR (detector.getMeanFlux(), fluxSum / frames, 0.1 * fluxSum / frames);
}

TEST (OnsetDetectorFlux, EnvelopeAttacksTowardTheFluxAndReleasesGeometrically)
{
    PreparedDetector p;
    auto& detector = p.detector;
    const auto click = clickTrain (samplesFor (1.0), hop * 4 + 100, samplesFor (2.0), 1.0f);

    run (detector, click, hop, 0, hop * 4);
    const auto floor = detector.getEnvelope();

    // The click's first frame: the envelope moves from about zero toward the flux.
    detector.processMono (click.data() + hop * 4, hop);
    const auto attack = detector.getAttackCoefficient();
    ASSERT_GT (detector.getLastFlux(), 0.0f);
    EXPECT_NEAR (detector.getEnvelope(), (1.0f - attack) * detector.getLastFlux() + attack * (floor + 1.0e-25f),
                 1.0e-6f * detector.getLastFlux());

    // Once the click and the pre-filter's ring-out have left the frame, silence: each frame
    // multiplies the envelope by the release coefficient.
    run (detector, click, hop, hop * 5, hop * 30);

    for (int start = hop * 30; start < hop * 40; start += hop)
    {
        const auto before = detector.getEnvelope();
        detector.processMono (click.data() + start, hop);
        EXPECT_EQ (detector.getLastFlux(), 0.0f);
        EXPECT_NEAR (detector.getEnvelope(), before * detector.getReleaseCoefficient(), before * 1.0e-6f);
    }
}

TEST (OnsetDetectorFlux, ResultsDoNotDependOnTheBlockLength)
{
    auto signal = noise (samplesFor (2.0), 0.02f, 5);
    const auto clicks = clickTrain ((int) signal.size(), 3000, 7001, 0.7f);

    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] += clicks[i];

    PreparedDetector reference;
    const auto expected = run (reference.detector, signal, hop);
    ASSERT_GT (expected.onsets, 3);

    for (const auto blockSize : { 1, 17, 64, 255, 1000, 4096 })
    {
        PreparedDetector p;
        const auto result = run (p.detector, signal, blockSize);
        EXPECT_EQ (result.onsets, expected.onsets) << blockSize;
        EXPECT_EQ (result.suppressed, expected.suppressed) << blockSize;
        EXPECT_NEAR (p.detector.getEnvelope(), reference.detector.getEnvelope(),
                     1.0e-4f * reference.detector.getEnvelope()) << blockSize;
        EXPECT_NEAR (p.detector.getMeanFlux(), reference.detector.getMeanFlux(),
                     1.0e-4f * reference.detector.getMeanFlux()) << blockSize;
    }
}

TEST (OnsetDetectorFiring, FiresAreReportedWhereTheirFrameEndsWhateverTheBlocks)
{
    // Clicks over quiet noise, cut into blocks of many lengths: each fire is reported at the
    // same place in the stream, on the hop grid counted from the reset; every click fires
    // before it has left the frame; a block reports as many fires as it counts onsets.
    auto signal = noise (samplesFor (2.0), 0.02f, 9);
    const auto clicks = clickTrain ((int) signal.size(), 2999, 6007, 0.7f);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] += clicks[i];

    const auto fires = [&signal] (int blockSize)
    {
        PreparedDetector p;
        std::vector<int> positions;
        for (int start = 0; start < (int) signal.size(); start += blockSize)
        {
            const auto n = std::min (blockSize, (int) signal.size() - start);
            p.detector.processMono (signal.data() + start, n);
            EXPECT_EQ (p.detector.getNumFiresInBlock(), p.detector.getOnsetCount()) << "block at " << start;
            for (int k = 0; k < p.detector.getNumFiresInBlock(); ++k)
            {
                const int position = p.detector.getFirePositions()[k];
                EXPECT_TRUE (position > 0 && position <= n) << position << " in a block of " << n;
                positions.push_back (start + position);
            }
        }
        return positions;
    };

    const auto expected = fires (hop);
    ASSERT_GE (expected.size(), (size_t) 5);
    for (const auto position : expected)
        EXPECT_EQ (position % hop, 0) << position;

    for (int click = 2999; click < (int) signal.size() - OnsetDetector::frameSize; click += 6007)
        EXPECT_TRUE (std::any_of (expected.begin(), expected.end(),
                                  [click] (int p) { return p > click && p <= click + OnsetDetector::frameSize; }))
            << "no fire within a frame after the click at " << click;

    for (const auto blockSize : { 1, 17, 64, 255, 1000, 4096, 8192, (int) signal.size() })
        EXPECT_EQ (fires (blockSize), expected) << blockSize;
}

TEST (OnsetDetectorFiring, ABlockKeepsItsFirstFiresAndItsLast)
{
    // A click every 1024 samples fires on every fourth frame at the shortest refractory time:
    // one block of 70 such clicks holds more fires than are kept.
    const auto clicks = clickTrain (1024 * 72, 1000, 1024, 0.5f);

    PreparedDetector hopByHop;
    hopByHop.detector.setSensitivity (1.0f);
    hopByHop.detector.setRefractoryMs (0.0f);
    std::vector<int> expected;
    for (int start = 0; start < (int) clicks.size(); start += hop)
    {
        hopByHop.detector.processMono (clicks.data() + start, hop);
        if (hopByHop.detector.getNumFiresInBlock() > 0)
            expected.push_back (start + hop);
    }
    ASSERT_GT ((int) expected.size(), OnsetDetector::maxFiresPerBlock);

    PreparedDetector oneBlock;
    oneBlock.detector.setSensitivity (1.0f);
    oneBlock.detector.setRefractoryMs (0.0f);
    oneBlock.detector.processMono (clicks.data(), (int) clicks.size());
    EXPECT_EQ (oneBlock.detector.getOnsetCount(), (int) expected.size());
    ASSERT_EQ (oneBlock.detector.getNumFiresInBlock(), OnsetDetector::maxFiresPerBlock);

    const auto* positions = oneBlock.detector.getFirePositions();
    for (int k = 0; k < OnsetDetector::maxFiresPerBlock - 1; ++k)
        EXPECT_EQ (positions[k], expected[(size_t) k]) << k;
    EXPECT_EQ (positions[OnsetDetector::maxFiresPerBlock - 1], expected.back());
}

TEST (OnsetDetectorFlux, StereoFoldsToTheMeanOfBothChannels)
{
    const auto left = noise (samplesFor (1.0), 0.3f, 21);
    const auto right = clickTrain (samplesFor (1.0), 1000, 9000, 0.9f);
    std::vector<float> mean (left.size()), negated (left.size());

    for (size_t i = 0; i < left.size(); ++i)
    {
        mean[i] = (left[i] + right[i]) * 0.5f;
        negated[i] = -left[i];
    }

    PreparedDetector stereo, mono, cancelled;

    for (int start = 0; start + 512 <= (int) left.size(); start += 512)
    {
        stereo.detector.processStereo (left.data() + start, right.data() + start, 512);
        mono.detector.processMono (mean.data() + start, 512);
        cancelled.detector.processStereo (left.data() + start, negated.data() + start, 512);

        EXPECT_EQ (stereo.detector.getEnvelope(), mono.detector.getEnvelope());
        EXPECT_EQ (stereo.detector.getOnsetCount(), mono.detector.getOnsetCount());
        EXPECT_EQ (cancelled.detector.getPeakFlux(), 0.0f);
        EXPECT_EQ (cancelled.detector.getOnsetCount(), 0);
    }
}

//==============================================================================
TEST (OnsetDetectorPreFilter, CutOffIsClamped)
{
    PreparedDetector p;
    auto& detector = p.detector;
    EXPECT_EQ (detector.getPreFilterFrequency(), 100.0f);

    struct Case { float hz; float expected; };
    for (const auto& c : { Case { 5.0f, 20.0f }, Case { 440.0f, 440.0f }, Case { 20000.0f, 8000.0f } })
    {
        detector.setPreFilterFrequencyNow (c.hz);
        EXPECT_EQ (detector.getPreFilterFrequency(), c.expected);
        EXPECT_EQ (detector.getPreFilterTarget(), c.expected);
    }
}

TEST (OnsetDetectorPreFilter, HighPassKeepsLowSwellsOut)
{
    // A tone faded in over 30 ms with a raised cosine: its flux stays near the tone's frequency.
    const auto peakFor = [] (float preFilterHz, double toneHz)
    {
        const auto fade = samplesFor (0.03);
        const auto swell = shapedSine (samplesFor (0.5), samplesFor (0.1), toneHz, [fade] (int t)
        {
            return t < fade ? 0.25 * (1.0 - std::cos (juce::MathConstants<double>::pi * t / fade)) : 0.5;
        });

        PreparedDetector p;
        p.detector.setPreFilterFrequencyNow (preFilterHz);
        return run (p.detector, swell, 256).maxPeakFlux;
    };

    const auto open60 = peakFor (20.0f, 60.0);
    ASSERT_GT (open60, 1.0e-3f);
    // 60 Hz is two octaves under a 240 Hz second-order high-pass: about 24 dB down.
    EXPECT_LT (peakFor (240.0f, 60.0), 0.1f * open60);
    EXPECT_LT (peakFor (8000.0f, 60.0), 1.0e-3f * open60);
    // At the cut-off a Butterworth high-pass (Q 1 / sqrt 2) is 3 dB down.
    EXPECT_NEAR (peakFor (1000.0f, 1000.0) / peakFor (20.0f, 1000.0), std::sqrt (0.5f), 0.02f);
    // A tone far above the cut-off passes as it is.
    EXPECT_NEAR (peakFor (100.0f, 6000.0), peakFor (20.0f, 6000.0), 0.02f * peakFor (20.0f, 6000.0));
}

TEST (OnsetDetectorPreFilter, GlideIsMultiplicativeAndMovesOncePerBlock)
{
    PreparedDetector p;
    auto& detector = p.detector;
    detector.setPreFilterFrequencyNow (100.0f);
    detector.setPreFilterFrequency (400.0f);

    EXPECT_EQ (detector.getPreFilterFrequency(), 100.0f);
    EXPECT_EQ (detector.getPreFilterTarget(), 400.0f);

    const std::vector<float> block (960, 0.0f);

    // 20 ms at 48 kHz is 960 samples; half-way is the geometric mean.
    detector.processMono (block.data(), 480);
    EXPECT_NEAR (detector.getPreFilterFrequency(), 200.0f, 0.01f);
    detector.processMono (block.data(), 100);
    EXPECT_NEAR (detector.getPreFilterFrequency(), 200.0f * std::pow (2.0f, 100.0f / 480.0f), 0.01f);
    detector.processMono (block.data(), 960);
    EXPECT_EQ (detector.getPreFilterFrequency(), 400.0f);

    // The same target again starts nothing; a new one is clamped.
    detector.setPreFilterFrequency (400.0f);
    detector.processMono (block.data(), 10);
    EXPECT_EQ (detector.getPreFilterFrequency(), 400.0f);
    detector.setPreFilterFrequency (1.0e5f);
    EXPECT_EQ (detector.getPreFilterTarget(), 8000.0f);

    // Before prepare there is no glide length: the cut-off moves at once.
    OnsetDetector unprepared;
    unprepared.setPreFilterFrequency (300.0f);
    EXPECT_EQ (unprepared.getPreFilterFrequency(), 300.0f);
}

//==============================================================================
// The frame transform is made by prepare. FFTW's planner is not thread-safe, so detectors
// prepared on several threads at once must still each get a working transform.
TEST (OnsetDetectorTransform, DetectorsPreparedOnManyThreadsAtOnceAllAnalyseAlike)
{
    const auto signal = clickTrain (samplesFor (1.0), 4 * hop, 12 * hop, 0.8f);

    OnsetDetector reference;
    reference.prepare (testRate);
    const auto expected = run (reference, signal, 128);
    ASSERT_GT (expected.onsets, 2);

    constexpr int numThreads = 8;
    constexpr int perThread = 4;
    std::vector<std::unique_ptr<OnsetDetector>> detectors;
    for (int i = 0; i < numThreads * perThread; ++i)
        detectors.push_back (std::make_unique<OnsetDetector>());

    std::atomic<bool> go { false };
    std::vector<std::thread> threads;
    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back ([&, t]
        {
            while (! go.load())
                std::this_thread::yield();
            for (int k = 0; k < perThread; ++k)
                detectors[(size_t) (t * perThread + k)]->prepare (testRate);
        });

    go.store (true);
    for (auto& thread : threads)
        thread.join();

    for (size_t i = 0; i < detectors.size(); ++i)
    {
        const auto got = run (*detectors[i], signal, 128);
        EXPECT_EQ (got.onsetBlockStarts, expected.onsetBlockStarts) << "detector " << i;
        EXPECT_EQ (got.maxPeakFlux, expected.maxPeakFlux) << "detector " << i;
    }
}

// Before its first prepare a detector has no transform: it runs, analyses nothing and fires
// nothing, and a later prepare makes it work.
TEST (OnsetDetectorTransform, UnpreparedDetectorAnalysesNothingUntilPrepared)
{
    const auto signal = clickTrain (samplesFor (0.5), 4 * hop, 12 * hop, 0.8f);

    OnsetDetector detector;
    const auto before = run (detector, signal, 256);
    EXPECT_EQ (before.onsets, 0);
    EXPECT_EQ (before.maxPeakFlux, 0.0f);

    detector.prepare (testRate);
    EXPECT_GT (run (detector, signal, 256).onsets, 0);
}
