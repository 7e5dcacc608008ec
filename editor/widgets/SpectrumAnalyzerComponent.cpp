#include "editor/widgets/SpectrumAnalyzerComponent.h"

#include "editor/Palette.h"

SpectrumAnalyzerComponent::SpectrumAnalyzerComponent (SampleFifo& outputFifo, juce::Colour colour)
    : fifo (outputFifo), displayColour (colour), backgroundColour (Palette::panel)
{
    startTimerHz (30);
}

SpectrumAnalyzerComponent::~SpectrumAnalyzerComponent() { stopTimer(); }

void SpectrumAnalyzerComponent::setParameterTree (juce::AudioProcessorValueTreeState* tree) { parameters = tree; }
void SpectrumAnalyzerComponent::setSelectedBand (int band) { selectedBand = band; }
void SpectrumAnalyzerComponent::setDisplayColour (juce::Colour colour) { displayColour = colour; repaint(); }
void SpectrumAnalyzerComponent::setBackgroundColour (juce::Colour colour) { backgroundColour = colour; repaint(); }

void SpectrumAnalyzerComponent::paint (juce::Graphics&) {}

void SpectrumAnalyzerComponent::timerCallback()
{
    float scratch[256];
    while (fifo.pop (scratch, 256) > 0) {}
}
