// Cost of one band's transient detector per sample at 48 kHz, stereo: the onset detector's
// pre-filter and 1024-point FFT every 256 samples, plus the two band-edge filters when the
// band is limited.

#include <benchmark/benchmark.h>

#include "engine/TransientDetector.h"
#include "processor/ParameterLayout.h"

#include <juce_events/juce_events.h>

namespace
{
    constexpr double benchRate = 48000.0;

    // Owns the real parameter tree so that the detector reads bound sc_freq / sc_size values.
    class ParameterHost : public juce::AudioProcessor
    {
    public:
        ParameterHost() : state (*this, nullptr, "OrvoWendleState", buildParameterLayout()) {}

        void set (const char* baseId, float value)
        {
            auto* parameter = state.getParameter (bandParamId (baseId, Band::mid));
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        const juce::String getName() const override { return "ParameterHost"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}

        juce::AudioProcessorValueTreeState state;
    };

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
            host.set (ParamIDs::scFreq, 80.0f);
            host.set (ParamIDs::scSize, 0.3f);
        }

        TransientDetector detector;
        detector.bindParameters (host.state, Band::mid);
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
