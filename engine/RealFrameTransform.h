#pragma once

#include <juce_dsp/juce_dsp.h>

#include <memory>

// The forward real FFT of one analysis frame, unscaled (bin k = sum x[n] e^(-2 pi i k n / N)).
// Built on FFTW (single precision) when the plug-in is built with it, otherwise on JUCE's FFT.
//
// Construction and destruction may allocate and, with FFTW, take a process-wide lock around
// FFTW's planner, which is not thread-safe; build the transform on the message thread or in
// prepare. perform neither allocates nor locks, so it is safe on the audio thread.
class RealFrameTransform
{
public:
    explicit RealFrameTransform (int order);
    ~RealFrameTransform();

    int getSize() const noexcept { return size; }

    // size samples, aligned for SIMD; the caller fills them before each perform.
    float* getInput() noexcept { return input; }

    // Transforms the input. Afterwards bin k's real and imaginary parts are at getOutput()[2k]
    // and [2k + 1] for k = 0..size / 2. The input's contents are left undefined.
    void perform() noexcept;

    const float* getOutput() const noexcept { return output; }

    // The magnitude of each bin of the last perform, k = 0..size / 2: size / 2 + 1 floats.
    void getMagnitudes (float* destination) const noexcept;

private:
    struct Engine;

    int size = 0;
    float* input = nullptr;
    float* output = nullptr;
    std::unique_ptr<Engine> engine;

    JUCE_DECLARE_NON_COPYABLE (RealFrameTransform)
};
