#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "engine/OnsetDetector.h"

#include <atomic>
#include <limits>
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

// (lo, hi) in Hz of the detection band set by sc_freq and sc_size: lo is freq, kept at least half
// an octave below the top (20 kHz, or 0.99 of Nyquist when lower); hi lies half an octave (size 0)
// to ten octaves (size 1) above lo, capped at that top. A sample rate of 0 or less reads as 48 kHz.
std::pair<float, float> detectorBandEdges (float freq, float size, double sampleRate) noexcept;

// Decides per block whether a transient occurred in the signal the engine hands it: the signal
// is band-limited to the band's sc_freq / sc_size region and handed to an OnsetDetector whose
// threshold follows sc_sensitivity.
//
// prepare, reset and process run on the audio thread; getMeterSnapshot may be called from any
// thread at any time.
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

    // The fires of the latest process call, in order: for each, the index in the block from
    // which the onset takes effect (just after the last sample of the frame that fired). None
    // after a disabled or empty block.
    int getNumFires() const noexcept { return numFires; }
    const int* getFirePositions() const noexcept { return onset.getFirePositions(); }

    DetectorMeterSnapshot getMeterSnapshot() const noexcept;

private:
    struct Meters
    {
        std::atomic<float> envelope { 0.0f };
        std::atomic<float> peakFlux { 0.0f };
        std::atomic<float> threshold { 0.0f };
        std::atomic<float> rearmLevel { 0.0f };
        std::atomic<bool> fromSidechain { false };
        std::atomic<bool> enabled { false };
        // Running totals since construction: a reader spots a new onset by a changed count.
        std::atomic<int> onsetCount { 0 };
        std::atomic<int> suppressedCount { 0 };
    };

    void resetAnalysis() noexcept;
    void clearLevelMeters() noexcept;
    void updateGlides (int numSamples) noexcept;
    void applyBandEdges() noexcept;
    bool isFullRange() const noexcept;
    void filterIntoScratch (const float* left, const float* right, int numSamples) noexcept;

    float readFrequency() const noexcept;
    float readSize() const noexcept;
    float readSensitivity() const noexcept;

    double sampleRate = 44100.0;
    OnsetDetector onset;
    juce::AudioBuffer<float> scratch;
    juce::dsp::StateVariableTPTFilter<float> lowEdgeFilter;
    juce::dsp::StateVariableTPTFilter<float> highEdgeFilter;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> frequency { 1.0f };
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> size;
    int glideSteps = 0;
    bool idle = true;
    int numFires = 0;
    // The glided values the band edges were last worked out from (NaN: never, or a new rate).
    float edgesFrequency = std::numeric_limits<float>::quiet_NaN();
    float edgesSize = std::numeric_limits<float>::quiet_NaN();

    std::atomic<float>* freqParameter = nullptr;
    std::atomic<float>* sizeParameter = nullptr;
    std::atomic<float>* sensitivityParameter = nullptr;

    Meters meters;

    JUCE_DECLARE_NON_COPYABLE (TransientDetector)
};
