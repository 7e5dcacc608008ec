// Cost of ProcessingEngine::process per stereo sample at 48 kHz, against the bare crossover
// network (the same three Linkwitz-Riley filters over the same buffers) measured in the same
// run. Counters:
//   ns_per_sample   CPU nanoseconds per stereo sample frame
//   realtime_x      seconds of audio rendered per CPU second
//   x_crossover     ns_per_sample divided by the crossover network's at the same block size
// The editor is taken as open: the FIFOs are drained whenever they fill, outside the timing.
// BM_Processor* run the whole plug-in's processBlock (play head, buses, engine, output FIFO), so
// the wrapper's share shows against the BM_Engine* figures of the same setup. BM_InputCheck* is
// the engine's scan of each block's inputs for NaN and infinities on its own (the main channels,
// and the sidechain's in the armed setup; none found); x_processor gives it as a share of the
// BM_Processor* figure of the same setup and block size in the same run.

#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "engine/ProcessingEngine.h"
#include "engine/VectorMath.h"
#include "processor/OrvoWendleProcessor.h"
#include "tests/support/ParameterHost.h"
#include "processor/ParameterLayout.h"

#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

namespace
{
    constexpr double benchRate = 48000.0;
    constexpr int signalLength = 48000; // one second of noise, replayed block by block
    constexpr int maximumBlock = 512;

    std::map<int, double> crossoverNsPerSample; // by block size, filled by the reference runs
    std::map<int, double> processorOneBandNsPerSample, processorArmedNsPerSample; // likewise, by BM_Processor*

    double threadCpuSeconds()
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
    }

    // An open editor keeps the FIFOs from filling. Its reads are done here when the watched FIFO is
    // about to fill and timed apart, since they are not the audio thread's cost.
    struct FifoDrain
    {
        std::vector<SampleFifo*> fifos;
        std::vector<float> buffer = std::vector<float> ((size_t) SampleFifo::capacity);
        double seconds = 0.0;

        void whenFull (const SampleFifo& watched, int blockSize)
        {
            if (watched.getFreeSpace() >= blockSize)
                return;

            const auto drainStart = std::chrono::steady_clock::now();
            for (auto* fifo : fifos)
                fifo->pop (buffer.data(), (int) buffer.size());
            seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - drainStart).count();
        }
    };

    juce::AudioBuffer<float> makeNoise (int channels, int seed)
    {
        juce::AudioBuffer<float> buffer (channels, signalLength);
        juce::Random random (seed);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < signalLength; ++i)
                buffer.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * 0.5f);
        return buffer;
    }



    // Returns the nanoseconds per sample frame, 0 when nothing was measured.
    double setCounters (benchmark::State& state, int blockSize, double cpuSeconds, std::int64_t frames, bool isReference)
    {
        if (frames <= 0 || cpuSeconds <= 0.0)
            return 0.0;

        const double nsPerSample = cpuSeconds * 1.0e9 / (double) frames;
        state.counters["ns_per_sample"] = nsPerSample;
        state.counters["realtime_x"] = ((double) frames / benchRate) / cpuSeconds;

        if (isReference)
            crossoverNsPerSample[blockSize] = nsPerSample;
        else if (const auto found = crossoverNsPerSample.find (blockSize); found != crossoverNsPerSample.end())
            state.counters["x_crossover"] = nsPerSample / found->second;

        state.SetItemsProcessed (frames);
        return nsPerSample;
    }

    // The reference: the engine's three-band split and sum with nothing else around it.
    void BM_CrossoverNetwork (benchmark::State& state)
    {
        const int blockSize = (int) state.range (0);
        juce::ScopedNoDenormals noDenormals;

        juce::dsp::LinkwitzRileyFilter<float> low, high, allpass;
        const juce::dsp::ProcessSpec spec { benchRate, (juce::uint32) maximumBlock, 2 };
        for (auto* filter : { &low, &high, &allpass })
            filter->prepare (spec);
        allpass.setType (juce::dsp::LinkwitzRileyFilterType::allpass);

        juce::AudioBuffer<float> bands[3];
        for (auto& band : bands)
            band.setSize (2, maximumBlock);

        const auto source = makeNoise (2, 1);
        juce::AudioBuffer<float> work (2, maximumBlock);

        std::int64_t frames = 0;
        int position = 0;
        const double start = threadCpuSeconds();

        for (auto _ : state)
        {
            if (position + blockSize > signalLength)
                position = 0;

            juce::AudioBuffer<float> main (work.getArrayOfWritePointers(), 2, 0, blockSize);
            for (int c = 0; c < 2; ++c)
                main.copyFrom (c, 0, source, c, position, blockSize);
            for (auto& band : bands)
                band.setSize (2, blockSize, false, false, true);
            low.setCutoffFrequency (250.0f);
            high.setCutoffFrequency (2500.0f);
            allpass.setCutoffFrequency (2500.0f);

            for (int c = 0; c < 2; ++c)
            {
                const auto* x = main.getReadPointer (c);
                auto* l = bands[0].getWritePointer (c);
                auto* m = bands[1].getWritePointer (c);
                auto* h = bands[2].getWritePointer (c);
                for (int i = 0; i < blockSize; ++i)
                {
                    float below, above;
                    low.processSample (c, x[i], below, above);
                    high.processSample (c, above, m[i], h[i]);
                    l[i] = allpass.processSample (c, below);
                }
            }

            for (int c = 0; c < 2; ++c)
            {
                auto* out = main.getWritePointer (c);
                const auto* l = bands[0].getReadPointer (c);
                const auto* m = bands[1].getReadPointer (c);
                const auto* h = bands[2].getReadPointer (c);
                for (int i = 0; i < blockSize; ++i)
                    out[i] = l[i] + m[i] + h[i];
            }

            benchmark::DoNotOptimize (main.getReadPointer (0));
            benchmark::ClobberMemory();
            position += blockSize;
            frames += blockSize;
        }

        setCounters (state, blockSize, threadCpuSeconds() - start, frames, true);
    }

    enum class EngineSetup
    {
        oneBand,
        threeBandsFree,
        threeBandsArmed
    };

    void runEngine (benchmark::State& state, EngineSetup setup)
    {
        const int blockSize = (int) state.range (0);
        juce::ScopedNoDenormals noDenormals;

        auto host = std::make_unique<ParameterHost>();
        auto engine = std::make_unique<ProcessingEngine>();
        engine->bindParameters (host->apvts);

        if (setup != EngineSetup::oneBand)
        {
            host->set (ParamIDs::bandLowActive, 1.0f);
            host->set (ParamIDs::bandHighActive, 1.0f);
        }
        if (setup == EngineSetup::threeBandsArmed)
            for (int b = 0; b < numBands; ++b)
            {
                host->set (bandParamId (ParamIDs::wendleTrigger, b), 1.0f); // "Transient"
                host->set (bandParamId (ParamIDs::scSplit, b), 1.0f);       // "Post"
                host->set (bandParamId (ParamIDs::scSource, b), 1.0f);      // "External Sidechain"
            }

        engine->prepare (benchRate, maximumBlock);
        engine->setTransport (true, 0.0, 120.0);

        const auto source = makeNoise (2, 1);
        const auto sidechainSource = makeNoise (2, 2);
        juce::AudioBuffer<float> work (2, maximumBlock);
        const bool withSidechain = setup == EngineSetup::threeBandsArmed;

        FifoDrain drain { { &engine->inputFifo, &engine->sidechainFifo,
                            &engine->bandFifos[0], &engine->bandFifos[1], &engine->bandFifos[2],
                            &engine->bandSidechainFifos[0], &engine->bandSidechainFifos[1],
                            &engine->bandSidechainFifos[2] } };

        std::int64_t frames = 0;
        int position = 0;
        const double start = threadCpuSeconds();

        for (auto _ : state)
        {
            if (position + blockSize > signalLength)
                position = 0;

            drain.whenFull (engine->inputFifo, blockSize);

            juce::AudioBuffer<float> main (work.getArrayOfWritePointers(), 2, 0, blockSize);
            for (int c = 0; c < 2; ++c)
                main.copyFrom (c, 0, source, c, position, blockSize);
            if (withSidechain)
            {
                juce::AudioBuffer<float> sidechain (const_cast<float* const*> (sidechainSource.getArrayOfReadPointers()),
                                                    2, position, blockSize);
                engine->process (main, &sidechain);
            }
            else
            {
                engine->process (main, nullptr);
            }

            benchmark::DoNotOptimize (main.getReadPointer (0));
            benchmark::ClobberMemory();
            position += blockSize;
            frames += blockSize;
        }

        setCounters (state, blockSize, threadCpuSeconds() - start - drain.seconds, frames, false);
    }

    // A host's transport: playing at 120 bpm from the start, the position moving with the audio.
    struct RunningPlayHead final : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (true);
            info.setBpm (120.0);
            info.setPpqPosition ((double) samplesPlayed / benchRate * 2.0);
            return info;
        }

        std::int64_t samplesPlayed = 0;
    };

    // The whole plug-in as a host runs it: processBlock with the play head, the bus layout, the
    // engine and the output FIFO the analyser reads.
    void runProcessor (benchmark::State& state, EngineSetup setup)
    {
        const int blockSize = (int) state.range (0);
        auto processor = std::make_unique<OrvoWendleProcessor>();

        // Every parameter at its default, whatever default state this machine's user saved.
        for (auto* parameter : processor->getParameters())
            parameter->setValueNotifyingHost (parameter->getDefaultValue());

        const auto set = [&processor] (const juce::String& id, float value)
        {
            auto* parameter = processor->apvts.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        };

        if (setup != EngineSetup::oneBand)
        {
            set (ParamIDs::bandLowActive, 1.0f);
            set (ParamIDs::bandHighActive, 1.0f);
        }

        const bool withSidechain = setup == EngineSetup::threeBandsArmed;
        if (withSidechain)
        {
            for (int b = 0; b < numBands; ++b)
            {
                set (bandParamId (ParamIDs::wendleTrigger, b), 1.0f);
                set (bandParamId (ParamIDs::scSplit, b), 1.0f);
                set (bandParamId (ParamIDs::scSource, b), 1.0f);
            }

            auto layout = processor->getBusesLayout();
            layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
            processor->setBusesLayout (layout);
        }

        RunningPlayHead playHead;
        processor->setPlayHead (&playHead);
        processor->setRateAndBufferSizeDetails (benchRate, maximumBlock);
        processor->prepareToPlay (benchRate, maximumBlock);

        const auto source = makeNoise (2, 1);
        const auto sidechainSource = makeNoise (2, 2);
        const int channels = juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());
        juce::AudioBuffer<float> work (channels, maximumBlock);
        juce::MidiBuffer midi;

        auto& engine = processor->engine;
        FifoDrain drain { { &processor->outputFifo, &engine.inputFifo, &engine.sidechainFifo,
                            &engine.bandFifos[0], &engine.bandFifos[1], &engine.bandFifos[2],
                            &engine.bandSidechainFifos[0], &engine.bandSidechainFifos[1],
                            &engine.bandSidechainFifos[2] } };

        std::int64_t frames = 0;
        int position = 0;
        const double start = threadCpuSeconds();

        for (auto _ : state)
        {
            if (position + blockSize > signalLength)
                position = 0;

            drain.whenFull (processor->outputFifo, blockSize);

            juce::AudioBuffer<float> block (work.getArrayOfWritePointers(), channels, 0, blockSize);
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, source, c, position, blockSize);
            for (int c = 2; c < channels && c < 4; ++c)
                block.copyFrom (c, 0, sidechainSource, c - 2, position, blockSize);

            processor->processBlock (block, midi);

            benchmark::DoNotOptimize (block.getReadPointer (0));
            benchmark::ClobberMemory();
            position += blockSize;
            frames += blockSize;
            playHead.samplesPlayed += blockSize;
        }

        const auto nsPerSample = setCounters (state, blockSize, threadCpuSeconds() - start - drain.seconds, frames, false);
        (withSidechain ? processorArmedNsPerSample : processorOneBandNsPerSample)[blockSize] = nsPerSample;
        processor->releaseResources();
    }

    // What ProcessingEngine::process spends on each block before anything reads it: the
    // vectorised scan of the main channels (and the sidechain's, when it has one) for NaN and
    // infinities, set against the processBlock of the same setup.
    void runInputCheck (benchmark::State& state, bool withSidechain)
    {
        const int blockSize = (int) state.range (0);
        const auto source = makeNoise (2, 1);
        const auto sidechainSource = makeNoise (2, 2);
        const int inputs = withSidechain ? 2 : 1;

        std::int64_t frames = 0;
        int position = 0;
        const double start = threadCpuSeconds();

        for (auto _ : state)
        {
            if (position + blockSize > signalLength)
                position = 0;

            bool found = false;
            for (int input = 0; input < inputs; ++input)
                for (int c = 0; c < 2; ++c)
                    found = vector_math::anyNonFinite ((input == 0 ? source : sidechainSource).getReadPointer (c, position),
                                                       blockSize)
                            || found;

            benchmark::DoNotOptimize (found);
            position += blockSize;
            frames += blockSize;
        }

        const auto nsPerSample = setCounters (state, blockSize, threadCpuSeconds() - start, frames, false);
        const auto& processorFigures = withSidechain ? processorArmedNsPerSample : processorOneBandNsPerSample;
        if (const auto found = processorFigures.find (blockSize); found != processorFigures.end() && found->second > 0.0)
            state.counters["x_processor"] = nsPerSample / found->second;
    }

    void BM_EngineOneBand (benchmark::State& state) { runEngine (state, EngineSetup::oneBand); }
    void BM_EngineThreeBandsFree (benchmark::State& state) { runEngine (state, EngineSetup::threeBandsFree); }
    void BM_EngineThreeBandsArmed (benchmark::State& state) { runEngine (state, EngineSetup::threeBandsArmed); }
    void BM_ProcessorOneBand (benchmark::State& state) { runProcessor (state, EngineSetup::oneBand); }
    void BM_ProcessorThreeBandsArmed (benchmark::State& state) { runProcessor (state, EngineSetup::threeBandsArmed); }
    void BM_InputCheckOneBand (benchmark::State& state) { runInputCheck (state, false); }
    void BM_InputCheckThreeBandsArmed (benchmark::State& state) { runInputCheck (state, true); }
}

// Registered first: the engine runs read the reference figures it leaves.
BENCHMARK (BM_CrossoverNetwork)->Arg (32)->Arg (64)->Arg (512);
BENCHMARK (BM_EngineOneBand)->Arg (32)->Arg (64)->Arg (512);
BENCHMARK (BM_EngineThreeBandsFree)->Arg (32)->Arg (64)->Arg (512);
BENCHMARK (BM_EngineThreeBandsArmed)->Arg (32)->Arg (64)->Arg (512);
BENCHMARK (BM_ProcessorOneBand)->Arg (32)->Arg (64)->Arg (512);
BENCHMARK (BM_ProcessorThreeBandsArmed)->Arg (32)->Arg (64)->Arg (512);
// After the processor runs, whose figures they are set against.
BENCHMARK (BM_InputCheckOneBand)->Arg (32)->Arg (64)->Arg (512);
BENCHMARK (BM_InputCheckThreeBandsArmed)->Arg (32)->Arg (64)->Arg (512);
