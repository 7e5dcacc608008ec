#include "engine/GainSmoother.h"

#include <algorithm>

#include <juce_core/juce_core.h>
#include <cmath>

namespace
{
    // (1 + x) e^-x = 0.1 at x = 3.8897: two equal one-pole stages with a time constant of
    // smooth time / 3.8897 reach 90 % of a step after the smooth time.
    constexpr double ninetyPercentTimeConstants = 3.8897;
    constexpr double minimumTimeMs = 0.01;

    // A stage heading for silence would otherwise hang on a few denormal steps above zero for
    // ever (the step rounds to nothing there); below -300 dB it is zero.
    constexpr float silenceFloor = 1.0e-15f;

    float flushTiny (float value) noexcept
    {
        return std::abs (value) < silenceFloor ? 0.0f : value;
    }
}

void GainSmoother::setTime (double sampleRate, float ms) noexcept
{
    if (sampleRate <= 0.0 || (ms == lastTimeMs && sampleRate == lastSampleRate))
        return;

    lastTimeMs = ms;
    lastSampleRate = sampleRate;

    const auto timeConstantSamples = std::max (minimumTimeMs, (double) ms) * 0.001
                                     / ninetyPercentTimeConstants * sampleRate;
    coefficient = (float) (1.0 - std::exp (-1.0 / timeConstantSamples));
}

float GainSmoother::process (float x) noexcept
{
    stage1 = flushTiny (stage1 + (x - stage1) * coefficient);
    stage2 = flushTiny (stage2 + (stage1 - stage2) * coefficient);
    return stage2;
}

void GainSmoother::processInPlace (float* values, int numSamples) noexcept
{
    // The stages as locals, so the recursion stays in registers.
    auto s1 = stage1;
    auto s2 = stage2;
    const auto k = coefficient;

    // Each stage moves toward its input by a fraction k of 0..1, so it never falls below the
    // lowest of its own value and its inputs. When all of those are well above the silence
    // floor the flush cannot fire and the loop runs without it, with the same results.
    auto lowest = juce::jmin (s1, s2);
    for (int i = 0; i < numSamples; ++i)
        lowest = juce::jmin (lowest, values[i]);

    if (lowest > 1.0e-10f && k > 0.0f && k <= 1.0f)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            s1 = s1 + (values[i] - s1) * k;
            s2 = s2 + (s1 - s2) * k;
            values[i] = s2;
        }
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            s1 = flushTiny (s1 + (values[i] - s1) * k);
            s2 = flushTiny (s2 + (s1 - s2) * k);
            values[i] = s2;
        }
    }

    stage1 = s1;
    stage2 = s2;
}

void GainSmoother::reset (float value) noexcept
{
    stage1 = value;
    stage2 = value;
}
