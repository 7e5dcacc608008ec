#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// The host-automatable parameters, their IDs and the band helpers that build those IDs.
// Everything that addresses a parameter (engine, saved state, editor) goes through these names.

enum Band : int
{
    low = 0,
    mid = 1,
    high = 2
};

constexpr int numBands = 3;
constexpr int numCurvePoints = 32;

// "_low", "_mid", "_high"; any index other than 0 and 2 reads as the mid band.
juce::String bandSuffix (int band);
// "Low", "Mid", "High"; any index other than 0 and 2 reads as the mid band.
juce::String bandDisplayName (int band);

// Breakpoint base IDs with the index appended ("wendle_point_x_7"); the caller adds the suffix.
juce::String pointXId (int index);
juce::String pointYId (int index);
juce::String pointCId (int index);

// Builds the full ID of a per-band parameter: base + suffix.
juce::String bandParamId (const juce::String& base, int band);

namespace ParamIDs
{
    inline constexpr const char* wendleEnabled = "wendle_enabled";
    inline constexpr const char* wendleDepth = "wendle_depth";
    inline constexpr const char* wendleRate = "wendle_rate";
    inline constexpr const char* wendleRateMode = "wendle_rate_mode";
    inline constexpr const char* wendleSmooth = "wendle_smooth";
    inline constexpr const char* wendleTrigger = "wendle_trigger";
    inline constexpr const char* wendleEnvMode = "wendle_env_mode";

    inline constexpr const char* scSource = "sc_source";
    inline constexpr const char* scSplit = "sc_split";
    inline constexpr const char* scSensitivity = "sc_sensitivity";
    inline constexpr const char* scFreq = "sc_freq";
    inline constexpr const char* scSize = "sc_size";

    inline constexpr const char* pointXBase = "wendle_point_x_";
    inline constexpr const char* pointYBase = "wendle_point_y_";
    inline constexpr const char* pointCBase = "wendle_point_c_";

    inline constexpr const char* crossoverLow = "crossover_low";
    inline constexpr const char* crossoverHigh = "crossover_high";
    inline constexpr const char* bandLowActive = "band_low_active";
    inline constexpr const char* bandHighActive = "band_high_active";
    inline constexpr const char* curveGrid = "curve_grid";
}

// The built-in curve that gives the breakpoint parameters their defaults: a fast dip to
// silence at the start of the cycle and a concave rise back to full level by about half the
// cycle. Points 3..31 stack at x = 1 and add no segment of any width.
struct DefaultCurve
{
    static const std::array<float, numCurvePoints> x;
    static const std::array<float, numCurvePoints> y;
    static const std::array<float, numCurvePoints> c;
};

// Grid divisions the curve editor draws and snaps to, selected by curve_grid's choice index.
inline constexpr std::array<int, 8> curveGridDivisions { 1, 2, 4, 8, 12, 16, 24, 32 };

// Boolean parameters are on at 0.5 and above; choices are read by rounding.
inline bool paramIsOn (float rawValue) noexcept { return rawValue >= 0.5f; }

// A choice's raw value rounded to its index, halves away from zero as std::lround, without the
// library call (in double, v + 0.5 is exact). Anything beyond the int range, or NaN, reads as 0,
// which no real choice value reaches.
inline int paramChoiceIndex (float rawValue) noexcept
{
    const auto v = (double) rawValue;

    if (! (v > -1.0e9 && v < 1.0e9))
        return 0;

    return v >= 0.0 ? (int) (v + 0.5) : -(int) (0.5 - v);
}

// The raw value behind a bound parameter pointer, or fallback while it is unbound. The audio
// thread reads with relaxed ordering: each value stands on its own.
inline float readParam (const std::atomic<float>* param, float fallback) noexcept
{
    return param != nullptr ? param->load (std::memory_order_relaxed) : fallback;
}

juce::AudioProcessorValueTreeState::ParameterLayout buildParameterLayout();
