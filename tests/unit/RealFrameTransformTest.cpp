/*
 * Compares RealFrameTransform with juce::dsp::FFT on the same frames. Each case fills both inputs
 * from one sample function, runs both transforms and compares the magnitudes from bin 0 to size /
 * 2.
 */
#include "engine/RealFrameTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

// The magnitudes the spectrum displays draw: the same numbers JUCE's frequency-only transform
// gives for the frame, bin for bin up to the Nyquist bin, whichever FFT the build uses.
TEST (RealFrameTransform, MagnitudesAreJuceFrequencyOnlyTransformsUpToNyquist)
{
    struct Case
    {
        const char* name;
        int order;
        std::function<float (int n, int size)> sample;
    };
    const std::vector<Case> cases {
        { "sine on bin 37", 10, [] (int n, int size) { return std::sin (2.0f * juce::MathConstants<float>::pi * 37.0f * (float) n / (float) size); } },
        { "sine between bins", 11, [] (int n, int size) { return 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 100.5f * (float) n / (float) size); } },
        { "impulse", 10, [] (int n, int) { return n == 3 ? 1.0f : 0.0f; } },
        { "noise", 11, [] (int n, int) { return juce::Random ((juce::int64) n).nextFloat() * 2.0f - 1.0f; } },
        { "silence", 10, [] (int, int) { return 0.0f; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RealFrameTransform transform (c.order);
        const auto size = transform.getSize();
        // JUCE's frequency-only transform works in place and needs room for twice the frame size;
        // only the first half holds input.
        std::vector<float> reference ((size_t) (2 * size), 0.0f);
        for (int n = 0; n < size; ++n)
            transform.getInput()[n] = reference[(size_t) n] = c.sample (n, size);

        juce::dsp::FFT (c.order).performFrequencyOnlyForwardTransform (reference.data(), true);
        transform.perform();
        // A magnitude is never negative, so a bin that getMagnitudes leaves unwritten stays at -1
        // and fails.
        std::vector<float> magnitudes ((size_t) (size / 2 + 1), -1.0f);
        transform.getMagnitudes (magnitudes.data());

        // The tolerance grows with the largest magnitude, as float error does. A full-scale sine
        // on a bin of a 1024-point frame peaks near 512, which allows about 0.005; silence falls
        // back to 1.0e-5.
        float largest = 0.0f;
        for (const auto m : reference)
            largest = juce::jmax (largest, m);
        for (int k = 0; k <= size / 2; ++k)
            EXPECT_NEAR (magnitudes[(size_t) k], reference[(size_t) k], 1.0e-5f * juce::jmax (1.0f, largest)) << "bin " << k;
    }
}
