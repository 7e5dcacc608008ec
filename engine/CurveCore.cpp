/*
 * Evaluates a 32-point curve straight from live parameter atomics. Binding stores one pointer per
 * x, y and curvature value; evaluation then clamps the phase, finds the segment from the cached
 * index, reads its ends and interpolates. Nothing is locked, so a segment read during an edit can
 * mix old and new values.
 */
#include "engine/CurveCore.h"

#include "processor/ParameterLayout.h"

#include <cmath>

namespace
{
    float readPoint (const CurveParameterBinding& binding, int slot, float fallback) noexcept
    {
        // An unbound slot holds null and yields the caller's fallback, so evaluation works before
        // binding.
        if (auto* value = binding.points[(size_t) slot])
            return value->load (std::memory_order_relaxed);

        return fallback;
    }

    // Unbound x pointers fall back to an even spread, so an unbound curve still has ordered points.
    float pointX (const CurveParameterBinding& binding, int point) noexcept
    {
        return readPoint (binding, point, (float) point / (float) (curvePointCount - 1));
    }
}

void bindCurveParameters (CurveParameterBinding& binding, juce::AudioProcessorValueTreeState& state, int band)
{
    const auto suffix = bandSuffix (band);

    for (int i = 0; i < curvePointCount; ++i)
    {
        binding.points[(size_t) i] = state.getRawParameterValue (pointXId (i) + suffix);
        binding.points[(size_t) (i + curvePointCount)] = state.getRawParameterValue (pointYId (i) + suffix);
        binding.points[(size_t) (i + 2 * curvePointCount)] = state.getRawParameterValue (pointCId (i) + suffix);
    }
}

CurveSegment getCurveSegment (const CurveParameterBinding& binding, int segment) noexcept
{
    // Limited to 0..30 so that point i + 1 exists: segment 31 would otherwise read a y value as
    // its x1.
    const auto i = juce::jlimit (0, curveSegmentCount - 1, segment);

    CurveSegment result;
    result.x0 = pointX (binding, i);
    result.x1 = pointX (binding, i + 1);
    result.y0 = readPoint (binding, i + curvePointCount, 0.0f);
    result.y1 = readPoint (binding, i + 1 + curvePointCount, 0.0f);
    result.c = readPoint (binding, i + 2 * curvePointCount, 0.0f);
    return result;
}

int findCurveSegment (const CurveParameterBinding& binding, float p, int cachedIndex) noexcept
{
    return curve_search::searchSegment ([&binding] (int i) { return pointX (binding, i); }, p, cachedIndex);
}

float evaluateCurve (const CurveParameterBinding& binding, float phase) noexcept
{
    const auto p = clampToUnit (phase);
    const auto index = curve_search::searchSegment ([&binding] (int i) { return pointX (binding, i); }, p,
                                      binding.cachedSegment.load (std::memory_order_relaxed));
    // Relaxed order is enough: the search clamps and tests whatever index it finds here.
    binding.cachedSegment.store (index, std::memory_order_relaxed);

    const auto segment = getCurveSegment (binding, index);
    const auto width = segment.x1 - segment.x0;

    // Also catches a negative width, when x1 lies left of x0.
    if (width < minimumCurveSegmentWidth)
        return segment.y0;

    // Past the last point t is held at 1, which gives y1.
    const auto t = clampToUnit ((p - segment.x0) / width);

    // The exponent is 8^-c: c = 1 leaves y0 fast (t^(1/8)), c = -1 moves late (t^8).
    const auto shaped = segment.c == 0.0f ? t : std::pow (t, curveExponent (segment.c));
    // With y0 = 0.2, y1 = 1, c = 0 and t = 0.5 this gives 0.6.
    return segment.y0 + (segment.y1 - segment.y0) * shaped;
}
