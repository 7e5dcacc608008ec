#include "engine/CrossoverNetwork.h"

#include <cmath>

namespace
{
    using Lanes = CrossoverNetwork::Lanes;

    Lanes broadcast (float x) noexcept
    {
        Lanes v {};
        v[0] = x;
        v[1] = x;
        v[2] = x;
        v[3] = x;
        return v;
    }

    // Channel c of the block at sample i, both channels in lanes 0 and 1.
    Lanes load (const float* const* channels, int numChannels, int i) noexcept
    {
        Lanes v {};
        v[0] = channels[0][i];
        if (numChannels > 1)
            v[1] = channels[1][i];
        return v;
    }

    void store (float* const* channels, int numChannels, int i, const Lanes& v) noexcept
    {
        channels[0][i] = v[0];
        if (numChannels > 1)
            channels[1][i] = v[1];
    }

   #if ! (defined(__GNUC__) || defined(__clang__))
    Lanes operator+ (const Lanes& a, const Lanes& b) noexcept { Lanes r; for (int k = 0; k < 4; ++k) r.v[k] = a.v[k] + b.v[k]; return r; }
    Lanes operator- (const Lanes& a, const Lanes& b) noexcept { Lanes r; for (int k = 0; k < 4; ++k) r.v[k] = a.v[k] - b.v[k]; return r; }
    Lanes operator* (const Lanes& a, const Lanes& b) noexcept { Lanes r; for (int k = 0; k < 4; ++k) r.v[k] = a.v[k] * b.v[k]; return r; }
   #endif

    // The filter's coefficients in every lane, with (R2 + g) as JUCE forms it per sample.
    struct Broadcast
    {
        explicit Broadcast (const CrossoverNetwork::Coefficients& c) noexcept
            : g (broadcast (c.g)), R2 (broadcast (c.R2)), h (broadcast (c.h)), R2plusG (broadcast (c.R2 + c.g))
        {
        }

        Lanes g, R2, h, R2plusG;
    };

    // One TPT state-variable stage: returns yH, yB, yL through the references.
    inline void runStage (CrossoverNetwork::Stage& s, const Broadcast& k, Lanes x, Lanes& yH, Lanes& yB, Lanes& yL) noexcept
    {
        yH = (x - k.R2plusG * s.s1 - s.s2) * k.h;
        yB = k.g * yH + s.s1;
        s.s1 = k.g * yH + yB;
        yL = k.g * yB + s.s2;
        s.s2 = k.g * yB + yL;
    }

    // The Linkwitz-Riley pair's two outputs.
    inline void runCrossover (CrossoverNetwork::FilterState& f, const Broadcast& k, Lanes x, Lanes& low, Lanes& high) noexcept
    {
        Lanes yH, yB, yL, yH2, yB2, yL2;
        runStage (f.first, k, x, yH, yB, yL);
        runStage (f.second, k, yL, yH2, yB2, yL2);
        low = yL2;
        high = yL - k.R2 * yB + yH - yL2;
    }

    inline Lanes runAllpass (CrossoverNetwork::FilterState& f, const Broadcast& k, Lanes x) noexcept
    {
        Lanes yH, yB, yL;
        runStage (f.first, k, x, yH, yB, yL);
        return yL - k.R2 * yB + yH;
    }

    // A mono block must not move the idle second channel's state.
    struct SecondChannelGuard
    {
        SecondChannelGuard (CrossoverNetwork::FilterState& s, int numChannels) noexcept
            : state (s), saved (s), active (numChannels < 2)
        {
        }

        ~SecondChannelGuard()
        {
            if (! active)
                return;

            restore (state.first, saved.first);
            restore (state.second, saved.second);
        }

        static void restore (CrossoverNetwork::Stage& stage, const CrossoverNetwork::Stage& from) noexcept
        {
            stage.s1[1] = from.s1[1];
            stage.s2[1] = from.s2[1];
        }

        CrossoverNetwork::FilterState& state;
        const CrossoverNetwork::FilterState saved;
        const bool active;
    };
}

void CrossoverNetwork::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    lowCoefficients = {};
    highCoefficients = {};
    reset();
}

void CrossoverNetwork::reset() noexcept
{
    lowCrossover = {};
    highCrossover = {};
    lowAllpass = {};
}

void CrossoverNetwork::setCutoff (Coefficients& c, float hz) noexcept
{
    if (hz == c.cutoff)
        return;

    // As juce::dsp::LinkwitzRileyFilter::update, in the same precisions.
    c.cutoff = hz;
    c.g = (float) std::tan (juce::MathConstants<double>::pi * hz / sampleRate);
    c.R2 = (float) std::sqrt (2.0);
    c.h = (float) (1.0 / (1.0 + c.R2 * c.g + c.g * c.g));
}

void CrossoverNetwork::splitThree (const float* const* input, int channels, int n, float low, float high,
                                   float* const* lowBand, float* const* midBand, float* const* highBand) noexcept
{
    if (channels <= 0 || n <= 0)
        return;

    setCutoff (lowCoefficients, low);
    setCutoff (highCoefficients, high);
    const Broadcast lowK (lowCoefficients), highK (highCoefficients);

    const SecondChannelGuard guardLow (lowCrossover, channels), guardHigh (highCrossover, channels),
        guardAllpass (lowAllpass, channels);

    auto lowState = lowCrossover;
    auto highState = highCrossover;
    auto allpassState = lowAllpass;

    for (int i = 0; i < n; ++i)
    {
        Lanes belowLow, aboveLow, mid, top;
        runCrossover (lowState, lowK, load (input, channels, i), belowLow, aboveLow);
        runCrossover (highState, highK, aboveLow, mid, top);
        // The low band takes the high crossover's phase too, so the three sum flat.
        const auto lowOut = runAllpass (allpassState, highK, belowLow);

        store (lowBand, channels, i, lowOut);
        store (midBand, channels, i, mid);
        store (highBand, channels, i, top);
    }

    lowCrossover = lowState;
    highCrossover = highState;
    lowAllpass = allpassState;
}

void CrossoverNetwork::splitWithLow (const float* const* input, int channels, int n, float cutoff,
                                     float* const* lowOut, float* const* highOut) noexcept
{
    setCutoff (lowCoefficients, cutoff);
    splitTwo (lowCrossover, lowCoefficients, input, channels, n, lowOut, highOut);
}

void CrossoverNetwork::splitWithHigh (const float* const* input, int channels, int n, float cutoff,
                                      float* const* lowOut, float* const* highOut) noexcept
{
    setCutoff (highCoefficients, cutoff);
    splitTwo (highCrossover, highCoefficients, input, channels, n, lowOut, highOut);
}

void CrossoverNetwork::splitTwo (FilterState& state, const Coefficients& c, const float* const* input, int channels,
                                 int n, float* const* lowOut, float* const* highOut) noexcept
{
    if (channels <= 0 || n <= 0)
        return;

    const Broadcast k (c);
    const SecondChannelGuard guard (state, channels);
    auto local = state;

    for (int i = 0; i < n; ++i)
    {
        Lanes below, above;
        runCrossover (local, k, load (input, channels, i), below, above);
        store (lowOut, channels, i, below);
        store (highOut, channels, i, above);
    }

    state = local;
}
