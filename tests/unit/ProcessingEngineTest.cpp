/*
 * Drives whole signals through ProcessingEngine in blocks and checks the audio, the FIFOs, the
 * scope and the detector meters that come out. The usual path is to set parameters on an
 * EngineFixture, call prepare, then process block by block in place and read the results
 * afterwards. Expected audio comes from a second source: the input itself, a lone BandPlayer, a
 * separate filter network or a twin engine. The order of set-up matters, since crossover values
 * set before prepare apply at once while later ones glide. Sections cover the crossover, FIFOs,
 * sidechain routing, scope, onset detection and non-finite input.
 */
#include <gtest/gtest.h>

#include <juce_dsp/juce_dsp.h>

#include "engine/OnsetDetector.h"
#include "engine/VectorMath.h"
#include "unit/EngineFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace engine_fixtures;

namespace
{
    // All channels carry the same samples, and the phase is 0 at sample 0, so the tone starts
    // without a jump.
    juce::AudioBuffer<float> makeSine (int channels, int samples, double frequency, double sampleRate, float amplitude)
    {
        juce::AudioBuffer<float> buffer (channels, samples);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                buffer.setSample (c, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));
        return buffer;
    }

    // Runs a whole signal through the engine in blocks of blockSize, in place.
    void processInBlocks (ProcessingEngine& engine, juce::AudioBuffer<float>& signal, int blockSize,
                          const juce::AudioBuffer<float>* sidechain = nullptr)
    {
        for (int start = 0; start < signal.getNumSamples(); start += blockSize)
        {
            // The last block is shorter when the length is not a multiple of blockSize: 48000
            // samples in blocks of 7 end with a block of 1.
            const int n = juce::jmin (blockSize, signal.getNumSamples() - start);
            juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), signal.getNumChannels(), start, n);
            if (sidechain != nullptr)
            {
                // AudioBuffer can only refer to existing memory through non-const pointers, hence
                // the cast. The engine must not write here, which
                // NonFiniteSamplesAreSilenceEverywhere checks.
                juce::AudioBuffer<float> sidechainBlock (const_cast<float* const*> (sidechain->getArrayOfReadPointers()),
                                                         sidechain->getNumChannels(), start, n);
                engine.process (block, &sidechainBlock);
            }
            else
            {
                engine.process (block, nullptr);
            }
        }
    }

    // Empties the FIFO in one pop. The vector starts at full capacity and is then cut to the
    // number of samples pop returned, so its size tells how many were waiting.
    std::vector<float> drain (SampleFifo& fifo)
    {
        std::vector<float> samples ((size_t) SampleFifo::capacity);
        samples.resize ((size_t) fifo.pop (samples.data(), (int) samples.size()));
        return samples;
    }

    // The sum runs in double to keep precision over thousands of samples. An empty vector gives 0
    // and would pass any upper limit, so check the size first where samples are required.
    float rms (const std::vector<float>& samples)
    {
        double sum = 0.0;
        for (auto s : samples)
            sum += (double) s * s;
        return samples.empty() ? 0.0f : (float) std::sqrt (sum / (double) samples.size());
    }

    std::vector<float> channelOf (const juce::AudioBuffer<float>& buffer, int channel, int start, int n)
    {
        const auto* p = buffer.getReadPointer (channel, start);
        return { p, p + n };
    }
}

//==============================================================================
// With every band's shaping off the engine is the bare crossover network.

struct FlatnessCase
{
    double sampleRate;
    bool lowOn, highOn;
    float low, high;
};

class CrossoverSumIsFlat : public ::testing::TestWithParam<FlatnessCase> {};

// Sends a unit impulse through the engine and takes the spectrum of what comes back. An impulse
// holds every frequency at gain 1, so the spectrum is the magnitude response of the split and
// re-summed bands.
TEST_P (CrossoverSumIsFlat, MagnitudeWithinATenthOfADecibelFrom20HzTo20kHz)
{
    const auto param = GetParam();
    EngineFixture f;
    // Parameters are all written before prepare, which takes the crossover frequencies at once.
    // Written afterwards they would glide during the impulse response and smear the measurement.
    f.disableShapingEverywhere();
    f.setBands (param.lowOn, param.highOn);
    f.host.set (ParamIDs::crossoverLow, param.low);
    f.host.set (ParamIDs::crossoverHigh, param.high);
    f.engine->prepare (param.sampleRate, 512);

    // 32768 samples give bins 1.35 Hz apart at 44.1 kHz, fine enough to resolve the region near 20
    // Hz, where bin 15 is the first to count.
    constexpr int order = 15;
    constexpr int size = 1 << order;
    juce::AudioBuffer<float> signal (2, size);
    signal.clear();
    signal.setSample (0, 0, 1.0f);
    signal.setSample (1, 0, 1.0f);
    processInBlocks (*f.engine, signal, 512);

    juce::dsp::FFT fft (order);
    for (int channel = 0; channel < 2; ++channel)
    {
        // The transform works in place and needs room for twice its size; the second half starts
        // as zeros.
        std::vector<float> spectrum ((size_t) size * 2, 0.0f);
        std::copy (signal.getReadPointer (channel), signal.getReadPointer (channel) + size, spectrum.begin());
        fft.performFrequencyOnlyForwardTransform (spectrum.data(), true);

        float worstDb = 0.0f;
        for (int bin = 1; bin < size / 2; ++bin)
        {
            const double frequency = bin * param.sampleRate / size;
            if (frequency < 20.0 || frequency > 20000.0)
                continue;
            const float db = juce::Decibels::gainToDecibels (spectrum[(size_t) bin], -200.0f);
            // The sign is kept so that worstDb tells a dip from a peak; only the comparison uses
            // the absolute value.
            if (std::abs (db) > std::abs (worstDb))
                worstDb = db;
        }
        EXPECT_LT (std::abs (worstDb), 0.1f) << "channel " << channel;
    }
}

// Beside the ordinary frequencies there are crossovers far apart (80 and 12000 Hz), crossovers
// almost touching (900 and 1000 Hz), and each two-band path on its own.
INSTANTIATE_TEST_SUITE_P (ProcessingEngine, CrossoverSumIsFlat,
                          ::testing::Values (FlatnessCase { 44100.0, true, true, 250.0f, 2500.0f },
                                             FlatnessCase { 48000.0, true, true, 250.0f, 2500.0f },
                                             FlatnessCase { 44100.0, true, true, 80.0f, 12000.0f },
                                             FlatnessCase { 48000.0, true, true, 900.0f, 1000.0f },
                                             FlatnessCase { 48000.0, true, false, 250.0f, 2500.0f },
                                             FlatnessCase { 44100.0, false, true, 250.0f, 2500.0f }));

// With low and high off the signal must not pass through any filter, so the output is compared
// byte for byte and not within a tolerance.
TEST (ProcessingEngine, OneBandPathIsBitExactPassThroughWhenShapingIsOff)
{
    EngineFixture f;
    f.disableShapingEverywhere();
    // Moves the low crossover away from its default; with one band running it must leave no trace
    // in the output.
    f.host.set (ParamIDs::crossoverLow, 1000.0f);
    f.engine->prepare (48000.0, 512);

    const auto input = makeNoise (2, 48000, 1);
    auto output = input;
    // The same engine runs all four sizes without another prepare, so state left by one pass must
    // not disturb the next either.
    for (int blockSize : { 1, 7, 64, 512 })
    {
        // The previous pass processed output in place, so the input has to be restored before each
        // run.
        output.makeCopyOf (input);
        processInBlocks (*f.engine, output, blockSize);
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ (0, std::memcmp (input.getReadPointer (c), output.getReadPointer (c), sizeof (float) * 48000))
                << "block size " << blockSize << ", channel " << c;
    }
}

// The one-band path must equal a BandPlayer bound to the mid band and fed the raw input. Here
// shaping stays on, so this also covers the modulated output.
TEST (ProcessingEngine, OneBandPathIsTheMidPlayerOnTheUnsplitSignal)
{
    EngineFixture f;
    f.host.set (ParamIDs::crossoverLow, 3000.0f); // has no effect on one band
    f.host.setBand (ParamIDs::wendleRateMode, Band::mid, 0.0f);
    f.host.setBand (ParamIDs::wendleRate, Band::mid, 0.6f);
    f.engine->prepare (48000.0, 256);

    // The reference reads the same parameter tree as the engine, so both see identical settings;
    // only the route to the player differs.
    BandPlayer reference;
    reference.bindParameters (f.host.apvts, Band::mid);
    reference.prepare (48000.0);

    auto viaEngine = makeNoise (2, 256 * 40, 2);
    auto viaPlayer = viaEngine;
    processInBlocks (*f.engine, viaEngine, 256);
    // Uses the engine's block length of 256, so both players are called the same number of times
    // with the same sample counts.
    for (int start = 0; start < viaPlayer.getNumSamples(); start += 256)
    {
        juce::AudioBuffer<float> block (viaPlayer.getArrayOfWritePointers(), 2, start, 256);
        reference.renderBlock (block);
    }

    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (0, std::memcmp (viaEngine.getReadPointer (c), viaPlayer.getReadPointer (c),
                                   sizeof (float) * (size_t) viaEngine.getNumSamples()));
}

// A block with no samples and one with no channels are both legal calls and must leave the FIFOs
// and the scope untouched.
TEST (ProcessingEngine, EmptyBlockDoesNothing)
{
    EngineFixture f;
    f.engine->prepare (48000.0, 512);
    juce::AudioBuffer<float> noSamples (2, 0);
    juce::AudioBuffer<float> noChannels (0, 64);
    f.engine->process (noSamples, nullptr);
    f.engine->process (noChannels, nullptr);
    EXPECT_EQ (0, f.engine->inputFifo.getNumReady());
    EXPECT_EQ (0, f.engine->bandFifos[1].getNumReady());
    EXPECT_EQ (0, f.engine->scope.getWriteIndex());
}

//==============================================================================
// Crossover limits and glide.

struct LimitCase
{
    // One pair of requested crossover frequencies and the pair the engine must settle on at the
    // given sample rate.
    double sampleRate;
    float low, high;          // written to the raw values (beyond the parameter range when needed)
    float expectedLow, expectedHigh;
};

class CrossoverLimits : public ::testing::TestWithParam<LimitCase> {};

// The upper limit is 0.49 of the sample rate, low stays 1 Hz under high, and neither goes below 20
// Hz.
TEST_P (CrossoverLimits, HoldLowBelowHighAndBothBelowNyquist)
{
    const auto param = GetParam();

    // Set before prepare: taken at once. Set while running: reached once the glide is over.
    for (bool beforePrepare : { true, false })
    {
        EngineFixture f;
        // A second band has to run, because the glide stands still on the one-band path and the
        // later values would never be reached.
        f.setBands (true, false);
        if (! beforePrepare)
            f.engine->prepare (param.sampleRate, 480);

        // Storing into the raw atomic skips the parameter's range, which is how 5 Hz and 22000 Hz
        // get past limits of 20 and 20000.
        f.host.apvts.getRawParameterValue (ParamIDs::crossoverLow)->store (param.low);
        f.host.apvts.getRawParameterValue (ParamIDs::crossoverHigh)->store (param.high);

        if (beforePrepare)
            f.engine->prepare (param.sampleRate, 480);

        // 60 ms of noise outlasts the 50 ms glide, so the frequencies read below are final in both
        // variants.
        auto signal = makeNoise (2, (int) (param.sampleRate * 0.06), 3);
        processInBlocks (*f.engine, signal, 480);

        EXPECT_FLOAT_EQ (f.engine->getCrossoverHighHz(), param.expectedHigh) << "before prepare " << beforePrepare;
        EXPECT_FLOAT_EQ (f.engine->getCrossoverLowHz(), param.expectedLow) << "before prepare " << beforePrepare;

        // Also watches the audio while the cutoffs move: a filter that became unstable near its
        // limit would grow past this bound.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < signal.getNumSamples(); ++i)
                ASSERT_LT (std::abs (signal.getSample (c, i)), 4.0f) << "unstable at sample " << i;
    }
}

// At 44.1 kHz the maximum is 0.49 * 44100 = 21609, so 22000 for both gives 21609 and 21608. A low
// of 5000 above a high of 1000 drops to 999. In the last row high is 20, and the 20 Hz floor wins
// over the 1 Hz gap, so both end at 20.
INSTANTIATE_TEST_SUITE_P (ProcessingEngine, CrossoverLimits,
                          ::testing::Values (LimitCase { 48000.0, 5000.0f, 1000.0f, 999.0f, 1000.0f },
                                             LimitCase { 44100.0, 22000.0f, 22000.0f, 21608.0f, 21609.0f },
                                             LimitCase { 44100.0, 300.0f, 22000.0f, 300.0f, 21609.0f },
                                             LimitCase { 32000.0, 20000.0f, 20000.0f, 15679.0f, 15680.0f },
                                             LimitCase { 48000.0, 5.0f, 20.0f, 20.0f, 20.0f }));

// The same limits without an engine: a value above the maximum or below 20 Hz is clamped, and one
// in between comes back unchanged.
TEST (ProcessingEngine, CrossoverLimitFunctions)
{
    EXPECT_FLOAT_EQ (crossoverMaximumHz (44100.0), 21609.0f);
    EXPECT_FLOAT_EQ (limitCrossoverHz (22000.0f, 44100.0), 21609.0f);
    EXPECT_FLOAT_EQ (limitCrossoverHz (10.0f, 44100.0), 20.0f);
    EXPECT_FLOAT_EQ (limitCrossoverHz (1234.0f, 48000.0), 1234.0f);
}

// The glide moves by equal ratios per unit of time, not equal steps in Hz. High goes from 2500 to
// 10000, a factor of 4, so halfway through it stands at 5000 and not at 6250.
TEST (ProcessingEngine, CrossoverGlidesGeometricallyOver50Milliseconds)
{
    EngineFixture f;
    f.disableShapingEverywhere();
    f.setBands (true, true);
    f.engine->prepare (48000.0, 240);
    ASSERT_FLOAT_EQ (f.engine->getCrossoverHighHz(), 2500.0f);
    ASSERT_FLOAT_EQ (f.engine->getCrossoverLowHz(), 250.0f);

    f.host.set (ParamIDs::crossoverHigh, 10000.0f);
    f.host.set (ParamIDs::crossoverLow, 100.0f);

    // Ten blocks of 240 samples fill the ramp; blocks 11 and 12 check that the frequencies then
    // stay put.
    constexpr int ramp = 2400; // floor (48000 * 0.05)
    juce::AudioBuffer<float> block (2, 240);
    for (int k = 1; k <= 12; ++k)
    {
        block.clear();
        f.engine->process (block, nullptr);
        const double t = juce::jmin (1.0, k * 240.0 / ramp);
        EXPECT_NEAR (f.engine->getCrossoverHighHz(), 2500.0 * std::pow (4.0, t), 2500.0 * std::pow (4.0, t) * 1e-4) << "block " << k;
        EXPECT_NEAR (f.engine->getCrossoverLowHz(), 250.0 * std::pow (0.4, t), 250.0 * std::pow (0.4, t) * 1e-4) << "block " << k;
    }
    // The end is compared with the value the parameter really holds, not with the literal 10000 or
    // 100 asked for above.
    EXPECT_FLOAT_EQ (f.engine->getCrossoverHighHz(), f.host.raw (ParamIDs::crossoverHigh));
    EXPECT_FLOAT_EQ (f.engine->getCrossoverLowHz(), f.host.raw (ParamIDs::crossoverLow));
}

// The glide only advances while a crossover is in use. After 20 blocks of 480 samples, four times
// the ramp length, high must still read 2500.
TEST (ProcessingEngine, CrossoverGlideWaitsWhileOneBandRuns)
{
    EngineFixture f;
    f.engine->prepare (48000.0, 480);
    f.host.set (ParamIDs::crossoverHigh, 10000.0f);

    juce::AudioBuffer<float> block (2, 480);
    for (int k = 0; k < 20; ++k)
    {
        block.clear();
        f.engine->process (block, nullptr);
    }
    EXPECT_FLOAT_EQ (f.engine->getCrossoverHighHz(), 2500.0f);

    f.setBands (false, true);
    block.clear();
    f.engine->process (block, nullptr);
    // The first block with a second band covers 480 of 2400 samples, a fifth of the ramp: 2500 *
    // 4^0.2 is about 3299 Hz. A glide that had run on unseen would already be at 10000.
    EXPECT_NEAR (f.engine->getCrossoverHighHz(), 2500.0 * std::pow (4.0, 480.0 / 2400.0), 0.1);
}

// A second prepare must jump straight to the new frequency, even though the engine was already
// prepared with the old one.
TEST (ProcessingEngine, PrepareStartsWithoutGlide)
{
    EngineFixture f;
    f.setBands (true, true);
    f.engine->prepare (48000.0, 480);
    f.host.set (ParamIDs::crossoverHigh, 8000.0f);
    f.engine->prepare (48000.0, 480);
    EXPECT_FLOAT_EQ (f.engine->getCrossoverHighHz(), 8000.0f);
}

//==============================================================================
// Switching topology leaves idle filters with the state they had.

namespace
{
    // The crossover network on its own, with the same filters in the same arrangement.
    struct ReferenceNetwork
    {
        // low splits the input, high splits the upper part again, and allpass gives the low band
        // the phase shift the upper part picks up in high. Without it the three bands would not
        // add up flat.
        juce::dsp::LinkwitzRileyFilter<float> low, high, allpass;

        ReferenceNetwork (double sampleRate, float lowHz, float highHz)
        {
            const juce::dsp::ProcessSpec spec { sampleRate, 512, 2 };
            for (auto* filter : { &low, &high, &allpass })
                filter->prepare (spec);
            allpass.setType (juce::dsp::LinkwitzRileyFilterType::allpass);
            low.setCutoffFrequency (lowHz);
            high.setCutoffFrequency (highHz);
            // The allpass uses the high cutoff, since it stands in for the second split, which the
            // low band does not go through.
            allpass.setCutoffFrequency (highHz);
        }

        void threeBands (juce::AudioBuffer<float>& buffer)
        {
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                {
                    float l, h, m, hi;
                    low.processSample (c, buffer.getSample (c, i), l, h);
                    // The second split takes h, the upper output of the first, so the mid band is
                    // what lies between both cutoffs.
                    high.processSample (c, h, m, hi);
                    buffer.setSample (c, i, allpass.processSample (c, l) + m + hi);
                }
        }

        // Advances only the low filter. The high split and the allpass keep their state, which is
        // what the engine must do while the high band is off.
        void lowOnly (juce::AudioBuffer<float>& buffer)
        {
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                {
                    float l, h;
                    low.processSample (c, buffer.getSample (c, i), l, h);
                    buffer.setSample (c, i, l + h);
                }
        }
    };

    // Largest absolute difference over all samples. Both buffers must have the same shape, since
    // the loops take their limits from a.
    float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        float worst = 0.0f;
        for (int c = 0; c < a.getNumChannels(); ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                worst = juce::jmax (worst, std::abs (a.getSample (c, i) - b.getSample (c, i)));
        return worst;
    }
}

TEST (ProcessingEngine, TopologySwitchesDoNotResetFilters)
{
    // Middle stretch: 0 one band (every filter idle), 1 low band only (the high pair idle).
    for (int middle : { 0, 1 })
    {
        EngineFixture f;
        f.disableShapingEverywhere();
        f.setBands (true, true);
        f.engine->prepare (48000.0, 256);

        ReferenceNetwork reference (48000.0, 250.0f, 2500.0f);
        // Never sees the first two stretches, so it shows how the last one would sound if the
        // engine had cleared its filters on the switch.
        ReferenceNetwork freshAfterSwitch (48000.0, 250.0f, 2500.0f);

        auto first = makeNoise (2, 256, 10);
        auto expectedFirst = first;
        f.engine->process (first, nullptr);
        reference.threeBands (expectedFirst);
        EXPECT_LT (maxDifference (first, expectedFirst), 1e-6f);

        auto between = makeNoise (2, 256, 11);
        auto expectedBetween = between;
        f.setBands (middle == 1, false);
        f.engine->process (between, nullptr);
        // With one band the engine bypasses the network, so the reference is not run at all:
        // expectedBetween remains the plain input and the reference filters stay frozen.
        if (middle == 1)
            reference.lowOnly (expectedBetween);
        EXPECT_LT (maxDifference (between, expectedBetween), 1e-6f) << "middle " << middle;

        // A sine right after the switch back: filters that had been reset would ring it in.
        auto after = makeSine (2, 256, 180.0, 48000.0, 0.8f);
        auto expectedAfter = after;
        auto resetAfter = after;
        f.setBands (true, true);
        f.engine->process (after, nullptr);
        reference.threeBands (expectedAfter);
        freshAfterSwitch.threeBands (resetAfter);

        EXPECT_LT (maxDifference (after, expectedAfter), 1e-6f) << "middle " << middle;
        // Guards the test itself. If held and cleared filters sounded alike here, the check above
        // would pass either way and prove nothing.
        EXPECT_GT (maxDifference (after, resetAfter), 1e-3f) << "the test cannot tell a reset";
    }
}

//==============================================================================
// FIFOs.

TEST (ProcessingEngine, FifoPushesDropWhatDoesNotFitAndResumeFromTheBlockStart)
{
    // When a FIFO is full the newest samples are dropped and the older ones stay. Once it has been
    // drained, the next block must go in from its first sample.
    EngineFixture f;
    f.disableShapingEverywhere();
    f.engine->prepare (48000.0, 3000);

    // Each sample's value encodes its position in the stream, so a gap, repeat or shift in a FIFO
    // shows up at the exact index.
    auto ramp = [] (int first)
    {
        juce::AudioBuffer<float> buffer (2, 3000);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 3000; ++i)
                buffer.setSample (c, i, (float) (first + i) * 1.0e-4f);
        return buffer;
    };

    auto sidechain = ramp (0);
    // The first block of 3000 fits whole; of the second only 1095 samples still fit before the
    // FIFO holds 4095.
    for (int block = 0; block < 2; ++block)
    {
        auto main = ramp (block * 3000);
        sidechain = ramp (block * 3000);
        f.engine->process (main, &sidechain);
    }

    const auto expectRun = [] (const std::vector<float>& got, int first, int count, const char* what)
    {
        ASSERT_EQ ((int) got.size(), count) << what;
        // The expected value comes from the same float expression as the ramp, so exact equality
        // is right here.
        for (int i = 0; i < count; ++i)
            ASSERT_EQ (got[(size_t) i], (float) (first + i) * 1.0e-4f) << what << " at " << i;
    };

    // The FIFO keeps one slot free: 4095 of the 6000 samples fit.
    expectRun (drain (f.engine->inputFifo), 0, SampleFifo::capacity - 1, "input");
    expectRun (drain (f.engine->sidechainFifo), 0, SampleFifo::capacity - 1, "sidechain");
    expectRun (drain (f.engine->bandFifos[1]), 0, SampleFifo::capacity - 1, "mid band");
    expectRun (drain (f.engine->bandSidechainFifos[1]), 0, SampleFifo::capacity - 1, "mid band sidechain");

    // Starts at 9000 so that its values cannot be mistaken for the 1905 samples dropped earlier,
    // which must not turn up later.
    auto main = ramp (9000);
    sidechain = ramp (9000);
    f.engine->process (main, &sidechain);
    expectRun (drain (f.engine->inputFifo), 9000, 3000, "input after draining");
    expectRun (drain (f.engine->bandFifos[1]), 9000, 3000, "mid band after draining");
    expectRun (drain (f.engine->bandSidechainFifos[1]), 9000, 3000, "mid band sidechain after draining");
}

// Shaping stays enabled in this test, and the band levels must still be those of the plain split:
// the FIFOs are filled before the players change the audio.
TEST (ProcessingEngine, BandFifosCarryEachBandBeforeShaping)
{
    EngineFixture f;
    f.setBands (true, true);
    f.engine->prepare (48000.0, 512);

    auto signal = makeSine (2, 512 * 8, 60.0, 48000.0, 0.5f);
    processInBlocks (*f.engine, signal, 512);

    const auto low = drain (f.engine->bandFifos[0]);
    const auto mid = drain (f.engine->bandFifos[1]);
    const auto high = drain (f.engine->bandFifos[2]);
    // 8 blocks of 512 make 4096 samples, one more than the FIFO can hold. The size check also
    // keeps rms from passing on an empty vector.
    ASSERT_EQ (low.size(), (size_t) 4095);
    ASSERT_EQ (high.size(), (size_t) 4095);
    EXPECT_GT (rms (low), 0.3f);  // 60 Hz sits in the low band, at about 0.5 / sqrt 2
    EXPECT_LT (rms (mid), 0.05f);
    EXPECT_LT (rms (high), 0.001f);
}

//==============================================================================
// Sidechain routing, observed through what reaches the band sidechain FIFOs.

namespace
{
    // A null pointer and a buffer with no channels are separate cases because the engine can
    // receive either. A sidechain one sample short of the block counts as none at all.
    enum class SidechainKind
    {
        missing,
        noChannels,
        shorterThanBlock,
        mono,
        stereo
    };

    // The flags describe one engine set-up, and the two expectations say whether the sidechain is
    // used at all and whether it gets split into bands.
    struct RoutingCase
    {
        const char* name;
        bool lowOn, highOn;
        int armedBand;     // -1: none
        bool transient;    // trigger "Transient" (else "Free")
        int source, split;
        SidechainKind kind;
        bool expectSidechainFeeds; // sidechainFifo and the band sidechain FIFOs receive the block
        bool expectSplit;          // the band sidechain FIFOs carry split bands
    };

    // GoogleTest finds this overload through the parameter's namespace and prints the case name in
    // place of raw bytes.
    void PrintTo (const RoutingCase& c, std::ostream* os) { *os << c.name; }
}

class SidechainRouting : public ::testing::TestWithParam<RoutingCase> {};

// The sidechain is split only if a running band is armed with a transient trigger, takes the
// external source and is set to post. In other cases with a usable sidechain, the bands that run
// receive it whole.
TEST_P (SidechainRouting, SplitsOnlyForAnArmedPostBandOnTheSidechain)
{
    const auto param = GetParam();
    constexpr int n = 512;
    EngineFixture f;
    f.setBands (param.lowOn, param.highOn);
    if (param.armedBand >= 0)
    {
        f.armBand (param.armedBand, param.source, param.split);
        // Undoes only the trigger and leaves source and split as armBand set them, so the case
        // differs from an armed band in that one setting.
        if (! param.transient)
            f.host.setBand (ParamIDs::wendleTrigger, param.armedBand, 0.0f);
    }
    f.engine->prepare (48000.0, n);

    // 60 Hz: the whole of it sits in the low band of the sidechain split.
    juce::AudioBuffer<float> sidechain;
    switch (param.kind)
    {
        case SidechainKind::missing:          break;
        case SidechainKind::noChannels:       sidechain.setSize (0, n); break;
        case SidechainKind::shorterThanBlock: sidechain = makeSine (2, n - 1, 60.0, 48000.0, 0.5f); break;
        case SidechainKind::mono:             sidechain = makeSine (1, n, 60.0, 48000.0, 0.5f); break;
        case SidechainKind::stereo:           sidechain = makeSine (2, n, 60.0, 48000.0, 0.5f); break;
    }
    // Only the missing kind passes null; a buffer without channels still goes in as a valid
    // pointer.
    const auto* sidechainPointer = param.kind == SidechainKind::missing ? nullptr : &sidechain;

    // Enough blocks for the split filters to settle; the FIFOs are drained after each one.
    std::vector<float> lastBandSidechain[3];
    for (int block = 0; block < 8; ++block)
    {
        auto main = makeNoise (2, n, block);
        f.engine->process (main, sidechainPointer);

        const auto input = drain (f.engine->inputFifo);
        ASSERT_EQ ((int) input.size(), n);
        const auto sidechainSeen = drain (f.engine->sidechainFifo);
        // Checked for each block: the sidechain FIFO gets the full block or nothing, never a part
        // of it.
        ASSERT_EQ ((int) sidechainSeen.size(), param.expectSidechainFeeds ? n : 0);

        // Every pass overwrites the previous block, so the checks after the loop see the last one,
        // once the split filters have settled.
        for (int b = 0; b < 3; ++b)
            lastBandSidechain[b] = drain (f.engine->bandSidechainFifos[b]);
    }

    const bool bandRuns[3] = { param.lowOn, true, param.highOn };
    for (int b = 0; b < 3; ++b)
    {
        // A band that is switched off gets no sidechain feed, even where other bands do.
        if (! param.expectSidechainFeeds || ! bandRuns[b])
        {
            EXPECT_TRUE (lastBandSidechain[b].empty()) << "band " << b;
            continue;
        }

        ASSERT_EQ ((int) lastBandSidechain[b].size(), n) << "band " << b;
        const auto whole = channelOf (sidechain, 0, 0, n);
        // The 60 Hz tone has an RMS of 0.5 / sqrt 2, about 0.35. After a split it must show up in
        // the low band and almost vanish from the other two.
        if (param.expectSplit)
        {
            if (b == 0)
                EXPECT_GT (rms (lastBandSidechain[b]), 0.3f);
            else
                EXPECT_LT (rms (lastBandSidechain[b]), 0.05f) << "band " << b;
        }
        else
        {
            // Without a split no filter touches the feed, so it must equal the first sidechain
            // channel exactly.
            EXPECT_EQ (lastBandSidechain[b], whole) << "band " << b << " should see the whole sidechain";
        }
    }

    // The split bands have two channels even when the sidechain has one. The second must be silent
    // rather than hold leftovers from an earlier block.
    if (param.expectSplit && param.kind == SidechainKind::mono)
        for (int b = 0; b < 3; ++b)
        {
            const auto* band = f.engine->getSidechainBand (b, sidechainPointer, true);
            ASSERT_EQ (band->getNumChannels(), 2);
            EXPECT_EQ (band->getMagnitude (1, 0, n), 0.0f) << "band " << b;
        }
}

// The stereo post case is the starting point, and most rows change one condition of it: the
// sidechain's shape, the split, the source, the trigger or the running bands. With only the mid
// band running there is nothing to split, so it hears the whole sidechain.
INSTANTIATE_TEST_SUITE_P (
    ProcessingEngine, SidechainRouting,
    ::testing::Values (
        RoutingCase { "Missing", true, true, 2, true, 1, 1, SidechainKind::missing, false, false },
        RoutingCase { "NoChannels", true, true, 2, true, 1, 1, SidechainKind::noChannels, false, false },
        RoutingCase { "ShorterThanBlock", true, true, 2, true, 1, 1, SidechainKind::shorterThanBlock, false, false },
        RoutingCase { "StereoPostSidechain", true, true, 2, true, 1, 1, SidechainKind::stereo, true, true },
        RoutingCase { "MonoUnderStereoMain", true, true, 2, true, 1, 1, SidechainKind::mono, true, true },
        RoutingCase { "PreDoesNotSplit", true, true, 2, true, 1, 0, SidechainKind::stereo, true, false },
        RoutingCase { "PostOnAudioInputDoesNotSplit", true, true, 2, true, 0, 1, SidechainKind::stereo, true, false },
        RoutingCase { "FreeTriggerDoesNotSplit", true, true, 2, false, 1, 1, SidechainKind::stereo, true, false },
        RoutingCase { "InactiveBandDoesNotSplit", false, true, 0, true, 1, 1, SidechainKind::stereo, true, false },
        RoutingCase { "NoArmedBand", true, true, -1, false, 0, 0, SidechainKind::stereo, true, false },
        RoutingCase { "TwoBandPathStillSplitsThree", true, false, 1, true, 1, 1, SidechainKind::stereo, true, true },
        RoutingCase { "HighOnlyPathSplits", false, true, 2, true, 1, 1, SidechainKind::stereo, true, true },
        RoutingCase { "OneBandPathUsesWholeSidechain", false, false, 1, true, 1, 1, SidechainKind::stereo, true, false }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// The snapshot combines parameters, running bands and the presence of a sidechain, which the
// argument gives. The raw source and split are reported even for bands that are not armed.
TEST (ProcessingEngine, DetectionSnapshotFollowsParameters)
{
    EngineFixture f;
    f.setBands (true, false);
    f.armBand (0, 1, 1);
    f.armBand (2, 1, 1); // armed in its parameters, but its band is off
    // Mid asks for the sidechain but its trigger is not armed, so source reads 1 while
    // useSidechain must stay false.
    f.host.setBand (ParamIDs::scSource, 1, 1.0f);
    f.engine->prepare (48000.0, 64);

    const auto withSidechain = f.engine->takeDetectionSnapshot (true);
    EXPECT_TRUE (withSidechain.armed[0]);
    EXPECT_FALSE (withSidechain.armed[1]);
    EXPECT_FALSE (withSidechain.armed[2]);
    EXPECT_TRUE (withSidechain.useSidechain[0]);
    EXPECT_FALSE (withSidechain.useSidechain[1]);
    EXPECT_FALSE (withSidechain.useSidechain[2]);
    EXPECT_EQ (withSidechain.source[1], 1);
    EXPECT_EQ (withSidechain.split[2], 1);
    EXPECT_TRUE (withSidechain.needsSidechainSplit);
    // An armed band has at least the 25 ms minimum; an unarmed one reports 0.
    EXPECT_GE (withSidechain.refractoryMs[0], 25.0f);
    EXPECT_EQ (withSidechain.refractoryMs[1], 0.0f);

    // Without a sidechain the band stays armed but listens to the main signal, so no sidechain
    // split is needed.
    const auto without = f.engine->takeDetectionSnapshot (false);
    EXPECT_TRUE (without.armed[0]);
    EXPECT_FALSE (without.useSidechain[0]);
    EXPECT_FALSE (without.needsSidechainSplit);
}

// Uses a bare engine with no parameter tree bound. Queries, the snapshot and prepare must all work
// and give the layout's defaults: mid only, no detection, 250 and 2500 Hz.
TEST (ProcessingEngine, UnboundParametersReadAsDefaults)
{
    ProcessingEngine engine;
    EXPECT_FALSE (engine.isBandActive (0));
    EXPECT_TRUE (engine.isBandActive (1));
    EXPECT_FALSE (engine.isBandActive (2));

    const auto snapshot = engine.takeDetectionSnapshot (true);
    for (int b = 0; b < 3; ++b)
    {
        EXPECT_EQ (snapshot.source[b], 0);
        EXPECT_EQ (snapshot.split[b], 0);
        EXPECT_FALSE (snapshot.armed[b]);
    }
    EXPECT_FALSE (snapshot.needsSidechainSplit);

    engine.prepare (44100.0, 64);
    EXPECT_FLOAT_EQ (engine.getCrossoverLowHz(), 250.0f);
    EXPECT_FLOAT_EQ (engine.getCrossoverHighHz(), 2500.0f);
}

// The answers come straight from the parameters; neither prepare nor process has to run first.
TEST (ProcessingEngine, IsBandActiveFollowsTheSwitches)
{
    EngineFixture f;
    EXPECT_FALSE (f.engine->isBandActive (0));
    EXPECT_TRUE (f.engine->isBandActive (1));
    EXPECT_FALSE (f.engine->isBandActive (2));
    f.setBands (true, true);
    EXPECT_TRUE (f.engine->isBandActive (0));
    EXPECT_TRUE (f.engine->isBandActive (2));
}

//==============================================================================

TEST (ProcessingEngine, RefractoryTimeFromCurvePeriod)
{
    // The time is an eighth of the period, held between 25 and 250 ms. A period of 0.5 s gives
    // 62.5 ms, 0.1 s would give 12.5 and is raised to 25, and 4 s would give 500 and is cut to
    // 250. Zero and negative periods land on the minimum.
    struct Case { double period; float ms; };
    for (auto c : { Case { 1.0, 125.0f }, Case { 0.1, 25.0f }, Case { 4.0, 250.0f }, Case { 0.0, 25.0f },
                    Case { -1.0, 25.0f }, Case { 0.5, 62.5f }, Case { 2.0, 250.0f } })
        EXPECT_FLOAT_EQ (refractoryFromCurvePeriod (c.period), c.ms) << "period " << c.period;
}

//==============================================================================

TEST (ProcessingEngine, ScopeTracesTheBandsThatRun)
{
    // One block runs on the one-band path and 30 more with three bands, so the history has to show
    // both when a band was running and how loud it was.
    EngineFixture f;
    f.disableShapingEverywhere();
    f.engine->prepare (48000.0, 192);

    // 250 points per second: a block of 192 samples at 48 kHz is exactly one point.
    auto quiet = makeSine (2, 192, 1000.0, 48000.0, 0.25f);
    f.engine->process (quiet, nullptr);

    f.setBands (true, true);
    auto loud = makeSine (2, 192, 1000.0, 48000.0, 0.5f);
    for (int k = 0; k < 30; ++k)
    {
        // process overwrites its buffer, so each round works on a fresh copy of the loud sine.
        auto block = loud;
        f.engine->process (block, nullptr);
    }

    ScopePoint points[64];
    // One quiet and 30 loud blocks give 31 points, oldest first: index 0 is the quiet block and
    // index 30 the last loud one.
    const int count = f.engine->scope.readLatest (1, points, 64);
    ASSERT_EQ (count, 31);
    EXPECT_TRUE (points[0].isActive());
    EXPECT_NEAR (points[0].level, 0.25f, 1e-3f);
    EXPECT_EQ (points[0].gain, 1.0f);
    EXPECT_GT (points[30].level, 0.4f); // 1 kHz sits in the mid band
    EXPECT_FALSE (points[30].isArmed());

    ScopePoint low[64];
    ASSERT_EQ (f.engine->scope.readLatest (0, low, 64), 31);
    EXPECT_FALSE (low[0].isActive()); // one-band block: the low band did not run
    EXPECT_TRUE (low[30].isActive());
    // The low band ran in this block, but 1 kHz lies two octaves above its 250 Hz crossover, so
    // little of the tone is left.
    EXPECT_LT (low[30].level, 0.1f);

    // reset must also empty the history, so no points from before it can be read.
    f.engine->reset();
    EXPECT_EQ (f.engine->scope.readLatest (1, points, 64), 0);
}

//==============================================================================
// Detection: which signal each band's detector hears, and what a fire does.

namespace
{
    // Silence with single-sample clicks at the given sample positions.
    juce::AudioBuffer<float> clicksAt (int channels, int samples, std::initializer_list<int> positions, float amplitude = 0.8f)
    {
        juce::AudioBuffer<float> buffer (channels, samples);
        // The constructor leaves the samples uninitialised, so silence has to be written
        // explicitly.
        buffer.clear();
        for (int c = 0; c < channels; ++c)
            for (int p : positions)
                if (p < samples)
                    buffer.setSample (c, p, amplitude);
        return buffer;
    }

    juce::AudioBuffer<float> silence (int channels, int samples)
    {
        juce::AudioBuffer<float> buffer (channels, samples);
        buffer.clear();
        return buffer;
    }

    // Runs main (and the sidechain, when given) in blocks of 512; returns the blocks in which
    // the band's onset total grew.
    std::vector<int> firingBlocks (ProcessingEngine& engine, int band, juce::AudioBuffer<float> main,
                                   const juce::AudioBuffer<float>* sidechain = nullptr)
    {
        // main is taken by value: the engine renders into the copy, and the caller can use the
        // same signal for several runs.
        std::vector<int> fired;
        // Only whole blocks of 512 run and a shorter remainder is left out, so keep clicks away
        // from the end of the signal.
        for (int start = 0, block = 0; start + 512 <= main.getNumSamples(); start += 512, ++block)
        {
            // The total only says how many onsets there have been so far, so the change across one
            // call tells whether this block fired. Several fires in a block still add just one
            // entry.
            const int before = engine.getDetectorMeterSnapshot (band).onsetCount;
            juce::AudioBuffer<float> view (main.getArrayOfWritePointers(), main.getNumChannels(), start, 512);
            if (sidechain != nullptr)
            {
                juce::AudioBuffer<float> sidechainView (const_cast<float* const*> (sidechain->getArrayOfReadPointers()),
                                                        sidechain->getNumChannels(), start, 512);
                engine.process (view, &sidechainView);
            }
            else
            {
                engine.process (view, nullptr);
            }
            if (engine.getDetectorMeterSnapshot (band).onsetCount > before)
                fired.push_back (block);
        }
        return fired;
    }
}

// Works backwards from the final phase: divided by the phase step per sample, it gives the number
// of samples since the curve restarted, and so the sample where the restart took place.
TEST (ProcessingEngineDetection, AFireRestartsTheBandsCurve)
{
    EngineFixture f;
    f.armBand (Band::mid, 0, 0);
    f.host.setBand (ParamIDs::wendleEnvMode, Band::mid, 0.0f);   // "Retrigger": loops, restarts on a fire
    f.host.setBand (ParamIDs::wendleRateMode, Band::mid, 0.0f);  // "Hz"
    f.host.setBand (ParamIDs::wendleRate, Band::mid, 0.6f);      // 0.01 * 5000^0.6, about 1.67 Hz
    f.engine->prepare (48000.0, 512);

    // Phase advance per sample: about 1.66 Hz over 48000. A full turn takes about 29000 samples,
    // so the 5000 or so after the click cannot wrap and the division below is unambiguous.
    const double increment = 0.01 * std::pow (5000.0, 0.6) / 48000.0;
    // The click sits 100 samples into block 30, so a restart at the block's start can be told from
    // one at the end of a frame.
    const int click = 512 * 30 + 100;
    const auto fired = firingBlocks (*f.engine, Band::mid, clicksAt (2, 512 * 40, { click }));
    ASSERT_EQ (fired.size(), (size_t) 1);

    // Before the click the curve had run 30 blocks; after it, only the samples since the fire,
    // which restarted it where the frame that fired ends: on the stream's grid of 256-sample
    // hops, after the click, and before the click has left the 1024-sample frame.
    const auto samplesSinceRestart = f.engine->getPlayheadSnapshot (Band::mid).phase / increment;
    const int restart = 512 * 40 - (int) std::lround (samplesSinceRestart);
    // Rounds to the nearest multiple of the 256-sample hop: a restart found at 15615 gives (15615
    // + 128) / 256 = 61, so 15616. The check below then allows 2 samples for rounding in the
    // phase.
    const int frameEnd = (restart + OnsetDetector::hopSize / 2) / OnsetDetector::hopSize * OnsetDetector::hopSize;
    EXPECT_NEAR (restart, frameEnd, 2) << "phase " << f.engine->getPlayheadSnapshot (Band::mid).phase;
    EXPECT_GT (frameEnd, click);
    EXPECT_LE (frameEnd, click + OnsetDetector::frameSize);
    EXPECT_EQ (frameEnd / 512, fired[0] - (frameEnd % 512 == 0 ? 1 : 0)) << "in the block that reported it";

    // The scope marks the fire on the point that holds the restart (or, for a restart just after
    // a block's last sample, on the point of that sample).
    std::int64_t newest = 0;
    ScopePoint points[512];
    const int count = f.engine->scope.readLatest (Band::mid, points, 512, &newest);
    ASSERT_GT (count, 0);
    int fires = 0;
    std::int64_t firePoint = -1;
    for (int j = 0; j < count; ++j)
        if (points[j].fired())
        {
            ++fires;
            // newest is the stream index of the last point returned, so others count back from it:
            // with newest 104 and 5 points, j = 2 is point 102. At 192 samples per point this can
            // be compared with a sample position.
            firePoint = newest - (count - 1 - j);
        }
    EXPECT_EQ (fires, 1);
    EXPECT_TRUE (firePoint == frameEnd / 192 || firePoint == (frameEnd - 1) / 192) << firePoint;
    EXPECT_TRUE (points[count - 1].isArmed());
}

TEST (ProcessingEngineDetection, RefractoryTimeFollowsTheCurvePeriod)
{
    // Rate 0.6 in Hz mode: a period of about 0.6 s, so 75 ms of refractory time. Clicks 40 ms
    // apart: the second is held back; 150 ms apart: both fire.
    for (int gapMs : { 40, 150 })
    {
        EngineFixture f;
        f.armBand (Band::mid, 0, 0);
        f.host.setBand (ParamIDs::wendleRateMode, Band::mid, 0.0f);
        f.host.setBand (ParamIDs::wendleRate, Band::mid, 0.6f);
        f.engine->prepare (48000.0, 512);

        const int first = 48000 / 2;
        // 48 samples make a millisecond: 40 ms is 1920 samples and 150 ms is 7200. Both exceed a
        // block of 512, so two fires would always count as two blocks.
        const int second = first + gapMs * 48;
        const auto fired = firingBlocks (*f.engine, Band::mid, clicksAt (2, 48000, { first, second }));
        EXPECT_EQ (fired.size(), gapMs < 75 ? (size_t) 1 : (size_t) 2) << gapMs << " ms";
        if (gapMs < 75)
        {
            // The held-back click must be counted as suppressed, which shows that it was detected
            // and not simply missed.
            EXPECT_GT (f.engine->getDetectorMeterSnapshot (Band::mid).suppressedCount, 0);
        }
    }
}

// The main signal clicks in block 20 and the sidechain in block 10, so the block that fires tells
// which one was heard. A sidechain that is present but silent is still used: it must not fall back
// to the main signal.
TEST (ProcessingEngineDetection, SidechainSourceFallsBackToMainWhenNoSidechainIsThere)
{
    const auto mainClicks = clicksAt (2, 512 * 30, { 512 * 20 + 50 });
    const auto sidechainClicks = clicksAt (2, 512 * 30, { 512 * 10 + 50 });
    const auto quietSidechain = silence (2, 512 * 30);

    struct Case { const char* name; const juce::AudioBuffer<float>* sidechain; int expectedBlock; bool fromSidechain; };
    for (int split : { 0, 1 })
        for (const auto& c : { Case { "no sidechain", nullptr, 20, false },
                               Case { "quiet sidechain", &quietSidechain, -1, true },
                               Case { "clicking sidechain", &sidechainClicks, 10, true } })
        {
            EngineFixture f;
            f.setBands (true, true);
            f.armBand (Band::high, 1, split);
            f.engine->prepare (48000.0, 512);

            const auto fired = firingBlocks (*f.engine, Band::high, mainClicks, c.sidechain);
            if (c.expectedBlock < 0)
                EXPECT_TRUE (fired.empty()) << c.name << ", split " << split;
            else
                EXPECT_EQ (fired, std::vector<int> { c.expectedBlock }) << c.name << ", split " << split;

            const auto meters = f.engine->getDetectorMeterSnapshot (Band::high);
            EXPECT_TRUE (meters.enabled);
            EXPECT_EQ (meters.fromSidechain, c.fromSidechain) << c.name << ", split " << split;
        }
}

// Both bands listen after the split to the same tone, once from the main signal and once from the
// sidechain. The low band must fire, and the high band must hear next to nothing.
TEST (ProcessingEngineDetection, PostSplitHearsOnlyItsOwnBand)
{
    // A 60 Hz tone that fades in over 20 ms: all of it in the low band, nothing for the high
    // band's detector after the split, whether the tone comes in the main signal or the sidechain.
    constexpr int length = 512 * 40;
    juce::AudioBuffer<float> tone (2, length);
    tone.clear();
    const int onset = 512 * 20;
    for (int c = 0; c < 2; ++c)
        for (int i = onset; i < length; ++i)
        {
            const double t = (i - onset) / 48000.0;
            // A raised cosine from 0 to 1, at 0.5 after 10 ms. A sudden start would spread energy
            // over the whole spectrum and reach the high band as well.
            const double fade = t < 0.02 ? 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * t / 0.02) : 1.0;
            tone.setSample (c, i, (float) (0.8 * fade * std::sin (juce::MathConstants<double>::twoPi * 60.0 * t)));
        }
    const auto quiet = silence (2, length);

    for (int source : { 0, 1 })
    {
        EngineFixture f;
        f.setBands (true, true);
        f.armBand (Band::low, source, 1);
        f.armBand (Band::high, source, 1);
        f.engine->prepare (48000.0, 512);

        auto main = source == 0 ? tone : quiet;
        const auto* sidechain = source == 1 ? &tone : nullptr;

        float highPeak = 0.0f, lowPeak = 0.0f;
        for (int start = 0; start < length; start += 512)
        {
            juce::AudioBuffer<float> view (main.getArrayOfWritePointers(), 2, start, 512);
            if (sidechain != nullptr)
            {
                juce::AudioBuffer<float> sidechainView (const_cast<float* const*> (sidechain->getArrayOfReadPointers()), 2, start, 512);
                f.engine->process (view, &sidechainView);
            }
            else
            {
                f.engine->process (view, nullptr);
            }
            // The meters are read after every block and the largest value is kept, so a short
            // burst in the high band cannot slip by before the end.
            highPeak = juce::jmax (highPeak, f.engine->getDetectorMeterSnapshot (Band::high).peakFlux);
            lowPeak = juce::jmax (lowPeak, f.engine->getDetectorMeterSnapshot (Band::low).peakFlux);
        }

        EXPECT_GT (f.engine->getDetectorMeterSnapshot (Band::low).onsetCount, 0) << "source " << source;
        EXPECT_EQ (f.engine->getDetectorMeterSnapshot (Band::high).onsetCount, 0) << "source " << source;
        // The flux is compared as a ratio, which also catches leakage too weak to make the high
        // band fire.
        EXPECT_LT (highPeak, lowPeak * 1e-3f) << "source " << source;
    }
}

// Besides the enabled flag this checks what a disabled detector leaves behind: its flux reads 0,
// while the onset total is kept and not cleared.
TEST (ProcessingEngineDetection, UnarmedDetectorsAreSwitchedOff)
{
    EngineFixture f;
    f.setBands (true, true);
    f.armBand (Band::low, 0, 0);
    f.engine->prepare (48000.0, 512);

    (void) firingBlocks (*f.engine, Band::low, clicksAt (2, 512 * 12, { 512 * 8 }));
    EXPECT_TRUE (f.engine->getDetectorMeterSnapshot (Band::low).enabled);
    EXPECT_FALSE (f.engine->getDetectorMeterSnapshot (Band::mid).enabled);
    const int onsets = f.engine->getDetectorMeterSnapshot (Band::low).onsetCount;
    EXPECT_EQ (onsets, 1);

    // Trigger back to "Free", or the band switched off: the detector is called disabled.
    for (int step = 0; step < 2; ++step)
    {
        if (step == 0)
            f.host.setBand (ParamIDs::wendleTrigger, Band::low, 0.0f);
        else
        {
            // Arms the band again after step 0 set it free, so that in this step only the band
            // switch can turn the detector off.
            f.armBand (Band::low, 0, 0);
            f.setBands (false, true);
        }
        (void) firingBlocks (*f.engine, Band::low, clicksAt (2, 512 * 4, { 100 }));
        const auto meters = f.engine->getDetectorMeterSnapshot (Band::low);
        EXPECT_FALSE (meters.enabled) << "step " << step;
        EXPECT_EQ (meters.peakFlux, 0.0f);
        EXPECT_EQ (meters.onsetCount, onsets);
    }
}

namespace
{
    // Renders main in place (with the sidechain, when given) in blocks of blockSize; returns the
    // largest number of onsets one block counted in the band.
    int renderInBlocks (ProcessingEngine& engine, juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>* sidechain,
                        int blockSize, int band)
    {
        // Unlike firingBlocks this renders into the caller's buffer, includes a short last block
        // and counts how many onsets fall into a single block.
        int mostInABlock = 0;
        for (int start = 0; start < main.getNumSamples(); start += blockSize)
        {
            const int n = juce::jmin (blockSize, main.getNumSamples() - start);
            const int before = engine.getDetectorMeterSnapshot (band).onsetCount;
            juce::AudioBuffer<float> view (main.getArrayOfWritePointers(), main.getNumChannels(), start, n);
            if (sidechain != nullptr)
            {
                juce::AudioBuffer<float> sidechainView (const_cast<float* const*> (sidechain->getArrayOfReadPointers()),
                                                        sidechain->getNumChannels(), start, n);
                engine.process (view, &sidechainView);
            }
            else
            {
                engine.process (view, nullptr);
            }
            mostInABlock = juce::jmax (mostInABlock, engine.getDetectorMeterSnapshot (band).onsetCount - before);
        }
        return mostInABlock;
    }
}

// Where a fire falls must not depend on the block size. An engine that handled only one fire per
// block, or restarted curves only at block starts, would differ audibly between the two renders.
TEST (ProcessingEngineDetection, ABlockWithSeveralFiresRestartsAtEach)
{
    // Clicks 150 ms apart over noise, in one block of two seconds and in blocks of 64: the
    // long block holds a dozen fires, and the two renders sound the same.
    const int length = 96000;
    auto signal = makeNoise (2, length, 4);
    signal.applyGain (0.1f);
    const auto clicks = clicksAt (2, length, { 3000, 10200, 17400, 24600, 31800, 39000, 46200, 53400, 60600, 67800,
                                                75000, 82200, 89400 });
    for (int c = 0; c < 2; ++c)
        signal.addFrom (c, 0, clicks, c, 0, length);

    // The two set-ups cover both ways a detector gets its signal and both envelope modes: the
    // band's own audio without a split, and a split sidechain with three bands.
    struct Case { const char* name; bool threeBands; int source, split, envMode; };
    for (const auto& c : { Case { "own audio, pre, one band, retrigger", false, 0, 0, 0 },
                           Case { "sidechain, post, three bands, envelope", true, 1, 1, 1 } })
    {
        SCOPED_TRACE (c.name);
        juce::AudioBuffer<float> rendered[2];
        int mostInABlock[2] {};
        // The first render handles all 96000 samples in a single call; the second uses 1500 calls
        // of 64.
        const int blockSizes[] { length, 64 };

        for (int k = 0; k < 2; ++k)
        {
            // A new engine for each render, so that the second starts with the same filter, curve
            // and detector state as the first.
            EngineFixture f;
            f.setBands (c.threeBands, c.threeBands);
            for (int b = 0; b < numBands; ++b)
            {
                f.armBand (b, c.source, c.split);
                f.host.setBand (ParamIDs::wendleEnvMode, b, (float) c.envMode);
                f.host.setBand (ParamIDs::wendleDepth, b, 1.0f);
            }
            f.engine->prepare (48000.0, blockSizes[k]);

            const auto sidechain = c.source == 1 ? clicks : juce::AudioBuffer<float>();
            // With a sidechain the clicks stay out of the main signal, which is then only the
            // quiet noise. The fixed seed gives both renders the same input.
            rendered[k] = c.source == 1 ? makeNoise (2, length, 4) : signal;
            if (c.source == 1)
                rendered[k].applyGain (0.1f);
            mostInABlock[k] = renderInBlocks (*f.engine, rendered[k], c.source == 1 ? &sidechain : nullptr,
                                              blockSizes[k], Band::mid);
        }

        // Of the 13 clicks at least 10 must fire in the single long call; with few fires the
        // comparison below would say little.
        EXPECT_GE (mostInABlock[0], 10) << "fires in the long block";
        float largest = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                largest = std::max (largest, std::abs (rendered[0].getSample (ch, i) - rendered[1].getSample (ch, i)));
        // A small tolerance instead of exact equality, since the two renders reach the same sample
        // through different block boundaries.
        EXPECT_LE (largest, 1.0e-5f);
    }
}

//==============================================================================
// Non-finite input: taken as silence before anything reads it.

TEST (ProcessingEngineInput, TheCheckSeesEveryLaneAndTheTail)
{
    // The scan goes eight samples a step with a tail one by one: a bad sample at any index of
    // runs of 1 to 40 is found and replaced, and nothing finite (the largest float, the smallest
    // denormal, negative zero) is taken for one.
    const float bads[] = { std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() };
    const float goods[] = { std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::denorm_min(), -0.0f, 0.5f };

    for (int n = 1; n <= 40; ++n)
    {
        std::vector<float> samples ((size_t) n);
        // Cycles through the five finite extremes, so for lengths of 5 and more each of them is
        // present in the run.
        for (int i = 0; i < n; ++i)
            samples[(size_t) i] = goods[i % 5];
        EXPECT_FALSE (vector_math::anyNonFinite (samples.data(), n)) << n;

        for (int at = 0; at < n; ++at)
            for (const float bad : bads)
            {
                auto spoiled = samples;
                spoiled[(size_t) at] = bad;
                ASSERT_TRUE (vector_math::anyNonFinite (spoiled.data(), n)) << "index " << at << " of " << n;

                // Filled with 1 beforehand, so a sample the copy skipped would show up as 1
                // instead of its expected value.
                std::vector<float> cleaned ((size_t) n, 1.0f);
                vector_math::copyReplacingNonFinite (spoiled.data(), cleaned.data(), n);
                // Source and destination are the same here: the function must also work in place.
                vector_math::copyReplacingNonFinite (spoiled.data(), spoiled.data(), n);
                auto expected = samples;
                expected[(size_t) at] = 0.0f;
                // Compares bytes because negative zero equals zero as a float. This way the sign
                // of -0.0 has to survive, and a replaced sample has to be positive zero.
                ASSERT_EQ (std::memcmp (cleaned.data(), expected.data(), sizeof (float) * (size_t) n), 0) << at << " of " << n;
                ASSERT_EQ (std::memcmp (spoiled.data(), expected.data(), sizeof (float) * (size_t) n), 0) << at << " of " << n;
            }
    }
}

TEST (ProcessingEngineInput, NonFiniteSamplesAreSilenceEverywhere)
{
    // NaN and infinities at a few places in either main channel and the sidechain, against a
    // twin engine given silence there: the same output bit for bit, every feed, meter, snapshot
    // and scope point finite, and the caller's sidechain left as it was.
    constexpr int length = 24000;
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    // onSidechain picks the buffer; the value is used for the spoiled engine only, while its twin
    // gets 0 at the same place.
    struct Bad { bool onSidechain; int channel, sample; float value; };
    const Bad bads[] = { { false, 0, 700, nan }, { false, 1, 701, inf }, { true, 0, 5000, -inf },
                         { true, 1, 9000, nan }, { false, 0, 12000, -inf }, { false, 1, 12001, nan } };

    struct Setup { const char* name; bool lowOn, highOn; int trigger, source, split; };
    // The set-ups run through the paths a bad sample could take: straight to the player, through
    // the crossover filters, and into detection before or after the split, from either source.
    const Setup setups[] = {
        { "one band, free", false, false, 0, 0, 0 },
        { "low on, free", true, false, 0, 0, 0 },
        { "high on, own audio after the split", false, true, 1, 0, 1 },
        { "three bands, own audio", true, true, 1, 0, 0 },
        { "three bands, sidechain bands", true, true, 1, 1, 1 },
        { "low on, whole sidechain", true, false, 1, 1, 0 },
    };

    for (const auto& setup : setups)
        for (const int sidechainChannels : { 1, 2 })
        {
            SCOPED_TRACE (juce::String (setup.name) + ", sidechain of " + juce::String (sidechainChannels));

            // A mono sidechain takes its bad samples on its one channel.
            const auto place = [sidechainChannels] (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>& sidechain,
                                                    const Bad& bad, float value)
            {
                if (bad.onSidechain)
                    sidechain.setSample (juce::jmin (bad.channel, sidechainChannels - 1), bad.sample, value);
                else
                    main.setSample (bad.channel, bad.sample, value);
            };

            auto cleanMain = makeNoise (2, length, 21);
            cleanMain.applyGain (0.3f);
            auto cleanSidechain = clicksAt (sidechainChannels, length, { 3000, 8000, 15000, 20000 });
            // The silence goes in before the copies are made, so the two inputs differ at the
            // listed positions and nowhere else.
            for (const auto& bad : bads)
                place (cleanMain, cleanSidechain, bad, 0.0f);

            auto spoiledMain = cleanMain;
            auto spoiledSidechain = cleanSidechain;
            for (const auto& bad : bads)
                place (spoiledMain, spoiledSidechain, bad, bad.value);
            // Kept to show at the end that process did not repair the bad samples in the caller's
            // buffer.
            const auto spoiledSidechainBefore = spoiledSidechain;

            EngineFixture clean, spoiled;
            for (auto* f : { &clean, &spoiled })
            {
                f->setBands (setup.lowOn, setup.highOn);
                for (int b = 0; b < numBands; ++b)
                {
                    f->host.setBand (ParamIDs::wendleTrigger, b, (float) setup.trigger);
                    f->host.setBand (ParamIDs::scSource, b, (float) setup.source);
                    f->host.setBand (ParamIDs::scSplit, b, (float) setup.split);
                    f->host.setBand (ParamIDs::wendleDepth, b, 1.0f);
                }
                f->engine->prepare (48000.0, 512);
            }

            std::vector<float> cleanFeeds, spoiledFeeds;
            // Empties all eight FIFOs in a fixed order and appends to one vector, so two engines
            // can be compared in a single step. It runs after each block, well before 512 samples
            // could fill a FIFO of 4095.
            const auto drain = [] (ProcessingEngine& engine, std::vector<float>& into)
            {
                float chunk[SampleFifo::capacity];
                for (auto* fifo : { &engine.inputFifo, &engine.sidechainFifo, &engine.bandFifos[0], &engine.bandFifos[1],
                                    &engine.bandFifos[2], &engine.bandSidechainFifos[0], &engine.bandSidechainFifos[1],
                                    &engine.bandSidechainFifos[2] })
                    into.insert (into.end(), chunk, chunk + fifo->pop (chunk, SampleFifo::capacity));
            };

            for (int start = 0; start < length; start += 512)
            {
                // 24000 is not a multiple of 512, so the last block has 448 samples and the engine
                // also meets a shorter one.
                const int n = juce::jmin (512, length - start);
                const auto run = [&] (EngineFixture& f, juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>& sidechain)
                {
                    juce::AudioBuffer<float> view (main.getArrayOfWritePointers(), 2, start, n);
                    juce::AudioBuffer<float> sidechainView (const_cast<float* const*> (sidechain.getArrayOfReadPointers()),
                                                            sidechain.getNumChannels(), start, n);
                    f.engine->process (view, &sidechainView);
                };
                run (clean, cleanMain, cleanSidechain);
                run (spoiled, spoiledMain, spoiledSidechain);
                drain (*clean.engine, cleanFeeds);
                drain (*spoiled.engine, spoiledFeeds);

                for (int b = 0; b < numBands; ++b)
                {
                    // Read after every block, because a bad value could be overwritten by the next
                    // block and be gone by the end.
                    const auto meters = spoiled.engine->getDetectorMeterSnapshot (b);
                    const auto playhead = spoiled.engine->getPlayheadSnapshot (b);
                    for (const float value : { meters.envelope, meters.peakFlux, meters.threshold, meters.rearmLevel,
                                               playhead.phase, playhead.curveValue, playhead.minGain })
                        ASSERT_TRUE (std::isfinite (value)) << "band " << b << ", block at " << start;
                }
            }

            // A non-finite sample that got into a filter's state would come out again in the
            // samples that follow, so the whole output is counted, not just the places that were
            // spoiled.
            int differences = 0, nonFinite = 0;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < length; ++i)
                {
                    nonFinite += std::isfinite (spoiledMain.getSample (ch, i)) ? 0 : 1;
                    differences += spoiledMain.getSample (ch, i) == cleanMain.getSample (ch, i) ? 0 : 1;
                }
            EXPECT_EQ (nonFinite, 0);
            EXPECT_EQ (differences, 0);
            // Equal feeds show that the bad samples were replaced before the FIFOs were filled,
            // not just before the audio was shaped.
            EXPECT_EQ (spoiledFeeds, cleanFeeds);
            EXPECT_TRUE (std::all_of (spoiledFeeds.begin(), spoiledFeeds.end(), [] (float x) { return std::isfinite (x); }));

            for (int b = 0; b < numBands; ++b)
            {
                std::vector<ScopePoint> points (ScopeHistory::pointsPerBand);
                // Cut to the points really written, so unused entries of the vector are not
                // checked.
                points.resize ((size_t) spoiled.engine->scope.readLatest (b, points.data(), (int) points.size()));
                for (const auto& p : points)
                    ASSERT_TRUE (std::isfinite (p.level) && std::isfinite (p.gain) && std::isfinite (p.peakFlux)
                                 && std::isfinite (p.threshold) && std::isfinite (p.sidechainLevel)) << "band " << b;
            }

            // The comparison is by bytes because the buffer still holds NaN, which is not equal to
            // itself as a float.
            for (int ch = 0; ch < sidechainChannels; ++ch)
                EXPECT_EQ (std::memcmp (spoiledSidechain.getReadPointer (ch), spoiledSidechainBefore.getReadPointer (ch),
                                        sizeof (float) * length), 0) << "the sidechain is the host's: never written";
        }
}
