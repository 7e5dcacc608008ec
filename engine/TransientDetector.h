#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>

// What the editor reads of a band's detector. The counts are running totals since
// construction; the rest describe the latest block.
struct DetectorMeterSnapshot
{
    float envelope = 0.0f;
    float peakFlux = 0.0f;
    float threshold = 0.0f;
    float rearmLevel = 0.0f;
    bool fromSidechain = false;
    bool enabled = false;
    int onsetCount = 0;
    int suppressedCount = 0;
};

// (lo, hi) in Hz of the detection band set by sc_freq and sc_size.
std::pair<float, float> detectorBandEdges (float freq, float size, double sampleRate) noexcept;

// Decides per block whether a transient occurred in the signal the engine hands it.
class TransientDetector
{
public:
    TransientDetector() = default;

    void bindParameters (juce::AudioProcessorValueTreeState& state, int band);
    void prepare (double sampleRate, int blockSize);
    void reset();

    // The onset detector's refractory time; the engine sets it per block for armed bands.
    void setRefractoryMs (float ms) noexcept;

    // True when an onset fired in this block.
    bool process (const juce::AudioBuffer<float>& signal, bool fromSidechain, bool enabled) noexcept;

    DetectorMeterSnapshot getMeterSnapshot() const noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE (TransientDetector)
};
