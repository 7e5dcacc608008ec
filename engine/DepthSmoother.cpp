/*
 * Linear ramp advanced by one step per getNextValue call; prepare must come first, as it sets the
 * ramp length, and setTarget only arms the ramp.
 */
#include "engine/DepthSmoother.h"

#include <cmath>

namespace
{
    constexpr double rampSeconds = 0.005;

    // The ramp lands exactly on its target; this only guards the float comparison.
    constexpr float settledTolerance = 1.0e-6f;
}

void DepthSmoother::prepare (double sampleRate, float depth) noexcept
{
    stepsToTarget = (int) std::floor (sampleRate * rampSeconds);
    countdown = 0;
    step = 0.0f;
    current = depth;
    target = depth;
    smoothed = depth;
    lastTarget = depth;
    ramping = false;
}

void DepthSmoother::setTarget (float depth) noexcept
{
    // A repeated depth must not restart the countdown, or a running ramp would be stretched with
    // every call.
    if (! std::isnan (lastTarget) && depth == lastTarget)
        return;

    lastTarget = depth;
    ramping = true;
    target = depth;

    if (stepsToTarget <= 0)
    {
        current = depth;
        countdown = 0;
        // ramping stays true, so the next getNextValue publishes the jump.
        return;
    }

    countdown = stepsToTarget;
    // At 48 kHz, 0 to 1 takes 240 steps of 1/240.
    step = (target - current) / (float) countdown;
}

float DepthSmoother::getNextValue() noexcept
{
    if (! ramping)
        return smoothed;

    if (countdown > 0)
    {
        --countdown;
        // The last step assigns the target, dropping accumulated rounding.
        current = countdown > 0 ? current + step : target;
    }
    else
    {
        current = target;
    }

    smoothed = current;

    if (std::abs (smoothed - target) <= settledTolerance)
        ramping = false;

    return smoothed;
}
