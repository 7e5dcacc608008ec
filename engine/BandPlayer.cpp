#include "engine/BandPlayer.h"

#include "engine/VectorMath.h"
#include "processor/ParameterLayout.h"

#include <cmath>
#include <cstring>

namespace
{
    // Defaults the player falls back to while a parameter is unbound.
    constexpr float defaultDepth = 0.7f;
    constexpr float defaultRate = 0.4f;
    constexpr float defaultSmoothMs = 1.5f;
    constexpr int defaultTrigger = 0;
    constexpr int defaultEnvMode = 1;

    constexpr int rateModeSync = 1;
    constexpr int triggerTransient = 1;
    constexpr int envModeEnvelope = 1;

    // Hz mode: 0.01 Hz at rate 0, times 5000 (50 Hz) at rate 1.
    constexpr float minimumRateHz = 0.01f;
    constexpr float rateHzSpan = 5000.0f;

    constexpr float minimumSmoothMs = 0.15f;
    constexpr float maximumSmoothMs = 30.0f;

    // Full depth cuts by 100 dB at curve value 0; that floor is silence, not -100 dB.
    constexpr float maximumCutDb = -100.0f;

    constexpr double minimumPeriodRate = 1.0e-6;
    constexpr double minimumHostTempo = 1.0;

    constexpr float cyclesPerBeatTable[syncDivisionCount] {
        1.0f / 16.0f, 1.0f / 8.0f, 1.0f / 4.0f, 1.0f / 2.0f,
        1.0f / 3.0f,  3.0f / 4.0f, 1.0f,        2.0f / 3.0f,
        3.0f / 2.0f,  2.0f,        4.0f / 3.0f, 3.0f,
        4.0f,         8.0f / 3.0f, 6.0f,        8.0f
    };
}

float syncDivisionCyclesPerBeat (int index) noexcept
{
    if (index < 0 || index >= syncDivisionCount)
        return 1.0f;

    return cyclesPerBeatTable[index];
}

double curvePeriodSeconds (float cyclesPerSecond) noexcept
{
    return cyclesPerSecond > minimumPeriodRate ? 1.0 / (double) cyclesPerSecond : 0.0;
}

void BandPlayer::bindParameters (juce::AudioProcessorValueTreeState& state, int band)
{
    using namespace ParamIDs;
    const auto raw = [&] (const char* base) { return state.getRawParameterValue (bandParamId (base, band)); };

    enabledParam = raw (wendleEnabled);
    depthParam = raw (wendleDepth);
    rateParam = raw (wendleRate);
    rateModeParam = raw (wendleRateMode);
    triggerParam = raw (wendleTrigger);
    envModeParam = raw (wendleEnvMode);
    smoothParam = raw (wendleSmooth);

    bindCurveParameters (curve, state, band);
}

void BandPlayer::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    depthSmoother.prepare (sampleRate, readParam (depthParam, defaultDepth));
    gainSmoother.setTime (sampleRate, readParam (smoothParam, defaultSmoothMs));
    gainSmoother.reset (1.0f);
    phase = 0.0f;
    running = false;
}

void BandPlayer::reset()
{
    gainSmoother.reset (1.0f);
    phase = 0.0f;
    running = false;
    hostPlaying = false;

    publishedPhase.store (0.0f, std::memory_order_relaxed);
    publishedCurveValue.store (1.0f, std::memory_order_relaxed);
    publishedMinGain.store (1.0f, std::memory_order_relaxed);
}

void BandPlayer::setTransport (bool isPlaying, double ppq, double bpm) noexcept
{
    hostPlaying = isPlaying;
    hostPpq = ppq;

    // Hosts report 0 (or nonsense) while they have no tempo; keep the last good one.
    if (bpm > minimumHostTempo)
        hostBpm = bpm;
}

void BandPlayer::retrigger() noexcept
{
    phase = 0.0f;
    running = true;
}

bool BandPlayer::isTransientTriggered() const noexcept
{
    return triggerParam != nullptr
           && paramChoiceIndex (triggerParam->load (std::memory_order_relaxed)) == triggerTransient;
}

RateInfo BandPlayer::computeRate() const noexcept
{
    const auto rate = juce::jlimit (0.0f, 1.0f, readParam (rateParam, defaultRate));

    RateInfo info;
    info.syncMode = rateModeParam == nullptr
                    || paramChoiceIndex (rateModeParam->load (std::memory_order_relaxed)) == rateModeSync;

    if (! info.syncMode)
    {
        info.cyclesPerSecond = minimumRateHz * std::pow (rateHzSpan, rate);
        info.cyclesPerBeat = 1.0;
        return info;
    }

    const auto index = juce::jlimit (0, syncDivisionCount - 1,
                                     (int) std::lround (rate * (float) (syncDivisionCount - 1)));
    info.cyclesPerBeat = syncDivisionCyclesPerBeat (index);
    info.cyclesPerSecond = (float) (hostBpm / 60.0 * info.cyclesPerBeat);
    return info;
}

double BandPlayer::getCurvePeriodSeconds() const noexcept
{
    return curvePeriodSeconds (computeRate().cyclesPerSecond);
}

BlockSettings BandPlayer::computeBlockSettings() const noexcept
{
    const auto rate = computeRate();
    const auto trigger = triggerParam != nullptr
                             ? paramChoiceIndex (triggerParam->load (std::memory_order_relaxed))
                             : defaultTrigger;
    const auto envMode = envModeParam != nullptr
                             ? paramChoiceIndex (envModeParam->load (std::memory_order_relaxed))
                             : defaultEnvMode;

    BlockSettings settings;
    settings.depth = juce::jlimit (0.0f, 1.0f, readParam (depthParam, defaultDepth));
    settings.smoothMs = juce::jlimit (minimumSmoothMs, maximumSmoothMs, readParam (smoothParam, defaultSmoothMs));
    settings.phaseIncrement = rate.cyclesPerSecond / (float) sampleRate;
    settings.oneShot = trigger == triggerTransient && envMode == envModeEnvelope;

    // A transient-triggered band follows its detector, never the host position.
    settings.synced = rate.syncMode && hostPlaying && trigger != triggerTransient;
    settings.syncedStartCycles = rate.cyclesPerBeat * hostPpq;
    settings.cyclesPerSample = hostBpm / 60.0 / sampleRate * rate.cyclesPerBeat;
    return settings;
}

// Per-sample values of one run of samples, in the order they are computed.
struct BandPlayer::Chunk
{
    int start = 0;  // first sample of the run within the block
    int length = 0;

    // A run of the curve may start anywhere and writes whole vectors: one vector of slack.
    static constexpr int capacity = chunkLength + 2 * vector_math::vectorWidth;

    alignas (16) float phase[capacity];
    alignas (16) float curve[capacity];
    alignas (16) float decibels[capacity];
    alignas (16) float gain[capacity];
};

void BandPlayer::renderBlock (juce::AudioBuffer<float>& buffer, const int* restartPositions, int numRestarts) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();

    if (restartPositions == nullptr)
        numRestarts = 0;

    // Restarts at or before sample `position` that are still to be applied.
    int nextRestart = 0;
    const auto restartUpTo = [&] (int position)
    {
        for (; nextRestart < numRestarts && restartPositions[nextRestart] <= position; ++nextRestart)
            retrigger();
    };

    if (numSamples <= 0 || numChannels <= 0)
    {
        restartUpTo (std::numeric_limits<int>::max());
        return;
    }

    if (enabledParam != nullptr && ! paramIsOn (enabledParam->load (std::memory_order_relaxed)))
    {
        // Bypassed: the audio stays bit for bit, and re-enabling glides in from unity gain. The
        // phase does not move, so every restart lands on it alike.
        restartUpTo (std::numeric_limits<int>::max());
        gainSmoother.reset (1.0f);
        publishedPhase.store (phase, std::memory_order_relaxed);
        publishedCurveValue.store (1.0f, std::memory_order_relaxed);
        publishedMinGain.store (1.0f, std::memory_order_relaxed);
        return;
    }

    const auto settings = computeBlockSettings();
    gainSmoother.setTime (sampleRate, settings.smoothMs);
    depthSmoother.setTarget (settings.depth);

    // A one-shot waits at the curve's end until a transient restarts it.
    if (settings.oneShot && ! running)
        phase = 1.0f;

    auto segmentHint = curve.cachedSegment.load (std::memory_order_relaxed);
    auto* const* channels = buffer.getArrayOfWritePointers();
    auto minGain = 1.0f;
    auto curveValue = 1.0f;
    Chunk chunk;

    for (int start = 0; start < numSamples; start += chunk.length)
    {
        restartUpTo (start);

        // A run ends where the next restart begins.
        auto end = juce::jmin (start + chunkLength, numSamples);
        if (nextRestart < numRestarts)
            end = juce::jmin (end, restartPositions[nextRestart]);

        chunk.start = start;
        chunk.length = end - start;
        renderChunk (chunk, settings, segmentHint);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* samples = channels[ch] + start;

            for (int i = 0; i < chunk.length; ++i)
                samples[i] *= chunk.gain[i];
        }

        minGain = vector_math::minimum (chunk.gain, chunk.length, minGain);

        curveValue = chunk.curve[chunk.length - 1];
    }

    // A restart at the block's end takes effect from the next block's first sample.
    restartUpTo (std::numeric_limits<int>::max());

    curve.cachedSegment.store (segmentHint, std::memory_order_relaxed);

    publishedPhase.store (phase, std::memory_order_relaxed);
    publishedCurveValue.store (curveValue, std::memory_order_relaxed);
    publishedMinGain.store (minGain, std::memory_order_relaxed);
}

void BandPlayer::renderChunk (Chunk& chunk, const BlockSettings& settings, int& segmentHint) noexcept
{
    const int n = chunk.length;
    const int padded = vector_math::paddedLength (n);

    if (n <= 0 || n > chunkLength)
        return;

    // 1. The phase of every sample (clamped to 0..1 as the curve reads it), then the phase after the run.
    if (settings.synced)
    {
        // From the block-start position in double precision, so long sessions do not drift.
        double cycles[chunkLength];

        for (int i = 0; i < n; ++i)
            cycles[i] = settings.syncedStartCycles + (double) (chunk.start + i) * settings.cyclesPerSample;

        // The position only grows, so when the run's last sample is still in the cycle of its
        // first, every fraction subtracts the same whole number of cycles.
        const auto whole = std::floor (cycles[0]);

        if (cycles[n - 1] < whole + 1.0 && cycles[0] >= whole && cycles[n - 1] >= cycles[0])
        {
            for (int i = 0; i < n; ++i)
                chunk.phase[i] = clampToUnit ((float) (cycles[i] - whole));

            phase = (float) (cycles[n - 1] - whole);
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                phase = (float) (cycles[i] - std::floor (cycles[i]));
                chunk.phase[i] = clampToUnit (phase);
            }
        }
    }

    else
    {
        for (int i = 0; i < n; ++i)
        {
            chunk.phase[i] = clampToUnit (phase);

            if (! settings.oneShot)
            {
                phase += settings.phaseIncrement;

                if (phase >= 1.0f)
                    phase -= std::floor (phase);
            }
            else if (running)
            {
                phase += settings.phaseIncrement;

                if (phase >= 1.0f)
                {
                    phase = 1.0f;
                    running = false;
                }
            }
        }
    }

    // Spare lanes up to the next whole vector: harmless phases for the vector loops.
    for (int i = n; i < padded + vector_math::vectorWidth; ++i)
        chunk.phase[i] = 0.0f;

    // 2. The curve, a run of samples at a time: a run is the samples that stay in the segment
    // the search found for its first sample, which is the segment evaluateCurve's search (cached
    // segment first) finds for each of them too.
    for (int i = 0; i < n;)
    {
        const auto first = clampToUnit (chunk.phase[i]);
        const auto k = findCurveSegment (curve, first, segmentHint);
        segmentHint = k;

        // The segment's points are read from the parameters once per run, not once per sample.
        const auto segment = getCurveSegment (curve, k);
        const bool lastSegment = k == curveSegmentCount - 1;

        const int end = vector_math::segmentRunEnd (chunk.phase, i + 1, n, segment.x0, lastSegment ? 2.0f : segment.x1);
        const auto x0 = segment.x0;
        const auto y0 = segment.y0;
        const auto width = segment.x1 - x0;

        if (width < minimumCurveSegmentWidth)
        {
            for (int s = i; s < end; ++s)
                chunk.curve[s] = y0;
        }
        else
        {
            const auto rise = segment.y1 - y0;

            // pow (t, 1) is t: straight segments skip the power, as evaluateCurve does for c = 0.
            auto exponent = 1.0f;

            if (segment.c != 0.0f)
            {
                if (! (segment.c == exponentCurvature[(size_t) k]))
                {
                    exponentCurvature[(size_t) k] = segment.c;
                    segmentExponent[(size_t) k] = curveExponent (segment.c);
                }

                exponent = segmentExponent[(size_t) k];
            }

            vector_math::shapeSegment (chunk.phase + i, end - i, x0, width, y0, rise, exponent, chunk.curve + i);
        }

        i = end;
    }

    // 4. Depth and the decibel map: curve 0..1 onto -100 d^2 .. 0 dB.
    if (depthSmoother.isRamping())
    {
        for (int i = 0; i < n; ++i)
        {
            const auto depth = juce::jlimit (0.0f, 1.0f, depthSmoother.getNextValue());
            chunk.decibels[i] = juce::jmap (chunk.curve[i], maximumCutDb * depth * depth, 0.0f);
        }
    }
    else
    {
        const auto depth = juce::jlimit (0.0f, 1.0f, depthSmoother.getCurrentValue());
        const auto deepest = maximumCutDb * depth * depth;

        for (int i = 0; i < n; ++i)
            chunk.decibels[i] = juce::jmap (chunk.curve[i], deepest, 0.0f);
    }

    for (int i = n; i < padded; ++i)
        chunk.decibels[i] = 0.0f;

    // 5. Linear gain (exactly 0 at the -100 dB floor), then the two smoothing stages in order.
    vector_math::decibelsToGain (chunk.decibels, chunk.gain, padded, maximumCutDb);
    gainSmoother.processInPlace (chunk.gain, n);
}

PlayheadSnapshot BandPlayer::getPlayheadSnapshot() const noexcept
{
    PlayheadSnapshot snapshot;
    snapshot.phase = publishedPhase.load (std::memory_order_relaxed);
    snapshot.curveValue = publishedCurveValue.load (std::memory_order_relaxed);
    snapshot.minGain = publishedMinGain.load (std::memory_order_relaxed);
    return snapshot;
}
