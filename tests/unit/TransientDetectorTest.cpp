/*
 * Checks how frequency and size settings become a detector band, when the detector filters its
 * input, and what it publishes for the meters. Several band tests run a TransientDetector beside a
 * bare OnsetDetector on the same blocks: equal meters mean the signal went in unfiltered,
 * different ones mean the filter was in the path. The calls go in the order bindParameters (where
 * parameters matter), prepare, then process for each block, with getMeterSnapshot read afterwards.
 * Both analysers carry history between blocks, so a pair compared this way must be fed the same
 * samples in step.
 */
#include <gtest/gtest.h>

#include "DetectorFixtures.h"
#include "engine/TransientDetector.h"
#include "processor/ParameterLayout.h"
#include "tests/support/ParameterHost.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace detector_fixtures;

namespace
{
    // Half an octave as a ratio, 2^0.5: the narrowest band detectorBandEdges may return.
    const float sqrt2 = std::sqrt (2.0f);



    // Copies one block out of each channel, so the buffer holds samples start to start + length -
    // 1. Nothing is bounds-checked here: start + length must fit in every channel.
    juce::AudioBuffer<float> makeBuffer (const std::vector<std::vector<float>>& channels, int start, int length)
    {
        juce::AudioBuffer<float> buffer ((int) channels.size(), length);

        for (int ch = 0; ch < (int) channels.size(); ++ch)
            buffer.copyFrom (ch, 0, channels[(size_t) ch].data() + start, length);

        return buffer;
    }

    // Runs the detector over the whole signal; returns the first sample of each block that fired.
    std::vector<int> runDetector (TransientDetector& detector, const std::vector<std::vector<float>>& channels,
                                  int blockSize, bool fromSidechain = false)
    {
        std::vector<int> fired;
        // Channel 0 sets the length for all, so there must be at least one channel and the others
        // must be no shorter.
        const auto length = (int) channels[0].size();

        // Only whole blocks are fed. With 1000 samples and blocks of 512, the detector gets
        // samples 0 to 511 and the remaining 488 are dropped.
        for (int start = 0; start + blockSize <= length; start += blockSize)
            if (detector.process (makeBuffer (channels, start, blockSize), fromSidechain, true))
                fired.push_back (start);

        return fired;
    }

    // Exact comparison of levels and totals, for runs that should do identical arithmetic. The
    // enabled and fromSidechain flags are left out, so a test that cares about them checks them
    // separately.
    bool sameMeters (const DetectorMeterSnapshot& a, const DetectorMeterSnapshot& b)
    {
        return a.envelope == b.envelope && a.peakFlux == b.peakFlux && a.threshold == b.threshold
            && a.rearmLevel == b.rearmLevel && a.onsetCount == b.onsetCount
            && a.suppressedCount == b.suppressedCount;
    }

    std::vector<float> clicksOverNoise (double seconds)
    {
        auto signal = noise (samplesFor (seconds), 0.01f, 99);
        const auto clicks = clickTrain ((int) signal.size(), 2000, samplesFor (0.2), 0.8f);

        for (size_t i = 0; i < signal.size(); ++i)
            signal[i] += clicks[i];

        return signal;
    }
}

//==============================================================================
TEST (DetectorBandEdges, KnownValues)
{
    struct Case { float freq; float size; double rate; float lo; float hi; };
    // Size s spans 0.5 + 9.5 * s octaves with s held to 0..1, and the top is the lower of 20 kHz
    // and 0.495 * rate. The 100 Hz row: 0.5 + 9.5 * 0.2 = 2.4 octaves, so the band ends at 100 *
    // 2^2.4 = 528 Hz. The 3 kHz row at a rate of 8 kHz: the top is 3960 Hz, and the low edge drops
    // to 3960 / sqrt2 = 2800 Hz to leave room for half an octave. A NaN or infinite frequency
    // falls back to 20 Hz, while a NaN size gives a band that reaches the top.
    const Case cases[] = {
        { 20.0f, 1.0f, 44100.0, 20.0f, 20000.0f },       // 20 * 2^10 capped at 20 kHz
        { 20.0f, 1.0f, 32000.0, 20.0f, 15840.0f },       // 0.99 of Nyquist
        { 20.0f, 1.0f, 0.0, 20.0f, 20000.0f },           // no rate reads as 48 kHz
        { 20.0f, 1.0f, -1.0, 20.0f, 20000.0f },
        { 20.0f, 0.0f, 48000.0, 20.0f, 20.0f * sqrt2 },  // half an octave
        { 100.0f, 0.2f, 48000.0, 100.0f, 100.0f * std::pow (2.0f, 2.4f) },
        { 1000.0f, 0.5f, 48000.0, 1000.0f, 20000.0f },
        { 5.0f, 0.0f, 48000.0, 20.0f, 20.0f * sqrt2 },
        { 20000.0f, 1.0f, 44100.0, 20000.0f / sqrt2, 20000.0f },
        { 20000.0f, 0.0f, 32000.0, 15840.0f / sqrt2, 15840.0f },
        { 3000.0f, 0.0f, 8000.0, 3960.0f / sqrt2, 3960.0f },
        { 200.0f, -3.0f, 48000.0, 200.0f, 200.0f * sqrt2 },
        { 200.0f, 7.0f, 48000.0, 200.0f, 20000.0f },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f, 48000.0, 20.0f, 20.0f * sqrt2 },
        { std::numeric_limits<float>::infinity(), 0.0f, 48000.0, 20.0f, 20.0f * sqrt2 },
        { 50.0f, std::numeric_limits<float>::quiet_NaN(), 48000.0, 50.0f, 20000.0f },
    };

    for (const auto& c : cases)
    {
        const auto [lo, hi] = detectorBandEdges (c.freq, c.size, c.rate);
        // The tolerance scales with the edge: 0.0002 Hz at 20 Hz, 0.2 Hz at 20 kHz.
        EXPECT_NEAR (lo, c.lo, c.lo * 1.0e-5f) << c.freq << " Hz, size " << c.size << ", " << c.rate;
        EXPECT_NEAR (hi, c.hi, c.hi * 1.0e-5f) << c.freq << " Hz, size " << c.size << ", " << c.rate;
    }
}

TEST (DetectorBandEdges, EdgesStayOrderedAndBelowTheTop)
{
    for (const auto rate : { 0.0, 8000.0, 22050.0, 32000.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        // A rate of 0 counts as 48 kHz: 0.495 * 48000 = 23760, so the 20 kHz cap decides. At 8 kHz
        // the top is 3960 Hz.
        const auto maxF = std::min (20000.0f, (float) ((rate > 0.0 ? rate : 48000.0) * 0.495));

        for (float freq = 1.0f; freq <= 30000.0f; freq *= 1.13f)
        {
            for (float size = -0.2f; size <= 1.2f; size += 0.05f)
            {
                const auto [lo, hi] = detectorBandEdges (freq, size, rate);
                const auto tolerance = maxF * 1.0e-6f;

                // The low edge has to stop half an octave under the top, otherwise the minimum
                // width could not fit. The sweep goes outside both input ranges (1 Hz to 30 kHz,
                // sizes -0.2 to 1.2), so the clamps are covered too.
                EXPECT_GE (lo, 20.0f);
                EXPECT_LE (lo, maxF / sqrt2 + tolerance);
                EXPECT_GE (hi, lo * sqrt2 - tolerance);
                EXPECT_LE (hi, maxF + tolerance);
            }
        }
    }
}

//==============================================================================
TEST (TransientDetectorBand, FullRangeReadsTheUnfilteredSignal)
{
    const auto signal = clicksOverNoise (1.5);

    // The filter is left out only when both settings are close to full range: 20.4 Hz still counts
    // and 25 Hz does not, a size of 0.9995 still counts and 0.98 does not.
    struct Case { float freq; float size; bool bypassed; };
    const Case cases[] = {
        { 20.0f, 1.0f, true },
        { 20.4f, 1.0f, true },
        { 20.0f, 0.9995f, true },
        { 25.0f, 1.0f, false },
        { 20.0f, 0.98f, false },
        { 300.0f, 0.5f, false },
    };

    for (const auto& c : cases)
    {
        ParameterHost host;
        host.setBand (ParamIDs::scFreq, Band::mid, c.freq);
        host.setBand (ParamIDs::scSize, Band::mid, c.size);

        TransientDetector detector;
        detector.bindParameters (host.apvts, Band::mid);
        detector.prepare (testRate, 512);

        // The bare onset detector as the transient detector sets it up: 20 Hz pre-filter.
        OnsetDetector reference;
        reference.prepare (testRate);
        reference.setPreFilterFrequencyNow (20.0f);
        reference.setSensitivity (0.5f);

        // One differing block clears this for good, which is all a filtered case has to show. A
        // bypassed case has to match in every block, down to the last bit of each float.
        bool allEqual = true;
        int onsets = 0, suppressed = 0;

        for (int start = 0; start + 512 <= (int) signal.size(); start += 512)
        {
            const auto fired = detector.process (makeBuffer ({ signal }, start, 512), false, true);
            reference.processMono (signal.data() + start, 512);
            onsets += reference.getOnsetCount();
            suppressed += reference.getSuppressedCount();

            const auto meters = detector.getMeterSnapshot();
            allEqual = allEqual && meters.envelope == reference.getEnvelope()
                                && meters.threshold == reference.getThreshold()
                                && meters.peakFlux == reference.getPeakFlux()
                                && meters.rearmLevel == reference.getRearmLevel()
                                && fired == reference.hasFiredInBlock();
        }

        EXPECT_EQ (allEqual, c.bypassed) << c.freq << " Hz, size " << c.size;

        // The totals add up the counts of every block.
        if (c.bypassed)
        {
            EXPECT_EQ (detector.getMeterSnapshot().onsetCount, onsets);
            EXPECT_EQ (detector.getMeterSnapshot().suppressedCount, suppressed);
            // Without this, the comparison above could pass with both counters stuck at zero.
            EXPECT_GT (suppressed, 0);
        }
    }
}

TEST (TransientDetectorBand, BlockLongerThanTheScratchBufferIsAnalysedUnfiltered)
{
    ParameterHost host;
    host.setBand (ParamIDs::scFreq, Band::mid, 2000.0f);
    host.setBand (ParamIDs::scSize, Band::mid, 0.2f);

    TransientDetector detector;
    detector.bindParameters (host.apvts, Band::mid);
    detector.prepare (testRate, 512); // scratch holds 8192 samples

    OnsetDetector reference;
    reference.prepare (testRate);
    reference.setPreFilterFrequencyNow (20.0f);
    reference.setSensitivity (0.5f);

    const auto signal = clicksOverNoise (1.0);
    // Longer than the 8192-sample scratch, so this block has to skip the filter even though the
    // band set above (2.4 octaves up from 2 kHz) is far from full range.
    const auto longBlock = 9000;

    EXPECT_TRUE (detector.process (makeBuffer ({ signal }, 0, longBlock), false, true));
    reference.processMono (signal.data(), longBlock);
    EXPECT_EQ (detector.getMeterSnapshot().threshold, reference.getThreshold());

    // A block that fits is filtered again: the 2 kHz band hears less of the clicks.
    const auto afterLong = detector.getMeterSnapshot();
    // 8192 is the longest block that still fits, so the limit itself is covered. Starting at
    // longBlock continues both streams without a gap, which leaves the filter as the only
    // difference between them.
    detector.process (makeBuffer ({ signal }, longBlock, 8192), false, true);
    reference.processMono (signal.data() + longBlock, 8192);
    EXPECT_NE (detector.getMeterSnapshot().threshold, reference.getThreshold());
    EXPECT_GT (afterLong.onsetCount, 0);
}

TEST (TransientDetectorBand, ParameterChangesGlideOverTwentyMilliseconds)
{
    // A move from 20 to 21 Hz crosses the 20.5 Hz full-range limit after 486 samples of the
    // 960-sample multiplicative glide: the first 256-sample block still reads the unfiltered
    // signal, the second one is filtered.
    const auto signal = noise (samplesFor (0.5), 0.3f, 8);

    ParameterHost host;
    TransientDetector detector;
    detector.bindParameters (host.apvts, Band::mid);
    detector.prepare (testRate, 256);

    OnsetDetector reference;
    reference.prepare (testRate);
    reference.setPreFilterFrequencyNow (20.0f);
    reference.setSensitivity (0.5f);

    int start = 0;

    // Sixteen blocks give both analysers the same history. The assert after the loop confirms it,
    // so a later difference can only come from the parameter move.
    for (; start < 4096; start += 256)
    {
        detector.process (makeBuffer ({ signal }, start, 256), false, true);
        reference.processMono (signal.data() + start, 256);
    }

    ASSERT_EQ (detector.getMeterSnapshot().threshold, reference.getThreshold());
    host.setBand (ParamIDs::scFreq, Band::mid, 21.0f);

    // Each call feeds one block to both analysers and moves start on, so the two calls below stand
    // for the first and second block after the change and cannot be swapped or repeated.
    const auto step = [&]
    {
        detector.process (makeBuffer ({ signal }, start, 256), false, true);
        reference.processMono (signal.data() + start, 256);
        start += 256;
        return detector.getMeterSnapshot().threshold == reference.getThreshold();
    };

    EXPECT_TRUE (step());  // 20.25 Hz
    EXPECT_FALSE (step()); // 20.5 Hz and up
}

TEST (TransientDetectorBand, LowBandHearsTheKicksUnderTheHiHats)
{
    const auto loop = kickUnderHats (4.0);
    // An onset can be reported only once enough of it has entered the analysis frame, so a firing
    // block may lie up to a frame plus a hop behind the sample where the drum starts.
    const auto latency = OnsetDetector::frameSize + OnsetDetector::hopSize;

    const auto nearAny = [latency] (int blockStart, const std::vector<int>& starts, int blockSize)
    {
        // True when the block overlaps the span from s to s + latency. For a drum at 1000 and
        // blocks of 512, the block at 0 ends at 512 and is too early, while the one at 512 ends at
        // 1024 and counts.
        return std::any_of (starts.begin(), starts.end(), [=] (int s)
                            { return blockStart + blockSize > s && blockStart < s + latency; });
    };

    // Each run gets its own host and detector, so neither parameters nor analysis history leak
    // from one setting into the next.
    const auto detect = [&] (float freq, float size, int blockSize)
    {
        ParameterHost host;
        host.setBand (ParamIDs::scFreq, Band::low, freq);
        host.setBand (ParamIDs::scSize, Band::low, size);

        TransientDetector detector;
        detector.bindParameters (host.apvts, Band::low);
        detector.prepare (testRate, blockSize);
        // The count check below wants one onset for each kick; the refractory time keeps a
        // decaying kick from firing again within 100 ms.
        detector.setRefractoryMs (100.0f);
        return runDetector (detector, { loop.samples, loop.samples }, blockSize);
    };

    // Size 0.25 spans 0.5 + 9.5 * 0.25 = 2.875 octaves, so from 30 Hz the low run's band ends at
    // 30 * 2^2.875 = 220 Hz.
    for (const auto blockSize : { 64, 512 })
    {
        // 30 to 220 Hz.
        const auto low = detect (30.0f, 0.25f, blockSize);
        // The equal count and the two loops below work together: no surplus onsets, none away from
        // a kick, and no kick missed.
        EXPECT_EQ (low.size(), loop.kickStarts.size()) << blockSize;

        for (const auto fired : low)
            EXPECT_TRUE (nearAny (fired, loop.kickStarts, blockSize)) << "onset at " << fired << ", block " << blockSize;

        for (const auto kick : loop.kickStarts)
            EXPECT_TRUE (std::any_of (low.begin(), low.end(), [=] (int s) { return s + blockSize > kick && s < kick + latency; }))
                << "kick at " << kick;

        // The same loop heard full range fires on the hats as well.
        const auto full = detect (20.0f, 1.0f, blockSize);
        // More than half of the hats is enough: the point is only that the narrow band, not the
        // loop, kept them out of the low run.
        const auto onHats = std::count_if (full.begin(), full.end(),
                                           [&] (int s) { return nearAny (s, loop.hatStarts, blockSize); });
        EXPECT_GT (onHats, (long) loop.hatStarts.size() / 2) << blockSize;
    }
}

TEST (TransientDetectorBand, BindsTheParametersOfItsOwnBand)
{
    ParameterHost host;
    host.setBand (ParamIDs::scFreq, Band::low, 2000.0f);
    host.setBand (ParamIDs::scSize, Band::low, 0.1f);
    host.setBand (ParamIDs::scSensitivity, Band::high, 1.0f);

    const auto signal = clicksOverNoise (0.5);
    // A new detector for each call, all bound to the same host and fed the same signal, so only
    // the band index can make the results differ.
    const auto metersForBand = [&] (int band)
    {
        TransientDetector detector;
        detector.bindParameters (host.apvts, band);
        detector.prepare (testRate, 512);
        runDetector (detector, { signal }, 512);
        return detector.getMeterSnapshot();
    };

    // Never bound to any parameters: the detector has to run on its built-in defaults, which then
    // serve as the reference.
    TransientDetector unbound;
    unbound.prepare (testRate, 512);
    runDetector (unbound, { signal }, 512);
    const auto defaults = unbound.getMeterSnapshot();

    // The mid band (and any unknown index) keeps the defaults: full range, sensitivity 0.5.
    EXPECT_TRUE (sameMeters (metersForBand (Band::mid), defaults));
    EXPECT_TRUE (sameMeters (metersForBand (7), defaults));
    EXPECT_FALSE (sameMeters (metersForBand (Band::low), defaults));

    // Sensitivity 1 puts the threshold at a tenth of the mean instead of 2.236 times it.
    const auto high = metersForBand (Band::high);
    // Sensitivity moves the threshold and not the envelope, and the high band is still full range,
    // so the envelopes match exactly. The threshold falls to 0.1 / 2.236, about 0.045 of the
    // default, well under the factor of 0.1 asked for.
    EXPECT_EQ (high.envelope, defaults.envelope);
    EXPECT_LT (high.threshold, defaults.threshold * 0.1f);
}

//==============================================================================
TEST (TransientDetectorMeters, DisabledBlockClearsLevelsAndKeepsTotals)
{
    TransientDetector detector;
    detector.prepare (testRate, 512);

    const auto signal = clicksOverNoise (1.0);
    runDetector (detector, { signal, signal }, 512, true);

    const auto running = detector.getMeterSnapshot();
    // The totals must be above zero first, otherwise keeping them and clearing them would look the
    // same.
    ASSERT_GT (running.onsetCount, 2);
    EXPECT_TRUE (running.enabled);
    EXPECT_TRUE (running.fromSidechain);
    EXPECT_GT (running.envelope, 0.0f);

    // The same clicks again with the detector disabled: none may fire or reach the totals. The
    // sidechain argument stays true, yet the published flag has to read false.
    for (int start = 0; start + 512 <= (int) signal.size(); start += 512)
        EXPECT_FALSE (detector.process (makeBuffer ({ signal, signal }, start, 512), true, false));

    const auto disabled = detector.getMeterSnapshot();
    EXPECT_EQ (disabled.envelope, 0.0f);
    EXPECT_EQ (disabled.peakFlux, 0.0f);
    EXPECT_EQ (disabled.threshold, 0.0f);
    EXPECT_FALSE (disabled.enabled);
    EXPECT_FALSE (disabled.fromSidechain);
    // The rearm level is not cleared with the other levels; it keeps its last value.
    EXPECT_EQ (disabled.rearmLevel, running.rearmLevel);
    EXPECT_EQ (disabled.onsetCount, running.onsetCount);
    EXPECT_EQ (disabled.suppressedCount, running.suppressedCount);

    // reset clears the same levels and flags; the totals are kept for the editor.
    runDetector (detector, { signal }, 512);
    const auto beforeReset = detector.getMeterSnapshot();
    detector.reset();
    const auto afterReset = detector.getMeterSnapshot();
    EXPECT_EQ (afterReset.envelope, 0.0f);
    EXPECT_FALSE (afterReset.enabled);
    EXPECT_EQ (afterReset.onsetCount, beforeReset.onsetCount);
    // The second run added to the totals from before the disabled stretch instead of starting
    // again at zero.
    EXPECT_GT (afterReset.onsetCount, running.onsetCount);
}

TEST (TransientDetectorMeters, SwitchingOffRestartsTheAnalysis)
{
    // A steady tone fires once when it starts. After a disabled block the history is gone,
    // so the same tone fires once more as the analysis window fills again. 937.5 Hz has five
    // whole periods in a block, so a skipped block alone would leave no seam in the tone.
    const auto tone = sineStep (samplesFor (2.0), samplesFor (0.1), 937.5, 0.5);

    const auto onsetsWith = [&] (bool disableOnce)
    {
        TransientDetector detector;
        detector.prepare (testRate, 256);
        int onsets = 0;

        for (int start = 0; start + 256 <= (int) tone.size(); start += 256)
        {
            const auto buffer = makeBuffer ({ tone }, start, 256);
            // Rounded down to a block start: at 48 kHz, 48000 / 256 * 256 = 47872. A bare 48000 is
            // not a multiple of 256, so start would never equal it and no block would be disabled.
            const auto enabled = ! (disableOnce && start == samplesFor (1.0) / 256 * 256);
            onsets += detector.process (buffer, false, enabled) ? 1 : 0;
        }

        // The left side counts onsets and the right side firing blocks, so equality also means
        // that no block held two onsets.
        EXPECT_EQ (detector.getMeterSnapshot().onsetCount, onsets);
        return onsets;
    };

    EXPECT_EQ (onsetsWith (false), 1);
    EXPECT_EQ (onsetsWith (true), 2);
}

TEST (TransientDetectorMeters, EmptySignalPublishesNothing)
{
    TransientDetector detector;
    detector.prepare (testRate, 512);
    const auto signal = clicksOverNoise (0.5);
    runDetector (detector, { signal }, 512, false);
    const auto before = detector.getMeterSnapshot();

    juce::AudioBuffer<float> noSamples (2, 0);
    juce::AudioBuffer<float> noChannels (0, 512);
    // fromSidechain is true here but was false in the run before, so an empty buffer that
    // published anything would show up as a changed flag.
    EXPECT_FALSE (detector.process (noSamples, true, true));
    EXPECT_FALSE (detector.process (noChannels, true, true));

    const auto after = detector.getMeterSnapshot();
    EXPECT_TRUE (sameMeters (before, after));
    EXPECT_FALSE (after.fromSidechain);
    EXPECT_TRUE (after.enabled);
}

TEST (TransientDetectorMeters, ChannelsZeroAndOneAreTheOnlyOnesHeard)
{
    const auto signal = clicksOverNoise (1.0);
    const std::vector<float> silence (signal.size(), 0.0f);
    std::vector<float> inverted (signal.size());

    for (size_t i = 0; i < signal.size(); ++i)
        inverted[i] = -signal[i];

    const auto metersFor = [] (const std::vector<std::vector<float>>& channels)
    {
        TransientDetector detector;
        detector.prepare (testRate, 480);
        runDetector (detector, channels, 480);
        return detector.getMeterSnapshot();
    };

    const auto mono = metersFor ({ signal });
    ASSERT_GT (mono.onsetCount, 2);

    // Channels 0 and 1 are averaged, not summed, so a doubled signal gives exactly the mono
    // meters. If later channels counted, the silent one would lower the level and the inverted
    // pair would cancel the signal.
    EXPECT_TRUE (sameMeters (metersFor ({ signal, signal }), mono));
    EXPECT_TRUE (sameMeters (metersFor ({ signal, signal, silence }), mono));
    EXPECT_TRUE (sameMeters (metersFor ({ signal, signal, inverted, inverted }), mono));

    // A signal in channel 2 alone, or channels 0 and 1 cancelling, is not heard.
    EXPECT_EQ (metersFor ({ silence, silence, signal }).onsetCount, 0);
    const auto cancelled = metersFor ({ signal, inverted, signal });
    EXPECT_EQ (cancelled.onsetCount, 0);
    EXPECT_EQ (cancelled.suppressedCount, 0);
    // An upper bound and not an exact zero: the envelope only has to be negligible when the
    // channels cancel.
    EXPECT_LT (cancelled.envelope, 1.0e-20f);
}
