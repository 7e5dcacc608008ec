#include "engine/GainSmoother.h"

#include "engine/VectorMath.h"

#include <algorithm>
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
    updateBlockCoefficients();
}

float GainSmoother::process (float x) noexcept
{
    stage1 = flushTiny (stage1 + (x - stage1) * coefficient);
    stage2 = flushTiny (stage2 + (stage1 - stage2) * coefficient);
    return stage2;
}

void GainSmoother::processInPlace (float* values, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    // The stages as locals, so the recursion stays in registers.
    auto s1 = stage1;
    auto s2 = stage2;
    int i = 0;

   #if WENDLE_VECTOR_MATH
    using namespace vector_math;

    // Each stage moves toward its input by a fraction k of 0..1, so it never falls below the
    // lowest of its own value and its inputs. When that is well above the silence floor the
    // flush cannot fire, and the stages run four samples at a time without it.
    //
    // Sample by sample in float, a stage stops short of a gain it approaches once (x - s) k
    // rounds to nothing: about 3e-8 / k below it. The block form settles closer, so it is kept to
    // smoothing fast enough (k >= 0.02, up to 4 ms at 48 kHz) that the two stay within a few 1e-6;
    // longer smooth times run sample by sample as they always did.
    const bool blockForm = coefficient >= 0.02f && coefficient <= 1.0f;

    if (blockForm && minimum (values, numSamples, s1 < s2 ? s1 : s2) > 1.0e-10f)
    {
        // Both stages run on their distance from the run's first input, so a gain that holds
        // still (the smoother settled on it) stays exactly that gain instead of picking up rounding.
        const auto reference = values[0];
        const auto r = splat (reference);
        const auto decayLanes = loadVector (decay);
        const F4 feedLanes[4] { loadVector (feed[0]), loadVector (feed[1]), loadVector (feed[2]), loadVector (feed[3]) };

        // The four inputs' share of the next four values, each input spread across the lanes it reaches.
        const auto fed = [&feedLanes] (F4 u) noexcept
        {
            const auto low = feedLanes[0] * splat (u[0]) + feedLanes[1] * splat (u[1]);
            const auto high = feedLanes[2] * splat (u[2]) + feedLanes[3] * splat (u[3]);
            return low + high;
        };

        auto d1 = s1 - reference;
        auto d2 = s2 - reference;

        for (; i + vectorWidth <= numSamples; i += vectorWidth)
        {
            const auto first = decayLanes * splat (d1) + fed (loadVector (values + i) - r);
            const auto second = decayLanes * splat (d2) + fed (first);
            storeVector (values + i, r + second);
            d1 = first[3];
            d2 = second[3];
        }

        s1 = reference + d1;
        s2 = reference + d2;
    }
   #endif

    const auto k = coefficient;

    for (; i < numSamples; ++i)
    {
        s1 = flushTiny (s1 + (values[i] - s1) * k);
        s2 = flushTiny (s2 + (s1 - s2) * k);
        values[i] = s2;
    }

    stage1 = s1;
    stage2 = s2;
}

void GainSmoother::updateBlockCoefficients() noexcept
{
    const auto k = (double) coefficient;
    const auto a = 1.0 - k;
    double power = 1.0; // a^j

    for (int j = 0; j < 4; ++j)
    {
        for (int m = 0; m < 4; ++m)
            feed[m][j] = m <= j ? (float) (k * std::pow (a, j - m)) : 0.0f;

        power *= a;
        decay[j] = (float) power;
    }
}

void GainSmoother::reset (float value) noexcept
{
    stage1 = value;
    stage2 = value;
}
