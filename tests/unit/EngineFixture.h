#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/ProcessingEngine.h"
#include "processor/ParameterLayout.h"

#include <memory>

namespace engine_fixtures
{
// The smallest processor that can own the real parameter tree, so engine tests bind to the
// same parameters the plug-in has and set them the way a host does.
class ParameterHost : public juce::AudioProcessor
{
public:
    ParameterHost() : apvts (*this, nullptr, "OrvoWendleState", buildParameterLayout()) {}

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

    // Sets a parameter in its own units, as host automation would.
    void set (const juce::String& id, float value)
    {
        auto* parameter = apvts.getParameter (id);
        jassert (parameter != nullptr);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    void setBand (const char* base, int band, float value) { set (bandParamId (base, band), value); }

    float raw (const juce::String& id) const { return apvts.getRawParameterValue (id)->load(); }

    juce::AudioProcessorValueTreeState apvts;
};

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
