#pragma once

#include <juce_core/juce_core.h>

// The engine's Linkwitz-Riley band split: a low crossover, a high crossover and an allpass at the
// high crossover for the low band, each for up to two channels.
//
// The arithmetic is juce::dsp::LinkwitzRileyFilter's, operation for operation (two cascaded TPT
// state-variable stages; the allpass is the first stage's yL - R2 yB + yH), so the bands are the
// same to the last bit. What differs is the layout: the two channels of a filter sit in the lanes
// of one vector and a whole block runs with the states in registers.
//
// Audio thread only; no allocation. A filter that a topology leaves idle keeps its state, and a
// mono block leaves the second channel's state as it was.
class CrossoverNetwork
{
public:
   #if defined(__GNUC__) || defined(__clang__)
    using Lanes = float __attribute__ ((vector_size (16)));
   #else
    struct Lanes
    {
        float v[4] {};
        float& operator[] (int i) noexcept { return v[i]; }
        float operator[] (int i) const noexcept { return v[i]; }
    };
   #endif

    struct Stage
    {
        Lanes s1 {}, s2 {};
    };

    // One filter's state: the Linkwitz-Riley pair runs both stages, the allpass only the first.
    struct FilterState
    {
        Stage first, second;
    };

    // g, R2 and h of one cutoff, computed as JUCE computes them.
    struct Coefficients
    {
        float cutoff = -1.0f;
        float g = 0.0f, R2 = 0.0f, h = 0.0f;
    };

    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    // x -> low crossover -> (L, H); H -> high crossover -> (M, Hi); L -> allpass at the high
    // crossover -> L'. Writes L', M, Hi to lowBand, midBand, highBand, channel by channel.
    void splitThree (const float* const* input, int channels, int n, float low, float high,
                     float* const* lowBand, float* const* midBand, float* const* highBand) noexcept;

    // splitThree on two networks at once (the main signal's and the sidechain's, at the same
    // cut-offs and sample rate): their channels share the lanes, so one pass does the work of two.
    // Falls back to two passes when the two are not set up alike.
    static void splitThreeTogether (CrossoverNetwork& first, const float* const* firstInput, int firstChannels,
                                    float* const* const firstBands[3], CrossoverNetwork& second,
                                    const float* const* secondInput, int secondChannels,
                                    float* const* const secondBands[3], int n, float low, float high) noexcept;

    // One crossover alone (the low one for the low band only, the high one for the high band
    // only): its low-pass output to lowOut, its high-pass output to highOut.
    void splitWithLow (const float* const* input, int channels, int n, float cutoff,
                       float* const* lowOut, float* const* highOut) noexcept;
    void splitWithHigh (const float* const* input, int channels, int n, float cutoff,
                        float* const* lowOut, float* const* highOut) noexcept;

private:
    void setCutoff (Coefficients& c, float hz) noexcept;
    void splitTwo (FilterState& state, const Coefficients& c, const float* const* input, int channels,
                   int n, float* const* lowOut, float* const* highOut) noexcept;

    double sampleRate = 44100.0;
    Coefficients lowCoefficients, highCoefficients;
    FilterState lowCrossover, highCrossover, lowAllpass;
};
