#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/ParameterLayout.h"

#include <array>
#include <initializer_list>

// The smallest processor that can own the plug-in's real parameter tree, so that engine parts
// can be bound to the same parameters the plug-in has, and set the way a host sets them, without
// the plug-in's processor and engine around them. Shared by the tests and the benchmarks.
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

    // Sets a parameter in its own (plain, not normalised) units, as host automation would.
    void set (const juce::String& id, float value)
    {
        auto* parameter = apvts.getParameter (id);
        jassert (parameter != nullptr);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    void setBand (const char* base, int band, float value) { set (bandParamId (base, band), value); }

    float raw (const juce::String& id) const { return apvts.getRawParameterValue (id)->load(); }

    void setPoint (int band, int index, float x, float y, float c)
    {
        set (pointXId (index) + bandSuffix (band), x);
        set (pointYId (index) + bandSuffix (band), y);
        set (pointCId (index) + bandSuffix (band), c);
    }

    // Lays the band's curve out as the given points, the unused slots parked at (1, 1).
    void setCurve (int band, std::initializer_list<std::array<float, 3>> points)
    {
        int index = 0;

        for (const auto& p : points)
            setPoint (band, index++, p[0], p[1], p[2]);

        for (; index < numCurvePoints; ++index)
            setPoint (band, index, 1.0f, 1.0f, 0.0f);
    }

    juce::AudioProcessorValueTreeState apvts;
};
