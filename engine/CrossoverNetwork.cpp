/*
 * Splits audio into two or three bands with fourth-order Linkwitz-Riley crossovers, carrying the
 * channels side by side as lanes of one four-float vector. Each sample goes through runCrossover,
 * built from two runStage calls; in a three-way split the upper output feeds a second crossover
 * while the low band passes an allpass. Filter states live in the network and carry over from
 * block to block, so blocks must arrive in order and prepare must come before the first one.
 * Coefficients are recomputed only when a cutoff changes. splitThreeTogether filters two networks
 * in a single pass when their coefficients match, and otherwise runs them one after the other.
 */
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
        // Lanes without a channel stay zero: 1 to 3 for mono, 2 and 3 for stereo. Channels past
        // the second are not read.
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
    // GCC and Clang have arithmetic on vector types built in; other compilers need these
    // lane-by-lane versions.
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
        // Solves the stage's feedback loop in closed form, so yH needs no delayed output; h is the
        // 1 / (1 + R2 g + g^2) from setCutoff. With g = 1 (h about 0.293), cleared state and x =
        // 1, yH, yB and yL all come out at about 0.293, and s1 and s2 at about 0.586.
        yH = (x - k.R2plusG * s.s1 - s.s2) * k.h;
        yB = k.g * yH + s.s1;
        // Must follow yB, which still needs the previous sample's s1; the same holds for yL and s2
        // below.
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
        // The first stage's allpass output minus the low band. So low + high is exactly that
        // allpass (up to rounding): the bands sum to a flat magnitude with only the phase turned.
        high = yL - k.R2 * yB + yH - yL2;
    }

    // Gives the same signal as low + high of runCrossover with the same coefficients, at the cost
    // of one stage. Only f.first is used; f.second stays as it is.
    inline Lanes runAllpass (CrossoverNetwork::FilterState& f, const Broadcast& k, Lanes x) noexcept
    {
        Lanes yH, yB, yL;
        runStage (f.first, k, x, yH, yB, yL);
        return yL - k.R2 * yB + yH;
    }

    // A mono block must not move the idle second channel's state.
    struct SecondChannelGuard
    {
        // Copies the state on construction, so it has to be created before the filter writes to
        // that state.
        SecondChannelGuard (CrossoverNetwork::FilterState& s, int numChannels) noexcept
            : state (s), saved (s), active (numChannels < 2)
        {
        }

        ~SecondChannelGuard()
        {
            if (! active)
                return;

            // Runs when the caller returns, after the local state has been written back. The empty
            // lane was filtered with zero input, which would have let its state decay; the saved
            // values replace that.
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

// Clearing the coefficients also drops the remembered cutoff. Otherwise setCutoff would see an
// unchanged frequency and keep a g worked out for the old sample rate.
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
    // An exact compare is enough: it skips the tangent while the cutoff stands still. The filter
    // states are not touched, so a moving cutoff does not restart the filters.
    if (hz == c.cutoff)
        return;

    // As juce::dsp::LinkwitzRileyFilter::update, in the same precisions.
    c.cutoff = hz;
    // Prewarped, so the analogue cutoff lands on hz. At 48000 Hz a cutoff of 12000 gives tan (pi /
    // 4) = 1 and h = 1 / (2 + sqrt 2), about 0.293. The tangent grows without bound towards half
    // the sample rate, so hz has to stay below that.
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

    // Declared ahead of the local copies, while the members still hold the state from before this
    // block.
    const SecondChannelGuard guardLow (lowCrossover, channels), guardHigh (highCrossover, channels),
        guardAllpass (lowAllpass, channels);

    // The loop runs on local copies; the members change once, in the write-back after it, and the
    // guards act after that.
    auto lowState = lowCrossover;
    auto highState = highCrossover;
    auto allpassState = lowAllpass;

    for (int i = 0; i < n; ++i)
    {
        Lanes belowLow, aboveLow, mid, top;
        // Both channels of sample i are loaded before any band is stored, so a band may be written
        // over the input buffer itself.
        runCrossover (lowState, lowK, load (input, channels, i), belowLow, aboveLow);
        // The second split works on what lies above the low cutoff, so mid is the part between the
        // two cutoffs.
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
    // Shares coefficients and state with the low crossover of splitThree, so changing between the
    // two calls carries on from the state the other left. lowAllpass does not advance here: with
    // one crossover there is no second phase shift to match.
    setCutoff (lowCoefficients, cutoff);
    splitTwo (lowCrossover, lowCoefficients, input, channels, n, lowOut, highOut);
}

void CrossoverNetwork::splitWithHigh (const float* const* input, int channels, int n, float cutoff,
                                      float* const* lowOut, float* const* highOut) noexcept
{
    // The counterpart on the high crossover, whose state is separate from the one splitWithLow
    // advances.
    setCutoff (highCoefficients, cutoff);
    splitTwo (highCrossover, highCoefficients, input, channels, n, lowOut, highOut);
}

void CrossoverNetwork::splitTwo (FilterState& state, const Coefficients& c, const float* const* input, int channels,
                                 int n, float* const* lowOut, float* const* highOut) noexcept
{
    if (channels <= 0 || n <= 0)
        return;

    const Broadcast k (c);
    // Takes its copy before the write-back at the end, as in splitThree.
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

void CrossoverNetwork::splitThreeTogether (CrossoverNetwork& first, const float* const* firstInput, int firstChannels,
                                           float* const* const firstBands[3], CrossoverNetwork& second,
                                           const float* const* secondInput, int secondChannels,
                                           float* const* const secondBands[3], int n, float low, float high) noexcept
{
    if (n <= 0)
        return;

    first.setCutoff (first.lowCoefficients, low);
    first.setCutoff (first.highCoefficients, high);
    second.setCutoff (second.lowCoefficients, low);
    second.setCutoff (second.highCoefficients, high);

    // Equal cutoffs do not guarantee equal coefficients: networks prepared at different sample
    // rates get a different g for the same frequency.
    const auto same = [] (const Coefficients& a, const Coefficients& b)
    {
        return a.g == b.g && a.R2 == b.R2 && a.h == b.h;
    };

    // Each network has two lanes, so both need one or two channels. A network with no channels
    // takes the separate path, where splitThree returns at once for it and still processes the
    // other.
    const bool shareLanes = firstChannels >= 1 && firstChannels <= 2 && secondChannels >= 1 && secondChannels <= 2
                            && same (first.lowCoefficients, second.lowCoefficients)
                            && same (first.highCoefficients, second.highCoefficients);

    if (! shareLanes)
    {
        // The cutoffs were set above, so the setCutoff calls inside splitThree find nothing to
        // recompute.
        first.splitThree (firstInput, firstChannels, n, low, high, firstBands[0], firstBands[1], firstBands[2]);
        second.splitThree (secondInput, secondChannels, n, low, high, secondBands[0], secondBands[1], secondBands[2]);
        return;
    }

    // The first network's coefficients serve all four lanes, which the check above has shown to be
    // equal to the second's.
    const Broadcast lowK (first.lowCoefficients), highK (first.highCoefficients);

    // Lanes 0 and 1 the first network's channels, 2 and 3 the second's.
    const auto pack = [] (const Lanes& a, const Lanes& b)
    {
        Lanes v {};
        v[0] = a[0];
        v[1] = a[1];
        v[2] = b[0];
        v[3] = b[1];
        return v;
    };

    const auto packStage = [&pack] (const Stage& a, const Stage& b) { return Stage { pack (a.s1, b.s1), pack (a.s2, b.s2) }; };
    const auto packState = [&packStage] (const FilterState& a, const FilterState& b)
    {
        return FilterState { packStage (a.first, b.first), packStage (a.second, b.second) };
    };

    auto lowState = packState (first.lowCrossover, second.lowCrossover);
    auto highState = packState (first.highCrossover, second.highCrossover);
    auto allpassState = packState (first.lowAllpass, second.lowAllpass);

    const bool firstStereo = firstChannels > 1, secondStereo = secondChannels > 1;
    const float* a0 = firstInput[0];
    const float* a1 = firstStereo ? firstInput[1] : nullptr;
    const float* b0 = secondInput[0];
    const float* b1 = secondStereo ? secondInput[1] : nullptr;

    for (int i = 0; i < n; ++i)
    {
        Lanes x {};
        x[0] = a0[i];
        // A missing second channel feeds zeros. Its lane is still computed, but neither its output
        // nor its state is stored.
        x[1] = a1 != nullptr ? a1[i] : 0.0f;
        x[2] = b0[i];
        x[3] = b1 != nullptr ? b1[i] : 0.0f;

        Lanes belowLow, aboveLow, mid, top;
        runCrossover (lowState, lowK, x, belowLow, aboveLow);
        runCrossover (highState, highK, aboveLow, mid, top);
        const auto lowOut = runAllpass (allpassState, highK, belowLow);

        // In the order of the band arrays: 0 low, 1 mid, 2 high.
        const Lanes* outs[3] { &lowOut, &mid, &top };

        for (int band = 0; band < 3; ++band)
        {
            const auto& v = *outs[band];
            firstBands[band][0][i] = v[0];
            if (firstStereo)
                firstBands[band][1][i] = v[1];
            secondBands[band][0][i] = v[2];
            if (secondStereo)
                secondBands[band][1][i] = v[3];
        }
    }

    // Back into each network; a mono signal leaves its second channel's state as it was.
    const auto unpack = [] (const Lanes& v, Lanes& a, Lanes& b, bool aStereo, bool bStereo)
    {
        // Does the job of SecondChannelGuard on this path, deciding for each network on its own: a
        // mono first network keeps its lane 1 even when the second is stereo.
        a[0] = v[0];
        if (aStereo)
            a[1] = v[1];
        b[0] = v[2];
        if (bStereo)
            b[1] = v[3];
    };

    const auto unpackState = [&] (const FilterState& v, FilterState& a, FilterState& b)
    {
        unpack (v.first.s1, a.first.s1, b.first.s1, firstStereo, secondStereo);
        unpack (v.first.s2, a.first.s2, b.first.s2, firstStereo, secondStereo);
        unpack (v.second.s1, a.second.s1, b.second.s1, firstStereo, secondStereo);
        unpack (v.second.s2, a.second.s2, b.second.s2, firstStereo, secondStereo);
    };

    unpackState (lowState, first.lowCrossover, second.lowCrossover);
    unpackState (highState, first.highCrossover, second.highCrossover);
    unpackState (allpassState, first.lowAllpass, second.lowAllpass);
}
