#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/SampleFifo.h"

// The real-time core: owned by the processor, driven from the audio thread.
class ProcessingEngine
{
public:
    ProcessingEngine() = default;

    // Message thread, once at construction: takes the raw parameter pointers.
    void bindParameters (juce::AudioProcessorValueTreeState& state);

    void prepare (double sampleRate, int blockSize);
    void reset();

    // Host transport for the coming block; a tempo of 1 bpm or less is not taken.
    void setTransport (bool isPlaying, double ppq, double bpm) noexcept;

    // Renders the block in place; sidechain is null when no usable sidechain bus exists.
    void process (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>* sidechain);

    bool isBandActive (int band) const noexcept;

    SampleFifo inputFifo;
    SampleFifo sidechainFifo;

private:
    std::atomic<float>* bandLowActiveParam = nullptr;
    std::atomic<float>* bandHighActiveParam = nullptr;

    bool hostPlaying = false;
    double hostPpq = 0.0;
    double hostBpm = 120.0;
    double sampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE (ProcessingEngine)
};
