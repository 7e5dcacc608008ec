#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/ProcessingEngine.h"
#include "processor/ParameterLayout.h"
#include "tests/support/ParameterHost.h"

#include <memory>

namespace engine_fixtures
{
using ::ParameterHost;

// Uniform noise in -1..1, the same for the same seed.
inline juce::AudioBuffer<float> makeNoise (int channels, int samples, int seed)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    juce::Random random (seed);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
    return buffer;
}


// An engine bound to a fresh parameter tree. The engine is large (rings and FIFOs), so it
// lives on the heap.
struct EngineFixture
{
    EngineFixture() : engine (std::make_unique<ProcessingEngine>()) { engine->bindParameters (host.apvts); }

    void setBands (bool lowOn, bool highOn)
    {
        host.set (ParamIDs::bandLowActive, lowOn ? 1.0f : 0.0f);
        host.set (ParamIDs::bandHighActive, highOn ? 1.0f : 0.0f);
    }

    void disableShapingEverywhere()
    {
        for (int b = 0; b < numBands; ++b)
            host.setBand (ParamIDs::wendleEnabled, b, 0.0f);
    }

    // Trigger "Transient" with the given detect source (0 audio, 1 sidechain) and split (0 pre, 1 post).
    void armBand (int band, int source, int split)
    {
        host.setBand (ParamIDs::wendleTrigger, band, 1.0f);
        host.setBand (ParamIDs::scSource, band, (float) source);
        host.setBand (ParamIDs::scSplit, band, (float) split);
    }

    ParameterHost host;
    std::unique_ptr<ProcessingEngine> engine;
};
} // namespace engine_fixtures
