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

    // Divisor frameSize - 1: the window is symmetric, zero at both ends.
    for (int i = 0; i < frameSize; ++i)
        window[(size_t) i] = (float) (0.5 * (1.0 - std::cos (juce::MathConstants<double>::twoPi * i
                                                              / (double) (frameSize - 1))));

    glideSteps = sampleRate > 0.0 ? (int) std::floor (sampleRate * glideSeconds) : 0;
    preFilterFrequency.reset (glideSteps);
    preFilterFrequency.setCurrentAndTargetValue (preparedPreFilterHz);

    updateEnvelopeCoefficients();
    updateRefractoryFrames();

    // The first design switches the filter from JUCE's first-order placeholder to a biquad;
    // reset afterwards so that the filter's state is sized here, not on the audio thread.
    designPreFilter();
    reset();
}

void OnsetDetector::reset() noexcept
{
    ring.fill (0.0f);
    fftBuffer.fill (0.0f);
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
    preFilter.reset();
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

    // A glide moves the cut-off once per block. Nothing in the plug-in starts one; if
    // something did, each redesign here would allocate a coefficient set.
    if (preFilterFrequency.isSmoothing())
    {
        preFilterFrequency.skip (juce::jmax (0, numSamples));
        designPreFilter();
    }

    for (int i = 0; i < numSamples; ++i)
        pushSample (preFilter.processSample (nextSample (i)));

    // processSample leaves denormal protection to the caller.
    preFilter.snapToZero();

    return envelope;
}

void OnsetDetector::pushSample (float x) noexcept
{
    ring[(size_t) writeIndex] = x;
    writeIndex = (writeIndex + 1) & ringMask;

    if (++hopCounter == hopSize)
    {
        hopCounter = 0;
        analyseFrame();
    }
}

void OnsetDetector::analyseFrame() noexcept
{
    // writeIndex is the oldest sample in the ring.
    for (int i = 0; i < frameSize; ++i)
        fftBuffer[(size_t) i] = window[(size_t) i] * ring[(size_t) ((writeIndex + i) & ringMask)];

    std::fill (fftBuffer.begin() + frameSize, fftBuffer.end(), 0.0f);

    // JUCE leaves bin k as the interleaved pair (re, im) at 2k, 2k + 1, for k = 0..frameSize / 2;
    // the imaginary parts of DC and Nyquist are zero for a real input.
    fft.performRealOnlyForwardTransform (fftBuffer.data(), true);

    magnitudes[0] = std::abs (fftBuffer[0]);

    for (size_t k = 1; k < (size_t) numBins; ++k)
    {
        const auto re = fftBuffer[2 * k];
        const auto im = fftBuffer[2 * k + 1];
        magnitudes[k] = std::sqrt (re * re + im * im);
    }

    // The first frame after a reset has nothing to be compared with.
    if (! haveFirstFrame)
    {
        previousMagnitudes = magnitudes;
        haveFirstFrame = true;
        return;
    }

    float rise = 0.0f;

    for (size_t k = 0; k < (size_t) numBins; ++k)
        rise += juce::jmax (0.0f, magnitudes[k] - previousMagnitudes[k]);

    const auto flux = rise / (float) numBins;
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
}

//==============================================================================
void OnsetDetector::designPreFilter()
{
    // Without a sample rate there is nothing to design for; the filter keeps what it had.
    if (sampleRate <= 0.0)
        return;

    preFilter.coefficients = juce::dsp::IIR::Coefficients<float>::makeHighPass (
        sampleRate, preFilterFrequency.getCurrentValue(), juce::MathConstants<float>::sqrt2 * 0.5f);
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
    onsetCount = 0;
    suppressedCount = 0;
    peakFlux = 0.0f;
}
