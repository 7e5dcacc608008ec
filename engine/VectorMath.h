#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// Powers for the band players, four samples at a time: t^e for a curve segment's shape and
// 10^(dB / 20) for its gain. Both are 2^(y) with y a product of a logarithm, evaluated with
// polynomials accurate to a few float ulps (relative error below 3e-7 over the ranges used), so
// the gain differs from std::pow's by far less than the engine's 1e-5 tolerance on the output.
//
// The loops take whole groups of four: callers size their arrays to a multiple of vectorWidth
// and fill the spare lanes with harmless values. No allocation, no branches per sample.
#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

// GCC's and Clang's vector extensions; elsewhere (or built with WENDLE_VECTOR_MATH=0) the same
// results one sample at a time.
#if ! defined(WENDLE_VECTOR_MATH)
 #if defined(__GNUC__) || defined(__clang__)
  #define WENDLE_VECTOR_MATH 1
 #else
  #define WENDLE_VECTOR_MATH 0
 #endif
#endif

namespace vector_math
{
    constexpr int vectorWidth = 4;

    // A NaN or an infinity: all exponent bits set.
    constexpr std::uint32_t floatExponentBits = 0x7f800000u;

    inline bool isNonFinite (float x) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        return (bits & floatExponentBits) == floatExponentBits;
    }

    // Shorter runs round up to whole vectors.
    constexpr int paddedLength (int n) noexcept { return (n + vectorWidth - 1) / vectorWidth * vectorWidth; }

   #if WENDLE_VECTOR_MATH
    using F4 = float __attribute__ ((vector_size (16)));
    using I4 = std::int32_t __attribute__ ((vector_size (16)));

    inline F4 splat (float x) noexcept { return F4 { x, x, x, x }; }
    inline I4 splatInt (std::int32_t x) noexcept { return I4 { x, x, x, x }; }

    inline F4 loadVector (const float* p) noexcept
    {
        F4 v;
        std::memcpy (&v, p, sizeof (v));
        return v;
    }

    inline void storeVector (float* p, F4 v) noexcept { std::memcpy (p, &v, sizeof (v)); }

    inline F4 asFloat (I4 bits) noexcept
    {
        F4 v;
        std::memcpy (&v, &bits, sizeof (v));
        return v;
    }

    inline I4 asInt (F4 v) noexcept
    {
        I4 bits;
        std::memcpy (&bits, &v, sizeof (bits));
        return bits;
    }

    inline F4 select (I4 mask, F4 ifTrue, F4 ifFalse) noexcept
    {
        return asFloat ((asInt (ifTrue) & mask) | (asInt (ifFalse) & ~mask));
    }

    // a > b ? a : b and a < b ? a : b per lane: a NaN in a leaves b.
    inline F4 largest (F4 a, F4 b) noexcept
    {
       #if defined(__SSE2__)
        return (F4) _mm_max_ps ((__m128) a, (__m128) b);
       #else
        return select (a > b, a, b);
       #endif
    }

    inline F4 smallest (F4 a, F4 b) noexcept
    {
       #if defined(__SSE2__)
        return (F4) _mm_min_ps ((__m128) a, (__m128) b);
       #else
        return select (a < b, a, b);
       #endif
    }

    // 2^y for y already within [-126, 127] (a normal float comes out).
    inline F4 exp2InRange (F4 y) noexcept
    {
        // Round to nearest with the 1.5 * 2^23 trick; f in [-0.5, 0.5].
        const auto roundingMagic = splat (12582912.0f);
        const auto n = (y + roundingMagic) - roundingMagic;
        const auto f = y - n;

        // 2^f - 1 = f P(f): Cephes' exp2f minimax polynomial.
        auto p = splat (1.535336188319500e-4f);
        p = p * f + splat (1.339887440266574e-3f);
        p = p * f + splat (9.618437357674640e-3f);
        p = p * f + splat (5.550332471162809e-2f);
        p = p * f + splat (2.402264791363012e-1f);
        p = p * f + splat (6.931472028550421e-1f);
        const auto mantissa = splat (1.0f) + f * p;

        const auto exponent = __builtin_convertvector (n, I4) << 23;
        return asFloat (asInt (mantissa) + exponent);
    }

    // 2^y for y in [-126, 127]; lower y gives 0 (the result would be denormal or less).
    inline F4 exp2 (F4 y) noexcept
    {
        const auto underflow = y < splat (-126.0f);
        y = select (y > splat (127.0f), splat (127.0f), y);
        y = select (underflow, splat (0.0f), y);

        return select (underflow, splat (0.0f), exp2InRange (y));
    }

    // log2 x for normal, positive x.
    inline F4 log2 (F4 x) noexcept
    {
        const auto bits = asInt (x);
        auto k = ((bits >> 23) & splatInt (0xff)) - splatInt (127);
        auto m = asFloat ((bits & splatInt (0x007fffff)) | splatInt (0x3f800000)); // [1, 2)

        // m into [sqrt 1/2, sqrt 2), where the series below converges fastest.
        const auto high = m > splat (1.41421356f);
        m = select (high, m * splat (0.5f), m);
        k = k - high; // high is -1 where set

        // ln m = 2 atanh z = 2 (z + z^3 / 3 + z^5 / 5 + ...), z = (m - 1) / (m + 1), |z| < 0.172.
        const auto z = (m - splat (1.0f)) / (m + splat (1.0f));
        const auto z2 = z * z;
        auto s = splat (1.0f / 11.0f);
        s = s * z2 + splat (1.0f / 9.0f);
        s = s * z2 + splat (1.0f / 7.0f);
        s = s * z2 + splat (1.0f / 5.0f);
        s = s * z2 + splat (1.0f / 3.0f);
        s = s * z2 + splat (1.0f);
        const auto lnM = splat (2.0f) * z * s;

        return __builtin_convertvector (k, F4) + lnM * splat (1.44269504088896341f);
    }

    // True when every lane of a comparison result is set.
    inline bool allLanes (I4 mask) noexcept
    {
       #if defined(__SSE2__)
        return _mm_movemask_ps ((__m128) mask) == 0xf;
       #else
        return (mask[0] & mask[1] & mask[2] & mask[3]) != 0;
       #endif
    }

    inline F4 clampToUnit (F4 v) noexcept
    {
        // v > 0 ? (v < 1 ? v : 1) : 0, as the scalar clamp: NaN and -0 land on +0.
        return smallest (largest (v, splat (0.0f)), splat (1.0f));
    }

    // The largest |x[i]| over count samples of one channel, or of two (second not null), and floor.
    inline float peakMagnitude (const float* x, const float* second, int count, float floor) noexcept
    {
        const auto magnitudeOf = [] (F4 v) noexcept { return asFloat (asInt (v) & splatInt (0x7fffffff)); };
        auto first = splat (floor);
        auto other = first;
        int i = 0;

        // Two accumulators, so that the loop is not one long chain of maxima.
        if (second != nullptr)
        {
            for (; i + vectorWidth <= count; i += vectorWidth)
            {
                first = largest (magnitudeOf (loadVector (x + i)), first);
                other = largest (magnitudeOf (loadVector (second + i)), other);
            }
        }
        else
        {
            for (; i + 2 * vectorWidth <= count; i += 2 * vectorWidth)
            {
                first = largest (magnitudeOf (loadVector (x + i)), first);
                other = largest (magnitudeOf (loadVector (x + i + vectorWidth)), other);
            }

            for (; i + vectorWidth <= count; i += vectorWidth)
                first = largest (magnitudeOf (loadVector (x + i)), first);
        }

        const auto peaks = largest (first, other);
        auto peak = peaks[0];
        for (int j = 1; j < vectorWidth; ++j)
            peak = peaks[j] > peak ? peaks[j] : peak;

        for (; i < count; ++i)
        {
            const auto magnitude = std::abs (x[i]);
            peak = magnitude > peak ? magnitude : peak;

            if (second != nullptr)
            {
                const auto otherMagnitude = std::abs (second[i]);
                peak = otherMagnitude > peak ? otherMagnitude : peak;
            }
        }

        return peak;
    }

    // True when any of x[0..count) is a NaN or an infinity, sample by sample in whole vectors.
    inline bool anyNonFiniteExact (const float* x, int count) noexcept
    {
        const auto exponent = splatInt ((std::int32_t) floatExponentBits);
        auto found = splatInt (0);
        int i = 0;

        for (; i + vectorWidth <= count; i += vectorWidth)
            found |= (asInt (loadVector (x + i)) & exponent) == exponent;

        bool any = (found[0] | found[1] | found[2] | found[3]) != 0;

        for (; i < count; ++i)
            any = any || isNonFinite (x[i]);

        return any;
    }

    // True when any of x[0..count) is a NaN or an infinity. A first pass ORs the bits of all
    // the samples together, one instruction a vector: a bad sample sets every exponent bit of
    // its lane, so a lane without them all has none. Samples below 2.0 in size never set the
    // exponent's top bit, so for audio that pass decides alone; only a block that also holds
    // a sample of 2.0 or more, or a bad one, is looked at sample by sample.
    inline bool anyNonFinite (const float* x, int count) noexcept
    {
        const auto exponent = splatInt ((std::int32_t) floatExponentBits);
        I4 lanes[4] {};
        int i = 0;

        for (; i + 4 * vectorWidth <= count; i += 4 * vectorWidth)
            for (int k = 0; k < 4; ++k)
                lanes[k] |= asInt (loadVector (x + i + k * vectorWidth));

        const auto complete = (((lanes[0] | lanes[1]) | (lanes[2] | lanes[3])) & exponent) == exponent;
        const bool maybe = (complete[0] | complete[1] | complete[2] | complete[3]) != 0;

        return (maybe && anyNonFiniteExact (x, i)) || anyNonFiniteExact (x + i, count - i);
    }

    // out[i] = in[i], or 0 where in[i] is a NaN or an infinity; in and out may be the same.
    inline void copyReplacingNonFinite (const float* in, float* out, int count) noexcept
    {
        const auto exponent = splatInt ((std::int32_t) floatExponentBits);
        int i = 0;

        for (; i + vectorWidth <= count; i += vectorWidth)
        {
            const auto bits = asInt (loadVector (in + i));
            storeVector (out + i, asFloat (bits & ~((bits & exponent) == exponent)));
        }

        for (; i < count; ++i)
            out[i] = isNonFinite (in[i]) ? 0.0f : in[i];
    }

    // The smallest of x[0..count) and start.
    inline float minimum (const float* x, int count, float start) noexcept
    {
        auto lanes = splat (start);
        int i = 0;

        for (; i + vectorWidth <= count; i += vectorWidth)
            lanes = smallest (loadVector (x + i), lanes);

        auto lowest = lanes[0];
        for (int j = 1; j < vectorWidth; ++j)
            lowest = lanes[j] < lowest ? lanes[j] : lowest;

        for (; i < count; ++i)
            lowest = x[i] < lowest ? x[i] : lowest;

        return lowest;
    }

    // The first index from begin (below end) whose phase (already within 0..1) lies outside
    // [x0, x1]; end when there is none. Four phases at a time, the last few one by one.
    inline int segmentRunEnd (const float* phase, int begin, int end, float x0, float x1) noexcept
    {
        int i = begin;

        for (; i + vectorWidth <= end; i += vectorWidth)
        {
            const auto p = loadVector (phase + i);
            const auto inside = (p >= splat (x0)) & (p <= splat (x1));

            if (! allLanes (inside))
                break;
        }

        for (; i < end; ++i)
        {
            if (! (phase[i] >= x0 && phase[i] <= x1))
                return i;
        }

        return end;
    }

    // One curve segment over a run of phases (already within 0..1): out[i] = y0 + rise * t^exponent
    // with t = clamp ((phase[i] - x0) / width) to 0..1, exactly as evaluateCurve forms it;
    // exponent 1 takes t itself. Reads and writes whole vectors from phase and out, so both need
    // paddedLength (count) valid slots.
    inline void shapeSegment (const float* phase, int count, float x0, float width, float y0, float rise,
                              float exponent, float* out) noexcept
    {
        const bool straight = exponent == 1.0f;
        const bool eighthPower = exponent == 8.0f;
        auto tiny = splatInt (0);

        for (int i = 0; i < count; i += vectorWidth)
        {
            auto t = clampToUnit ((loadVector (phase + i) - splat (x0)) / splat (width));

            if (eighthPower)
            {
                // c = -1, the steepest late curve: three squarings, no logarithm.
                const auto t2 = t * t;
                const auto t4 = t2 * t2;
                t = t4 * t4;
            }
            else if (! straight)
            {
                const auto isZero = t <= splat (0.0f);
                tiny |= (t < splat (1.17549435e-38f)) & ~isZero;
                const auto safeBase = select (isZero, splat (1.0f), t);
                t = select (isZero, splat (0.0f), exp2 (splat (exponent) * log2 (safeBase)));
            }

            storeVector (out + i, splat (y0) + splat (rise) * t);
        }

        // Between 0 and the smallest normal float the logarithm above does not hold: those
        // samples, which a phase practically never produces, take std::pow.
        if ((tiny[0] | tiny[1] | tiny[2] | tiny[3]) != 0)
            for (int i = 0; i < count; ++i)
            {
                const auto ratio = (phase[i] - x0) / width;
                const auto t = ratio > 0.0f ? (ratio < 1.0f ? ratio : 1.0f) : 0.0f;
                if (t > 0.0f && t < 1.17549435e-38f)
                    out[i] = y0 + rise * std::pow (t, exponent);
            }
    }

    // out[i] = 10^(dB[i] / 20) for dB above floorDb, else exactly 0 (the decibel scale's silence),
    // as juce::Decibels::decibelsToGain with that floor. For dB <= 0.
    inline void decibelsToGain (const float* dB, float* out, int paddedCount, float floorDb) noexcept
    {
        // exp2 without its underflow branch: a level above the floor (at most -100 dB here,
        // 2^-16.6) is far from it, and anything at or below the floor is 0 anyway.
        for (int i = 0; i < paddedCount; i += vectorWidth)
        {
            const auto level = loadVector (dB + i);
            // dB * 0.05 as JUCE forms it, then 10^x = 2^(x log2 10). NaN lands on -126.
            const auto y = smallest (largest ((level * splat (0.05f)) * splat (3.32192809488736235f), splat (-126.0f)),
                                     splat (127.0f));
            const auto gain = exp2InRange (y);

            storeVector (out + i, asFloat (asInt (gain) & (level > splat (floorDb))));
        }
    }
   #else
    inline bool anyNonFinite (const float* x, int count) noexcept
    {
        bool any = false;
        for (int i = 0; i < count; ++i)
            any = any || isNonFinite (x[i]);
        return any;
    }

    inline void copyReplacingNonFinite (const float* in, float* out, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
            out[i] = isNonFinite (in[i]) ? 0.0f : in[i];
    }

    inline float minimum (const float* x, int count, float start) noexcept
    {
        for (int i = 0; i < count; ++i)
            start = x[i] < start ? x[i] : start;
        return start;
    }

    inline float peakMagnitude (const float* x, const float* second, int count, float floor) noexcept
    {
        auto peak = floor;
        for (int i = 0; i < count; ++i)
        {
            peak = std::abs (x[i]) > peak ? std::abs (x[i]) : peak;
            if (second != nullptr)
                peak = std::abs (second[i]) > peak ? std::abs (second[i]) : peak;
        }
        return peak;
    }

    inline int segmentRunEnd (const float* phase, int begin, int end, float x0, float x1) noexcept
    {
        for (int i = begin; i < end; ++i)
            if (! (phase[i] >= x0 && phase[i] <= x1))
                return i;

        return end;
    }

    inline void shapeSegment (const float* phase, int count, float x0, float width, float y0, float rise,
                              float exponent, float* out) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            const auto ratio = (phase[i] - x0) / width;
            const auto t = ratio > 0.0f ? (ratio < 1.0f ? ratio : 1.0f) : 0.0f;
            out[i] = y0 + rise * (exponent == 1.0f ? t : std::pow (t, exponent));
        }
    }

    inline void decibelsToGain (const float* dB, float* out, int paddedCount, float floorDb) noexcept
    {
        for (int i = 0; i < paddedCount; ++i)
            out[i] = dB[i] > floorDb ? std::pow (10.0f, dB[i] * 0.05f) : 0.0f;
    }
   #endif
}
