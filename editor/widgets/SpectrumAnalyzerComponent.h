#pragma once

#include "engine/SampleFifo.h"
#include "processor/ParameterLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The output spectrum with the crossover handles and the band layout.
class SpectrumAnalyzerComponent : public juce::Component, private juce::Timer
{
public:
    SpectrumAnalyzerComponent (SampleFifo& outputFifo, juce::Colour displayColour);
    ~SpectrumAnalyzerComponent() override;

    std::function<void (Band)> onBandSelected;
    std::function<double()> getSampleRate;

    void setParameterTree (juce::AudioProcessorValueTreeState* tree);
    void setSelectedBand (int band);
    void setDisplayColour (juce::Colour colour);
    void setBackgroundColour (juce::Colour colour);

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;

    SampleFifo& fifo;
    juce::Colour displayColour, backgroundColour;
    juce::AudioProcessorValueTreeState* parameters = nullptr;
    int selectedBand = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumAnalyzerComponent)
};
