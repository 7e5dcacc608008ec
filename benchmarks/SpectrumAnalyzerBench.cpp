// Message-thread cost of the spectrum analyser per 30 Hz frame: draining a full output FIFO
// (four FFT blocks, the worst case after a stall) and painting the strip at design size in
// the software renderer. Counters:
//   us_per_frame   CPU microseconds per drain or paint
//   frame_share    that time as a share of the 33 ms frame budget

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "benchmarks/FrameTiming.h"
#include "editor/widgets/SpectrumAnalyzerComponent.h"
#include "tests/support/ParameterHost.h"

#include <cmath>
#include <memory>
#include <vector>

namespace
{
    std::vector<float> noise (int count)
    {
        std::vector<float> samples ((size_t) count);
        juce::Random random (7);
        for (auto& s : samples)
            s = random.nextFloat() * 2.0f - 1.0f;
        return samples;
    }
}

static void BM_AnalyserDrainFullFifo (benchmark::State& state)
{
    SampleFifo fifo;
    SpectrumAnalyzerComponent analyser { fifo, juce::Colours::orange };
    analyser.getSampleRate = [] { return 48000.0; };
    const auto samples = noise (SampleFifo::capacity);

    std::chrono::duration<double, std::micro> total {};
    for (auto _ : state)
    {
        state.PauseTiming();
        fifo.push (samples.data(), SampleFifo::capacity);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize (analyser.drainOutputFifo());
        total += std::chrono::steady_clock::now() - start;
    }
    frame_timing::setCounters (state, total);
}
BENCHMARK (BM_AnalyserDrainFullFifo);

static void BM_AnalyserPaint (benchmark::State& state)
{
    const float scale = (float) state.range (0);
    ParameterHost host;
    host.set ("band_low_active", 1.0f);
    host.set ("band_high_active", 1.0f);
    SampleFifo fifo;
    SpectrumAnalyzerComponent analyser { fifo, juce::Colours::orange };
    analyser.getSampleRate = [] { return 48000.0; };
    analyser.setParameterTree (&host.apvts);
    analyser.setBounds (0, 0, 984, 62);
    const auto samples = noise (SpectrumAnalyzerComponent::fftSize);
    fifo.push (samples.data(), (int) samples.size());
    analyser.drainOutputFifo();

    frame_timing::timePaints (state, analyser.getLocalBounds(), scale, [&] (juce::Graphics& g) { analyser.paint (g); });
}
BENCHMARK (BM_AnalyserPaint)->Arg (1)->Arg (2);
