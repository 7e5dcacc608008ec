#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cmath>

// One breakpoint: x the position in the cycle (0..1), y the level (0..1, 1 is full level),
// c the curvature of the segment that starts here (-1..1, 0 is a straight line).
struct CurvePoint
{
    float x = 0.0f;
    float y = 0.0f;
    float c = 0.0f;
};

// The segment from point i to point i + 1, with the curvature of point i.
struct CurveSegment
{
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
    float c = 0.0f;
};

constexpr int curvePointCount = 32;
constexpr int curveSegmentCount = curvePointCount - 1;

// Below this width a segment is a vertical step: its start value is used, with no division.
constexpr float minimumCurveSegmentWidth = 1.0e-6f;

// The raw values of a band's 96 point parameters: x of point i at i, y at i + 32, c at i + 64.
// The cached segment index is only a hint shared by the audio and the message thread.
struct CurveParameterBinding
{
    std::array<std::atomic<float>*, curvePointCount * 3> points {};
    mutable std::atomic<int> cachedSegment { 0 };
};

void bindCurveParameters (CurveParameterBinding& binding, juce::AudioProcessorValueTreeState& state, int band);

CurveSegment getCurveSegment (const CurveParameterBinding& binding, int segment) noexcept;

// The curve's value at phase (clamped to 0..1). The curve editor draws the curve through this
// function; the band player renders the same segments and formula a block at a time.
float evaluateCurve (const CurveParameterBinding& binding, float phase) noexcept;

// 0..1, written so that a NaN lands on the lower bound instead of travelling on.
inline float clampToUnit (float value) noexcept { return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f; }

// The segment evaluateCurve uses for phase p (already clamped to 0..1) when its cached index is
// cachedIndex (any value: it is clamped first): the cached segment, else the next one, else the
// first that holds p, else the last.
namespace curve_search
{
    // The search of evaluateCurve over any source of point x positions.
    template <typename PointX>
    int searchSegment (PointX&& xOf, float p, int cachedIndex) noexcept
    {
        constexpr int lastSegment = curveSegmentCount - 1;

        // A segment holds p when p >= x0 and (p <= x1 or it is the last one).
        const auto holds = [&] (int i) { return p >= xOf (i) && (i == lastSegment || p <= xOf (i + 1)); };

        // The cached index is a hint shared with the other thread: clamp it and test before use.
        const auto index = cachedIndex < 0 ? 0 : (cachedIndex > lastSegment ? lastSegment : cachedIndex);

        if (holds (index))
            return index;

        if (index + 1 <= lastSegment && holds (index + 1))
            return index + 1;

        for (int i = 0; i <= lastSegment; ++i)
            if (holds (i))
                return i;

        // Left of the first point no segment holds the phase; the last one answers with t = 0.
        return lastSegment;
    }
}

// That search on the band's parameters, as evaluateCurve makes it; the band player finds each
// run of samples' segment with it.
int findCurveSegment (const CurveParameterBinding& binding, float p, int cachedIndex) noexcept;

// The curvature exponent 8^-c of a segment.
inline float curveExponent (float c) noexcept { return std::exp2 (-3.0f * c); }
