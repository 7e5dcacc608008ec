#include "engine/RealFrameTransform.h"

#include <cmath>

#if WENDLE_USE_FFTW
 #include <fftw3.h>

 #include <mutex>

namespace
{
    // FFTW's planner (plan creation and destruction) is not thread-safe; every instance in the
    // process goes through this one lock. Executing a plan needs no lock.
    std::mutex& plannerLock()
    {
        static std::mutex lock;
        return lock;
    }
}

struct RealFrameTransform::Engine
{
    explicit Engine (int n)
    {
        const std::lock_guard<std::mutex> lock (plannerLock());
        in = fftwf_alloc_real ((size_t) n);
        out = fftwf_alloc_complex ((size_t) (n / 2 + 1));
        // FFTW_ESTIMATE plans from heuristics alone: no timing runs and no wisdom at load time.
        plan = fftwf_plan_dft_r2c_1d (n, in, out, FFTW_ESTIMATE);
    }

    ~Engine()
    {
        const std::lock_guard<std::mutex> lock (plannerLock());
        fftwf_destroy_plan (plan);
        fftwf_free (out);
        fftwf_free (in);
    }

    float* in = nullptr;
    fftwf_complex* out = nullptr;
    fftwf_plan plan = nullptr;
};

RealFrameTransform::RealFrameTransform (int order)
    : size (1 << order), engine (std::make_unique<Engine> (1 << order))
{
    input = engine->in;
    output = reinterpret_cast<float*> (engine->out);
    std::fill (input, input + size, 0.0f);
    std::fill (output, output + size + 2, 0.0f);
}

RealFrameTransform::~RealFrameTransform() = default;

void RealFrameTransform::perform() noexcept
{
    // The new-array form on the arrays the plan was made for: same alignment, no planning.
    fftwf_execute_dft_r2c (engine->plan, engine->in, engine->out);
}

#else

struct RealFrameTransform::Engine
{
    explicit Engine (int order) : fft (order), buffer ((size_t) (2 << order), 0.0f) {}

    juce::dsp::FFT fft;
    // JUCE's real-only transform works in place on twice the frame length.
    std::vector<float> buffer;
};

RealFrameTransform::RealFrameTransform (int order)
    : size (1 << order), engine (std::make_unique<Engine> (order))
{
    input = engine->buffer.data();
    output = engine->buffer.data();
}

RealFrameTransform::~RealFrameTransform() = default;

void RealFrameTransform::perform() noexcept
{
    std::fill (engine->buffer.begin() + size, engine->buffer.end(), 0.0f);
    engine->fft.performRealOnlyForwardTransform (engine->buffer.data(), true);
}

#endif

void RealFrameTransform::getMagnitudes (float* destination) const noexcept
{
    for (int k = 0; k <= size / 2; ++k)
        destination[k] = std::hypot (output[2 * k], output[2 * k + 1]);
}
