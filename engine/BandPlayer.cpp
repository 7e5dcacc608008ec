#include "engine/BandPlayer.h"

#include "processor/ParameterLayout.h"

#include <cmath>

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

void BandPlayer::renderBlock (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();

    if (numSamples <= 0 || numChannels <= 0)
        return;

    if (enabledParam != nullptr && ! paramIsOn (enabledParam->load (std::memory_order_relaxed)))
    {
        // Bypassed: the audio stays bit for bit, and re-enabling glides in from unity gain.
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

    auto* const* channels = buffer.getArrayOfWritePointers();
    auto minGain = 1.0f;
    auto curveValue = 1.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        if (settings.synced)
        {
            // From the block-start position in double precision, so long sessions do not drift.
            const auto cycles = settings.syncedStartCycles + (double) i * settings.cyclesPerSample;
            phase = (float) (cycles - std::floor (cycles));
        }

        curveValue = evaluateCurve (curve, phase);

        const auto depth = juce::jlimit (0.0f, 1.0f, depthSmoother.getNextValue());
        const auto gainDb = juce::jmap (curveValue, maximumCutDb * depth * depth, 0.0f);
        const auto linearGain = juce::Decibels::decibelsToGain (gainDb, maximumCutDb);

        const auto g = gainSmoother.process (linearGain);

        for (int ch = 0; ch < numChannels; ++ch)
            channels[ch][i] *= g;

        minGain = juce::jmin (minGain, g);

        if (! settings.synced)
        {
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

    publishedPhase.store (phase, std::memory_order_relaxed);
    publishedCurveValue.store (curveValue, std::memory_order_relaxed);
    publishedMinGain.store (minGain, std::memory_order_relaxed);
}

PlayheadSnapshot BandPlayer::getPlayheadSnapshot() const noexcept
{
    PlayheadSnapshot snapshot;
    snapshot.phase = publishedPhase.load (std::memory_order_relaxed);
    snapshot.curveValue = publishedCurveValue.load (std::memory_order_relaxed);
    snapshot.minGain = publishedMinGain.load (std::memory_order_relaxed);
    return snapshot;
}
