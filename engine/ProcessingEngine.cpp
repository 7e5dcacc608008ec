/*
 * Takes each audio block through detection, a band split, per-band shaping and a sum back into the
 * main buffer. prepare sizes the buffers and sets the rate before audio runs; process then takes
 * one snapshot of the detection settings and hands it down, so both detection stages decide by the
 * same values. Bands that detect before the split run on the full signal first, the others in
 * processBand on their own band, just before the player renders it. Fires from either stage wait
 * in the band's detector until the player reads them. The scope history and the FIFOs are fed
 * along the way.
 */
#include "engine/ProcessingEngine.h"

#include "engine/VectorMath.h"
#include "processor/ParameterLayout.h"

#include <cmath>

namespace
{
    constexpr float defaultCrossoverLowHz = 250.0f;
    constexpr float defaultCrossoverHighHz = 2500.0f;
    constexpr float minimumCrossoverHz = 20.0f;
    // At 48 kHz this allows crossovers up to 0.98 * 24000 = 23520 Hz.
    constexpr float crossoverNyquistFraction = 0.98f;
    constexpr double crossoverGlideSeconds = 0.05;

    // An eighth of the curve period, within 25..250 ms.
    constexpr double refractoryPeriodFraction = 0.125;
    // With the fraction of an eighth, these limits take hold for periods below 0.2 s and above 2
    // s.
    constexpr float minimumRefractoryMs = 25.0f;
    constexpr float maximumRefractoryMs = 250.0f;

    constexpr int numFilterChannels = 2;

    // The index is held to 0 or 1 because the callers only test for 1; an unbound parameter reads
    // as 0, which means main input and detection before the split.
    int roundedChoice (const std::atomic<float>* param) noexcept
    {
        return param != nullptr ? juce::jlimit (0, 1, paramChoiceIndex (param->load (std::memory_order_relaxed))) : 0;
    }
}

// A period of 0.5 s gives 500 * 0.125 = 62.5 ms. One of 0.1 s gives 12.5 ms and is raised to 25,
// one of 4 s gives 500 ms and is cut to 250.
float refractoryFromCurvePeriod (double periodSeconds) noexcept
{
    // The negated comparison also catches NaN, which a plain test for <= 0 would let through to
    // the limiter.
    if (! (periodSeconds > 0.0))
        return minimumRefractoryMs;

    const auto ms = (float) (periodSeconds * 1000.0 * refractoryPeriodFraction);
    return juce::jlimit (minimumRefractoryMs, maximumRefractoryMs, ms);
}

float crossoverMaximumHz (double rate) noexcept
{
    return crossoverNyquistFraction * 0.5f * (float) rate;
}

float limitCrossoverHz (float frequency, double rate) noexcept
{
    // The inner jmax keeps the upper limit from falling below the lower one at very small rates,
    // such as 0, because jlimit needs its limits in order.
    return juce::jlimit (minimumCrossoverHz, juce::jmax (minimumCrossoverHz, crossoverMaximumHz (rate)), frequency);
}

// The high value is settled first and the low one is fitted under it, so crossed inputs move the
// low crossover: low 3000 and high 1000 at 48 kHz give 999 and 1000. The 20 Hz floor is applied
// last and wins over the 1 Hz gap, so a high value of 20 gives 20 for both.
HeardCrossovers heardCrossovers (float lowHz, float highHz, double rate) noexcept
{
    const auto high = limitCrossoverHz (highHz, rate);
    return { limitCrossoverHz (juce::jmin (lowHz, high - 1.0f), rate), high };
}

//==============================================================================
void ProcessingEngine::bindParameters (juce::AudioProcessorValueTreeState& state)
{
    for (int b = 0; b < numBands; ++b)
        players[b].bindParameters (state, b);

    // These are pointers to atomics that belong to the state, so it has to outlive the engine. An
    // unknown ID yields null, which isBandActive and roundedChoice read as off and 0.
    crossoverLowParam = state.getRawParameterValue (ParamIDs::crossoverLow);
    crossoverHighParam = state.getRawParameterValue (ParamIDs::crossoverHigh);
    bandLowActiveParam = state.getRawParameterValue (ParamIDs::bandLowActive);
    bandHighActiveParam = state.getRawParameterValue (ParamIDs::bandHighActive);

    for (int b = 0; b < numBands; ++b)
    {
        detectors[b].bindParameters (state, b);
        detectSourceParams[b] = state.getRawParameterValue (bandParamId (ParamIDs::scSource, b));
        detectSplitParams[b] = state.getRawParameterValue (bandParamId (ParamIDs::scSplit, b));
    }
}

void ProcessingEngine::prepare (double newSampleRate, int blockSize)
{
    sampleRate = newSampleRate;

    for (auto& player : players)
        player.prepare (sampleRate);
    for (auto& detector : detectors)
        detector.prepare (sampleRate, blockSize);
    scope.prepare (sampleRate, blockSize);

    // A block size of zero or less still gives one sample of storage.
    const auto maximumBlock = blockSize < 2 ? 1 : blockSize;
    mainCrossover.prepare (sampleRate);
    sidechainCrossover.prepare (sampleRate);

    // Full size once here, so that every block within the prepared size reuses this storage.
    const auto sizeForBlocks = [maximumBlock] (juce::AudioBuffer<float>& buffer)
    {
        // Processing shrinks these buffers to the block at hand, so a repeated prepare may find
        // them smaller than the full size; the last argument lets setSize grow them back into
        // storage they already own.
        if (buffer.getNumChannels() != numFilterChannels || buffer.getNumSamples() != maximumBlock)
            buffer.setSize (numFilterChannels, maximumBlock, false, true, true);
    };

    // Both arrays decay to pointers to their first buffer, so the inner loop covers the main and
    // the sidechain bands alike.
    for (auto* buffers : { bandBuffers, sidechainBandBuffers })
        for (int b = 0; b < numBands; ++b)
            sizeForBlocks (buffers[b]);
    sizeForBlocks (cleanSidechain);

    // Starting at the limited values keeps a crossover set above 0.98 of the new Nyquist from
    // gliding down from an unstable cutoff.
    const auto rampSteps = (int) std::floor (sampleRate * crossoverGlideSeconds);
    // The glide is counted in samples, 2400 at 48 kHz. Multiplicative smoothing cannot start from
    // or reach zero, and the 20 Hz floor in limitCrossoverHz rules that out for the values set
    // below.
    crossoverLowSmoothed.reset (rampSteps);
    crossoverHighSmoothed.reset (rampSteps);
    crossoverLowSmoothed.setCurrentAndTargetValue (limitCrossoverHz (readParam (crossoverLowParam, defaultCrossoverLowHz), sampleRate));
    crossoverHighSmoothed.setCurrentAndTargetValue (limitCrossoverHz (readParam (crossoverHighParam, defaultCrossoverHighHz), sampleRate));
}

// Clears what the players, detectors, filters and scope remember of past audio. The crossover
// smoothers keep their present values and targets, and the FIFOs are not emptied.
void ProcessingEngine::reset()
{
    for (auto& player : players)
        player.reset();
    for (auto& detector : detectors)
        detector.reset();
    scope.clear();

    mainCrossover.reset();
    sidechainCrossover.reset();
}

void ProcessingEngine::setTransport (bool isPlaying, double ppq, double bpm) noexcept
{
    for (auto& player : players)
        player.setTransport (isPlaying, ppq, bpm);
}

// Only the low and high bands have a switch, and each counts as off while its parameter is
// unbound. Any other index, the mid band's included, is active.
bool ProcessingEngine::isBandActive (int band) const noexcept
{
    if (band == Band::low)
        return bandLowActiveParam != nullptr && paramIsOn (bandLowActiveParam->load (std::memory_order_relaxed));
    if (band == Band::high)
        return bandHighActiveParam != nullptr && paramIsOn (bandHighActiveParam->load (std::memory_order_relaxed));
    return true;
}

// Goes through the same limits as the split, which itself takes its frequencies from this getter
// and the one for the low crossover.
float ProcessingEngine::getCrossoverHighHz() const noexcept
{
    return heardCrossovers (crossoverLowSmoothed.getCurrentValue(), crossoverHighSmoothed.getCurrentValue(), sampleRate).highHz;
}

// Depends on both smoothers: while the two glide, the low value is held under the present high
// value, not under its target.
float ProcessingEngine::getCrossoverLowHz() const noexcept
{
    return heardCrossovers (crossoverLowSmoothed.getCurrentValue(), crossoverHighSmoothed.getCurrentValue(), sampleRate).lowHz;
}

// Here and in the two getters below, an index out of range lands on the nearest band, so 5 reads
// band 2.
PlayheadSnapshot ProcessingEngine::getPlayheadSnapshot (int band) const noexcept
{
    return players[clampBand (band)].getPlayheadSnapshot();
}

DetectorMeterSnapshot ProcessingEngine::getDetectorMeterSnapshot (int band) const noexcept
{
    return detectors[clampBand (band)].getMeterSnapshot();
}

const BandPlayer& ProcessingEngine::getPlayer (int band) const noexcept
{
    return players[clampBand (band)];
}

// Without a split the argument comes straight back, null included. After a split it is ignored,
// and the result points into a member buffer that the next split overwrites.
const juce::AudioBuffer<float>* ProcessingEngine::getSidechainBand (int band, const juce::AudioBuffer<float>* sidechain,
                                                                    bool sidechainWasSplit) const noexcept
{
    if (! sidechainWasSplit)
        return sidechain;

    if (band == Band::low)
        return &sidechainBandBuffers[0];
    if (band == Band::high)
        return &sidechainBandBuffers[2];
    return &sidechainBandBuffers[1];
}

//==============================================================================
ProcessingEngine::DetectionSnapshot ProcessingEngine::takeDetectionSnapshot (bool sidechainUsable) const noexcept
{
    // The source and split choices are read once per block here. If each stage read them for
    // itself, a change in between could make a band detect twice or not at all.
    DetectionSnapshot snapshot;

    for (int b = 0; b < numBands; ++b)
    {
        snapshot.source[b] = roundedChoice (detectSourceParams[b]);
        snapshot.split[b] = roundedChoice (detectSplitParams[b]);
        snapshot.armed[b] = isBandActive (b) && players[b].isTransientTriggered();

        // An unarmed band keeps refractoryMs at 0 and useSidechain at false, so it can never ask
        // for a sidechain split.
        if (! snapshot.armed[b])
            continue;

        snapshot.refractoryMs[b] = refractoryFromCurvePeriod (players[b].getCurvePeriodSeconds());
        snapshot.useSidechain[b] = snapshot.source[b] == 1 && sidechainUsable;
        // One armed band that detects on the sidechain after the split is enough to have the
        // sidechain split; otherwise that filtering is saved.
        if (snapshot.useSidechain[b] && snapshot.split[b] == 1)
            snapshot.needsSidechainSplit = true;
    }

    return snapshot;
}

void ProcessingEngine::process (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>* sidechain) noexcept
{
    // At most two channels are cleaned and split, as the band buffers are prepared for two.
    const int channels = juce::jmin (main.getNumChannels(), numFilterChannels);
    const int n = main.getNumSamples();
    // An empty block leaves before blockStart, so it adds nothing to the scope or the FIFOs.
    if (channels <= 0 || n <= 0)
        return;

    // One non-finite sample would stay in the filters' state for ever: silence it first.
    silenceNonFinite (main, channels, n);

    // A sidechain shorter than the block counts as absent, since every later step reads n samples
    // from it.
    const bool usable = sidechain != nullptr && sidechain->getNumChannels() >= 1 && sidechain->getNumSamples() >= n;
    // Declared at this level because usableSidechain may point to it until the end of the block.
    juce::AudioBuffer<float> cleanView;
    const auto* usableSidechain = usable ? withoutNonFinite (*sidechain, n, cleanView) : nullptr;

    scope.blockStart (n);

    const auto snapshot = takeDetectionSnapshot (usable);

    // Set before either detection stage runs, so a changed curve period already counts for this
    // block's fires.
    for (int b = 0; b < numBands; ++b)
        if (snapshot.armed[b])
            detectors[b].setRefractoryMs (snapshot.refractoryMs[b]);

    // Has to come before splitShapeAndSum, which overwrites main with the shaped result.
    runPreSplitDetection (snapshot, main, usableSidechain);

    // Pushed after the cleaning but before the shaping, so the FIFO holds the unshaped input.
    inputFifo.push (main.getReadPointer (0), n);
    if (usable)
        sidechainFifo.push (usableSidechain->getReadPointer (0), n);

    splitShapeAndSum (snapshot, main, usableSidechain, channels, n);

    scope.blockEnd (usableSidechain);
}

void ProcessingEngine::silenceNonFinite (juce::AudioBuffer<float>& main, int channels, int n) noexcept
{
    // Read first: the buffer is written (and its cleared flag dropped) only when it must be.
    for (int c = 0; c < channels; ++c)
        if (vector_math::anyNonFinite (main.getReadPointer (c), n))
        {
            // Source and destination are the same array, so the copy works in place.
            auto* samples = main.getWritePointer (c);
            vector_math::copyReplacingNonFinite (samples, samples, n);
        }
}

const juce::AudioBuffer<float>* ProcessingEngine::withoutNonFinite (const juce::AudioBuffer<float>& sidechain, int n,
                                                                    juce::AudioBuffer<float>& cleanView) noexcept
{
    // Nothing reads more than the first two channels.
    const int channels = juce::jmin (sidechain.getNumChannels(), numFilterChannels);
    // Once one channel fails, the short-circuit skips the scan of the next: a single bad sample
    // already means that the whole block is copied.
    bool clean = true;

    for (int c = 0; c < channels; ++c)
        clean = clean && ! vector_math::anyNonFinite (sidechain.getReadPointer (c), n);

    if (clean)
        return &sidechain;

    // The host's buffer is not ours to write: the block is read from a cleaned copy instead.
    sizeBandBuffer (cleanSidechain, numFilterChannels, n);
    for (int c = 0; c < channels; ++c)
        vector_math::copyReplacingNonFinite (sidechain.getReadPointer (c), cleanSidechain.getWritePointer (c), n);

    // The view has only as many channels as the sidechain. For a mono one, the second channel of
    // cleanSidechain may hold old samples, and the narrower view keeps them from being read.
    cleanView.setDataToReferTo (cleanSidechain.getArrayOfWritePointers(), channels, n);
    return &cleanView;
}

void ProcessingEngine::detect (int band, const juce::AudioBuffer<float>& signal, bool fromSidechain) noexcept
{
    // The meters and fire positions are read straight after the detector has run, so the trace
    // shows this block. The fires also stay in the detector for processBand to pass to the player.
    auto& detector = detectors[band];
    detector.process (signal, fromSidechain, true);
    const auto meters = detector.getMeterSnapshot();
    scope.detectorTrace (band, meters.peakFlux, meters.threshold, detector.getFirePositions(), detector.getNumFires());
}

void ProcessingEngine::runPreSplitDetection (const DetectionSnapshot& snapshot, const juce::AudioBuffer<float>& main,
                                             const juce::AudioBuffer<float>* sidechain) noexcept
{
    for (int b = 0; b < numBands; ++b)
    {
        // Armed bands that detect after the split are left to processBand. An unarmed band goes on
        // even when its choice is after the split, because its detector still has to be reset
        // below.
        if (snapshot.armed[b] && snapshot.split[b] == 1)
            continue;

        // For an unarmed band useSidechain is false, so its detector is handed main.
        const bool fromSidechain = snapshot.useSidechain[b] && sidechain != nullptr;
        const auto& signal = fromSidechain ? *sidechain : main;

        if (snapshot.armed[b])
            detect (b, signal, snapshot.useSidechain[b]);
        else
            detectors[b].process (signal, snapshot.useSidechain[b], false); // resets itself, clears its meters
    }
}

// Old contents are not kept, so the caller must write or clear every channel before it is read.
// Staying within the prepared size depends on prepare having been given the largest block.
void ProcessingEngine::sizeBandBuffer (juce::AudioBuffer<float>& buffer, int channels, int n) noexcept
{
    // Within the prepared size this only re-points the channels into the existing storage.
    buffer.setSize (channels, n, false, false, true);
}

// Serves the case where main is cut into only two bands. The sidechain is cut into three even
// then, so getSidechainBand finds each band in its usual buffer.
void ProcessingEngine::splitSidechain (const juce::AudioBuffer<float>& sidechain, int channels, int n, float low,
                                       float high) noexcept
{
    for (auto& buffer : sidechainBandBuffers)
        sizeBandBuffer (buffer, channels, n);

    const int splitChannels = juce::jmin (sidechain.getNumChannels(), channels);
    sidechainCrossover.splitThree (sidechain.getArrayOfReadPointers(), splitChannels, n, low, high,
                                   channelsOf (sidechainBandBuffers[0]), channelsOf (sidechainBandBuffers[1]),
                                   channelsOf (sidechainBandBuffers[2]));

    // A mono sidechain under a stereo block: the second channel of each band is silence.
    for (int c = splitChannels; c < channels; ++c)
        for (auto& buffer : sidechainBandBuffers)
            buffer.clear (c, 0, n);
}

void ProcessingEngine::splitShapeAndSum (const DetectionSnapshot& snapshot, juce::AudioBuffer<float>& main,
                                         const juce::AudioBuffer<float>* sidechain, int channels, int n) noexcept
{
    // If either switch is unbound, both count as off and the block takes the full-range path.
    const bool switchesBound = bandLowActiveParam != nullptr && bandHighActiveParam != nullptr;
    const bool lowOn = switchesBound && paramIsOn (bandLowActiveParam->load (std::memory_order_relaxed));
    const bool highOn = switchesBound && paramIsOn (bandHighActiveParam->load (std::memory_order_relaxed));

    // On this path the sidechain is not split even if the snapshot asks for it, so a mid band that
    // detects after the split hears the whole sidechain, to match its full-range main signal.
    if (! lowOn && ! highOn)
    {
        // One full-range band through the mid player; the crossovers rest with their state.
        processBand (Band::mid, main, snapshot, sidechain, false, n);
        return;
    }

    // Setting an unchanged target does not restart a glide, so this can run on every block.
    crossoverLowSmoothed.setTargetValue (limitCrossoverHz (readParam (crossoverLowParam, defaultCrossoverLowHz), sampleRate));
    crossoverHighSmoothed.setTargetValue (limitCrossoverHz (readParam (crossoverHighParam, defaultCrossoverHighHz), sampleRate));
    // The cutoffs move once per block, to where the glide stands at its end. At 48 kHz with 512
    // samples, a move from 250 to 500 Hz first steps to 250 * 2^(512/2400), about 290 Hz, and
    // arrives in the fifth block.
    crossoverLowSmoothed.skip (n);
    crossoverHighSmoothed.skip (n);

    // The low crossover stays below the high one even while the high band is off.
    const float high = getCrossoverHighHz();
    const float low = getCrossoverLowHz();

    const bool splitsSidechain = snapshot.needsSidechainSplit && sidechain != nullptr;
    bool sidechainWasSplit = false;

    if (lowOn && highOn)
    {
        for (auto& buffer : bandBuffers)
            sizeBandBuffer (buffer, channels, n);

        if (splitsSidechain)
        {
            // Both signals through their networks in one pass, the sidechain's channels in the
            // lanes the main signal leaves free.
            for (auto& buffer : sidechainBandBuffers)
                sizeBandBuffer (buffer, channels, n);

            const int splitChannels = juce::jmin (sidechain->getNumChannels(), channels);
            // Channel pointers are taken only after the sizing above, because setSize may re-point
            // them.
            float* const* const mainBands[3] { channelsOf (bandBuffers[0]), channelsOf (bandBuffers[1]),
                                               channelsOf (bandBuffers[2]) };
            float* const* const sidechainBands[3] { channelsOf (sidechainBandBuffers[0]), channelsOf (sidechainBandBuffers[1]),
                                                    channelsOf (sidechainBandBuffers[2]) };

            CrossoverNetwork::splitThreeTogether (mainCrossover, main.getArrayOfReadPointers(), channels, mainBands,
                                                  sidechainCrossover, sidechain->getArrayOfReadPointers(), splitChannels,
                                                  sidechainBands, n, low, high);

            // The network wrote only splitChannels channels, so with a mono sidechain the second
            // one would still hold old samples.
            for (int c = splitChannels; c < channels; ++c)
                for (auto& buffer : sidechainBandBuffers)
                    buffer.clear (c, 0, n);

            sidechainWasSplit = true;
        }
        else
        {
            mainCrossover.splitThree (main.getArrayOfReadPointers(), channels, n, low, high, channelsOf (bandBuffers[0]),
                                      channelsOf (bandBuffers[1]), channelsOf (bandBuffers[2]));
        }

        // Each band is detected on and shaped in its own buffer, and main is not written until all
        // of them are done.
        for (int b = 0; b < numBands; ++b)
            processBand (b, bandBuffers[b], snapshot, sidechain, sidechainWasSplit, n);

        for (int c = 0; c < channels; ++c)
        {
            auto* out = main.getWritePointer (c);
            const auto* lowBand = bandBuffers[0].getReadPointer (c);
            const auto* midBand = bandBuffers[1].getReadPointer (c);
            const auto* highBand = bandBuffers[2].getReadPointer (c);

            for (int i = 0; i < n; ++i)
                out[i] = lowBand[i] + midBand[i] + highBand[i];
        }
        return;
    }

    if (splitsSidechain)
    {
        splitSidechain (*sidechain, channels, n, low, high);
        sidechainWasSplit = true;
    }

    // Just one of the two switches is on here. The mid band takes all that the missing neighbour
    // would have held: with low on it gets everything above the low crossover, with high on
    // everything below the high one. The band that is off is not rendered in this block.
    const int lowerBand = lowOn ? Band::low : Band::mid;
    const int upperBand = lowOn ? Band::mid : Band::high;
    auto& lowerBuffer = bandBuffers[lowerBand];
    auto& upperBuffer = bandBuffers[upperBand];
    sizeBandBuffer (lowerBuffer, channels, n);
    sizeBandBuffer (upperBuffer, channels, n);

    // Only the crossover between the two bands is applied to main, so a single frequency is
    // passed.
    if (lowOn)
        mainCrossover.splitWithLow (main.getArrayOfReadPointers(), channels, n, low, channelsOf (lowerBuffer),
                                    channelsOf (upperBuffer));
    else
        mainCrossover.splitWithHigh (main.getArrayOfReadPointers(), channels, n, high, channelsOf (lowerBuffer),
                                     channelsOf (upperBuffer));

    processBand (lowerBand, lowerBuffer, snapshot, sidechain, sidechainWasSplit, n);
    processBand (upperBand, upperBuffer, snapshot, sidechain, sidechainWasSplit, n);

    // The two shaped bands replace the input; the buffer of the band that is off is left out, as
    // it may hold an older block.
    for (int c = 0; c < channels; ++c)
    {
        auto* out = main.getWritePointer (c);
        const auto* lowerSamples = lowerBuffer.getReadPointer (c);
        const auto* upperSamples = upperBuffer.getReadPointer (c);

        for (int i = 0; i < n; ++i)
            out[i] = lowerSamples[i] + upperSamples[i];
    }
}

void ProcessingEngine::processBand (int band, juce::AudioBuffer<float>& buffer, const DetectionSnapshot& snapshot,
                                    const juce::AudioBuffer<float>* sidechain, bool sidechainWasSplit, int n) noexcept
{
    // Runs before renderBlock for two reasons: the detector must hear the band unshaped, and its
    // fires must be ready when the player renders this same block.
    if (snapshot.armed[band] && snapshot.split[band] == 1)
    {
        const juce::AudioBuffer<float>* signal = &buffer;
        if (snapshot.useSidechain[band] && sidechain != nullptr)
            signal = getSidechainBand (band, sidechain, sidechainWasSplit);

        detect (band, *signal, snapshot.useSidechain[band]);
    }

    scope.captureBeforeShaping (band, buffer);
    // Taken before rendering, which changes the buffer in place.
    bandFifos[band].push (buffer.getReadPointer (0), buffer.getNumSamples());

    // Filled whether or not the band detects on the sidechain. It gets the band's share if the
    // sidechain was split for any band in this block, else the whole sidechain.
    if (sidechain != nullptr)
        if (const auto* bandSidechain = getSidechainBand (band, sidechain, sidechainWasSplit))
            bandSidechainFifos[band].push (bandSidechain->getReadPointer (0), n);

    // Each fire restarts the curve where the frame that fired ends, wherever the block began.
    if (snapshot.armed[band])
        players[band].renderBlock (buffer, detectors[band].getFirePositions(), detectors[band].getNumFires());
    else
        players[band].renderBlock (buffer);

    // Read after the render, so the minimum gain belongs to the samples just captured.
    scope.captureAfterShaping (band, players[band].getPlayheadSnapshot().minGain);
}
