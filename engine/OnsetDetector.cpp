#include "engine/OnsetDetector.h"

#include <cmath>

namespace
{
    constexpr int ringMask = OnsetDetector::frameSize - 1;

    constexpr float preparedPreFilterHz = 100.0f;
    constexpr double glideSeconds = 0.02;

    constexpr float minRefractoryMs = 0.0f;
    constexpr float maxRefractoryMs = 1000.0f;
    // Below this many frames the refractory time is raised to fallbackRefractoryFrames: the
    // flux of one transient spreads over the four frames that its samples pass through.
    constexpr int shortestRefractoryFrames = 5;
    constexpr int fallbackRefractoryFrames = 4;

    constexpr float minAttackMs = 1.0f;
    constexpr float maxAttackMs = 50.0f;
    constexpr float minReleaseMs = 10.0f;
    constexpr float maxReleaseMs = 2000.0f;

    // Keeps the envelope's decay a geometric one even from exactly zero.
    constexpr float envelopeFloor = 1.0e-25f;

    constexpr float maxThresholdFactor = 50.0f;
    constexpr float thresholdFactorRange = 0.002f; // factor at sensitivity 1, relative to 0

    // The time constant of a one-pole smoother ticked once per frame.
    // Sums max(0, now[k] - before[k]) over the bins in eight running sums, which the compiler
    // keeps in vector registers.
    float positiveRise (const float* now, const float* before) noexcept
    {
        constexpr int lanes = 8;
        float sums[lanes] {};
        int k = 0;

        for (; k + lanes <= OnsetDetector::numBins; k += lanes)
            for (int j = 0; j < lanes; ++j)
                sums[j] += juce::jmax (0.0f, now[k + j] - before[k + j]);

        float rise = 0.0f;

        for (; k < OnsetDetector::numBins; ++k)
            rise += juce::jmax (0.0f, now[k] - before[k]);

        for (auto partial : sums)
            rise += partial;

        return rise;
    }

    // The denormal guard JUCE applies to filter states on Intel: anything within 1e-8 of zero is zero.
    float snapToZero (float x) noexcept
    {
        return (x < -1.0e-8f || x > 1.0e-8f) ? x : 0.0f;
    }

    float frameCoefficient (float ms, double sampleRate) noexcept
    {
        const auto frames = (double) ms * 0.001 * sampleRate / (double) OnsetDetector::hopSize;
        return (float) std::exp (-1.0 / frames);
    }
}

float sensitivityToThresholdFactor (float sensitivity) noexcept
{
    return maxThresholdFactor * std::pow (thresholdFactorRange, juce::jlimit (0.0f, 1.0f, sensitivity));
}

//==============================================================================
void OnsetDetector::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    // Planning allocates and takes the planner's process-wide lock: here, never while processing.
    if (transform == nullptr)
        transform = std::make_unique<RealFrameTransform> (fftOrder);

    // Divisor frameSize - 1: the window is symmetric, zero at both ends.
    for (int i = 0; i < frameSize; ++i)
        window[(size_t) i] = (float) (0.5 * (1.0 - std::cos (juce::MathConstants<double>::twoPi * i
                                                              / (double) (frameSize - 1))));

    glideSteps = sampleRate > 0.0 ? (int) std::floor (sampleRate * glideSeconds) : 0;
    preFilterFrequency.reset (glideSteps);
    preFilterFrequency.setCurrentAndTargetValue (preparedPreFilterHz);

    updateEnvelopeCoefficients();
    updateRefractoryFrames();

    designPreFilter();
    reset();
}

void OnsetDetector::reset() noexcept
{
    ring.fill (0.0f);
    magnitudes.fill (0.0f);
    previousMagnitudes.fill (0.0f);

    armed = true;
    writeIndex = 0;
    hopCounter = 0;
    haveFirstFrame = false;
    lastFlux = 0.0f;
    meanFlux = 0.0f;
    envelope = 0.0f;
    firedThisFrame = false;
    firedInBlock = false;
    rearmPeak = 0.0f;
    refractoryCounter = 0;
    blocked = false;

    clearBlockReadouts();
    preFilter.s0 = 0.0f;
    preFilter.s1 = 0.0f;
}

//==============================================================================
void OnsetDetector::setPreFilterFrequencyNow (float hz)
{
    preFilterFrequency.setCurrentAndTargetValue (juce::jlimit (minPreFilterHz, maxPreFilterHz, hz));
    designPreFilter();
}

void OnsetDetector::setPreFilterFrequency (float hz)
{
    hz = juce::jlimit (minPreFilterHz, maxPreFilterHz, hz);

    if (juce::approximatelyEqual (hz, preFilterFrequency.getTargetValue()))
        return;

    // Without a glide the cut-off jumps, and no block would redesign the filter for it.
    if (glideSteps <= 0)
    {
        setPreFilterFrequencyNow (hz);
        return;
    }

    preFilterFrequency.setTargetValue (hz);
}

void OnsetDetector::setSensitivity (float sensitivity) noexcept
{
    // Set every block with the same value as a rule: the power only when it changed.
    if (sensitivity == thresholdSensitivity)
        return;

    thresholdSensitivity = sensitivity;
    thresholdFactor = sensitivityToThresholdFactor (sensitivity);
}

void OnsetDetector::setRefractoryMs (float ms) noexcept
{
    ms = juce::jlimit (minRefractoryMs, maxRefractoryMs, ms);

    if (ms != refractoryMs)
    {
        refractoryMs = ms;
        updateRefractoryFrames();
    }
}

void OnsetDetector::setAttackMs (float ms) noexcept
{
    attackMs = juce::jlimit (minAttackMs, maxAttackMs, ms);
    updateEnvelopeCoefficients();
}

void OnsetDetector::setReleaseMs (float ms) noexcept
{
    releaseMs = juce::jlimit (minReleaseMs, maxReleaseMs, ms);
    updateEnvelopeCoefficients();
}

//==============================================================================
float OnsetDetector::processMono (const float* samples, int numSamples) noexcept
{
    return processBlock (numSamples, [samples] (int i) { return samples[i]; });
}

float OnsetDetector::processStereo (const float* left, const float* right, int numSamples) noexcept
{
    return processBlock (numSamples, [left, right] (int i) { return (left[i] + right[i]) * 0.5f; });
}

template <typename SampleSource>
float OnsetDetector::processBlock (int numSamples, SampleSource&& nextSample) noexcept
{
    clearBlockReadouts();

    // A glide moves the cut-off once per block. Nothing in the plug-in starts one.
    if (preFilterFrequency.isSmoothing())
    {
        preFilterFrequency.skip (juce::jmax (0, numSamples));
        designPreFilter();
    }

    const auto f = preFilter;
    auto s0 = f.s0;
    auto s1 = f.s1;

    // Runs of samples up to the next frame: the filter writes straight into the ring. The ring
    // holds whole hops (writeIndex and hopCounter advance together from 0), so a run never wraps.
    for (int i = 0; i < numSamples;)
    {
        const int run = juce::jmin (numSamples - i, hopSize - hopCounter, frameSize - writeIndex);
        auto* destination = ring.data() + writeIndex;

        for (int k = 0; k < run; ++k)
        {
            const auto x = nextSample (i + k);
            const auto y = f.b0 * x + s0;
            s0 = f.b1 * x - f.a1 * y + s1;
            s1 = f.b2 * x - f.a2 * y;
            destination[k] = y;
        }

        i += run;
        writeIndex = (writeIndex + run) & ringMask;
        hopCounter += run;

        if (hopCounter == hopSize)
        {
            hopCounter = 0;

            if (analyseFrame())
                noteFire (i);
        }
    }

    // The recursion runs without denormal protection of its own; the state is snapped to zero
    // once per block, as JUCE's filters do.
    preFilter.s0 = snapToZero (s0);
    preFilter.s1 = snapToZero (s1);

    return envelope;
}

bool OnsetDetector::analyseFrame() noexcept
{
    // Not prepared yet: nothing to analyse with.
    if (transform == nullptr)
        return false;

    // writeIndex is the oldest sample in the ring: the frame is its tail, then its head.
    auto* frame = transform->getInput();
    const int tail = frameSize - writeIndex;

    for (int i = 0; i < tail; ++i)
        frame[i] = window[(size_t) i] * ring[(size_t) (writeIndex + i)];

    for (int i = tail; i < frameSize; ++i)
        frame[i] = window[(size_t) i] * ring[(size_t) (i - tail)];

    transform->perform();

    // Bin k is the pair (re, im) at 2k, 2k + 1, for k = 0..frameSize / 2; the imaginary part of
    // DC is zero for a real input.
    const auto* spectrum = transform->getOutput();
    magnitudes[0] = std::abs (spectrum[0]);

    for (size_t k = 1; k < (size_t) numBins; ++k)
    {
        const auto re = spectrum[2 * k];
        const auto im = spectrum[2 * k + 1];
        magnitudes[k] = std::sqrt (re * re + im * im);
    }

    // The first frame after a reset has nothing to be compared with.
    if (! haveFirstFrame)
    {
        previousMagnitudes = magnitudes;
        haveFirstFrame = true;
        return false;
    }

    const auto flux = positiveRise (magnitudes.data(), previousMagnitudes.data()) / (float) numBins;
    lastFlux = flux;
    peakFlux = juce::jmax (peakFlux, flux);
    previousMagnitudes = magnitudes;

    meanFlux = (1.0f - meanCoefficient) * flux + meanCoefficient * meanFlux;

    if (! armed && refractoryCounter > 0)
        rearmPeak = juce::jmax (rearmPeak, flux);

    if (refractoryCounter > 0)
        --refractoryCounter;

    // Re-arming needs the flux to leave the band around the transient that fired: a decay to
    // below half of it, or a clearly stronger attack above twice of it.
    if (! armed && (flux < rearmPeak * 0.5f || flux > rearmPeak * 2.0f))
    {
        armed = true;
        rearmPeak = 0.0f;
    }

    const bool above = flux > meanFlux * thresholdFactor + thresholdOffset;

    if (above && armed && refractoryCounter == 0)
    {
        ++onsetCount;
        armed = false;
        firedThisFrame = true;
        refractoryCounter = refractoryFrames;
        rearmPeak = flux;
        blocked = false;
    }
    else
    {
        firedThisFrame = false;
        blocked = above;

        if (above)
            ++suppressedCount;
    }

    firedInBlock = firedInBlock || firedThisFrame;

    const auto e = envelope + envelopeFloor;

    if (flux > e)
        envelope = (1.0f - attackCoefficient) * flux + attackCoefficient * e;
    else
        envelope = e * releaseCoefficient;

    return firedThisFrame;
}

void OnsetDetector::noteFire (int position) noexcept
{
    // Past the capacity the last slot follows the newest fire, so the block still ends with the
    // curve restarted where the latest onset was.
    if (numFires < maxFiresPerBlock)
        firePositions[(size_t) numFires++] = position;
    else
        firePositions[(size_t) maxFiresPerBlock - 1] = position;
}

//==============================================================================
void OnsetDetector::designPreFilter()
{
    // Without a sample rate there is nothing to design for; the filter keeps what it had.
    if (sampleRate <= 0.0)
        return;

    // JUCE's coefficient factory, without the reference-counted set around it; a0 is 1.
    const auto c = juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (
        sampleRate, preFilterFrequency.getCurrentValue(), juce::MathConstants<float>::sqrt2 * 0.5f);
    preFilter.b0 = c[0];
    preFilter.b1 = c[1];
    preFilter.b2 = c[2];
    preFilter.a1 = c[4];
    preFilter.a2 = c[5];
}

void OnsetDetector::updateRefractoryFrames() noexcept
{
    if (sampleRate <= 0.0)
    {
        refractoryFrames = fallbackRefractoryFrames;
        return;
    }

    const auto frames = (int) std::ceil ((double) refractoryMs * 0.001 * sampleRate / (double) hopSize);
    refractoryFrames = frames < shortestRefractoryFrames ? fallbackRefractoryFrames : frames;
}

void OnsetDetector::updateEnvelopeCoefficients() noexcept
{
    if (sampleRate <= 0.0)
        return;

    attackCoefficient = frameCoefficient (attackMs, sampleRate);
    releaseCoefficient = frameCoefficient (releaseMs, sampleRate);
}

void OnsetDetector::clearBlockReadouts() noexcept
{
    firedInBlock = false;
    numFires = 0;
    onsetCount = 0;
    suppressedCount = 0;
    peakFlux = 0.0f;
}
