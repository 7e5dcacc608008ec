#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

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

// The raw values of a band's 96 point parameters: x of point i at i, y at i + 32, c at i + 64.
// The cached segment index is only a hint shared by the audio and the message thread.
struct CurveParameterBinding
{
    std::array<std::atomic<float>*, curvePointCount * 3> points {};
    mutable std::atomic<int> cachedSegment { 0 };
};

void bindCurveParameters (CurveParameterBinding& binding, juce::AudioProcessorValueTreeState& state, int band);

CurveSegment getCurveSegment (const CurveParameterBinding& binding, int segment) noexcept;

// The curve's value at phase (clamped to 0..1). The band player and the curve editor both
// draw the curve through this one function.
float evaluateCurve (const CurveParameterBinding& binding, float phase) noexcept;
