// Cost of one band's transient detector per sample at 48 kHz, stereo: the onset detector's
// pre-filter and 1024-point FFT every 256 samples, plus the two band-edge filters when the
// band is limited.

#include <benchmark/benchmark.h>

#include "engine/TransientDetector.h"
#include "processor/ParameterLayout.h"
#include "tests/support/ParameterHost.h"

#include <juce_events/juce_events.h>

namespace
{
    constexpr double benchRate = 48000.0;



    // args: block size, band-limited (0 full range, 1 from 80 Hz over about three octaves).
    void transientDetectorProcess (benchmark::State& state)
    {
        const juce::ScopedJuceInitialiser_GUI juceInit;
        const juce::ScopedNoDenormals noDenormals;

        const auto blockSize = (int) state.range (0);
        const auto bandLimited = state.range (1) != 0;

        ParameterHost host;

        if (bandLimited)
        {
            host.setBand (ParamIDs::scFreq, Band::mid, 80.0f);
            host.setBand (ParamIDs::scSize, Band::mid, 0.3f);
        }

        TransientDetector detector;
        detector.bindParameters (host.apvts, Band::mid);
        detector.prepare (benchRate, blockSize);

        // Four seconds of noise with a click every 250 ms, replayed block by block.
        const auto length = (int) benchRate * 4;
        juce::AudioBuffer<float> source (2, length);
        juce::Random random (42);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                source.setSample (ch, i, 0.1f * (random.nextFloat() * 2.0f - 1.0f) + (i % 12000 == 0 ? 0.8f : 0.0f));

        int position = 0;
        int onsets = 0;

        for (auto _ : state)
        {
            if (position + blockSize > length)
                position = 0;

            const juce::AudioBuffer<float> block (source.getArrayOfWritePointers(), 2, position, blockSize);
            onsets += detector.process (block, false, true) ? 1 : 0;
            position += blockSize;
        }

        benchmark::DoNotOptimize (onsets);
        state.SetItemsProcessed (state.iterations() * blockSize);
        // Seconds per stereo sample frame ("20n" reads as 20 ns).
        state.counters["per_sample"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}

BENCHMARK (transientDetectorProcess)
    ->ArgNames ({ "block", "bandLimited" })
    ->Args ({ 64, 0 })
    ->Args ({ 64, 1 })
    ->Args ({ 512, 0 })
    ->Args ({ 512, 1 });
