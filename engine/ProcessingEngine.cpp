#include "engine/ProcessingEngine.h"

#include "processor/ParameterLayout.h"

void ProcessingEngine::bindParameters (juce::AudioProcessorValueTreeState& state)
{
    bandLowActiveParam = state.getRawParameterValue (ParamIDs::bandLowActive);
    bandHighActiveParam = state.getRawParameterValue (ParamIDs::bandHighActive);
}

void ProcessingEngine::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
}

void ProcessingEngine::reset() {}

void ProcessingEngine::setTransport (bool isPlaying, double ppq, double bpm) noexcept
{
    hostPlaying = isPlaying;
    hostPpq = ppq;
    if (bpm > 1.0)
        hostBpm = bpm;
}

void ProcessingEngine::process (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>* sidechain)
{
    const int n = main.getNumSamples();
    if (main.getNumChannels() <= 0 || n <= 0)
        return;

    inputFifo.push (main.getReadPointer (0), n);
    if (sidechain != nullptr && sidechain->getNumChannels() > 0 && sidechain->getNumSamples() >= n)
        sidechainFifo.push (sidechain->getReadPointer (0), n);
}

bool ProcessingEngine::isBandActive (int band) const noexcept
{
    if (band == Band::low)
        return bandLowActiveParam != nullptr && paramIsOn (bandLowActiveParam->load());
    if (band == Band::high)
        return bandHighActiveParam != nullptr && paramIsOn (bandHighActiveParam->load());
    return true;
}
