#include "engine/CurveCore.h"

#include "processor/ParameterLayout.h"

#include <cmath>

namespace
{
    constexpr int lastSegment = curveSegmentCount - 1;

    // Below this width a segment is a vertical step: its start value is used, with no division.
    constexpr float minimumSegmentWidth = 1.0e-6f;

    float readPoint (const CurveParameterBinding& binding, int slot, float fallback) noexcept
    {
        if (auto* value = binding.points[(size_t) slot])
            return value->load (std::memory_order_relaxed);

        return fallback;
    }

    // Unbound x pointers fall back to an even spread, so an unbound curve still has ordered points.
    float pointX (const CurveParameterBinding& binding, int point) noexcept
    {
        return readPoint (binding, point, (float) point / (float) (curvePointCount - 1));
    }

    bool segmentHolds (const CurveSegment& segment, int index, float phase) noexcept
    {
        return phase >= segment.x0 && (phase <= segment.x1 || index == lastSegment);
    }

    // Written so that a NaN lands on the lower bound instead of travelling on.
    float clampUnit (float value) noexcept
    {
        return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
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
    const auto i = juce::jlimit (0, lastSegment, segment);

    CurveSegment result;
    result.x0 = pointX (binding, i);
    result.x1 = pointX (binding, i + 1);
    result.y0 = readPoint (binding, i + curvePointCount, 0.0f);
    result.y1 = readPoint (binding, i + 1 + curvePointCount, 0.0f);
    result.c = readPoint (binding, i + 2 * curvePointCount, 0.0f);
    return result;
}

float evaluateCurve (const CurveParameterBinding& binding, float phase) noexcept
{
    const auto p = clampUnit (phase);

    // The cached index is a hint shared with the other thread: clamp it and test before use.
    auto index = juce::jlimit (0, lastSegment, binding.cachedSegment.load (std::memory_order_relaxed));
    auto segment = getCurveSegment (binding, index);

    if (! segmentHolds (segment, index, p))
    {
        bool found = false;

        if (index + 1 <= lastSegment)
        {
            segment = getCurveSegment (binding, index + 1);

            if (segmentHolds (segment, index + 1, p))
            {
                ++index;
                found = true;
            }
        }

        for (int i = 0; i <= lastSegment && ! found; ++i)
        {
            segment = getCurveSegment (binding, i);

            if (segmentHolds (segment, i, p))
            {
                index = i;
                found = true;
            }
        }

        // Left of the first point no segment holds the phase; the last one answers with t = 0.
        if (! found)
        {
            index = lastSegment;
            segment = getCurveSegment (binding, index);
        }
    }

    binding.cachedSegment.store (index, std::memory_order_relaxed);

    const auto width = segment.x1 - segment.x0;

    if (width < minimumSegmentWidth)
        return segment.y0;

    const auto t = clampUnit ((p - segment.x0) / width);

    // The exponent is 8^-c: c = 1 leaves y0 fast (t^(1/8)), c = -1 moves late (t^8).
    const auto shaped = segment.c == 0.0f ? t : std::pow (t, std::exp2 (-3.0f * segment.c));
    return segment.y0 + (segment.y1 - segment.y0) * shaped;
}
