#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include "engine/RealFrameTransform.h"

#include <limits>

#include <array>
#include <memory>

// Threshold multiplier on the mean flux for a sensitivity of 0..1 (clamped): 50 at 0, sqrt (5)
// at 0.5, 0.1 at 1. The detector view in the editor draws its threshold with the same mapping.
float sensitivityToThresholdFactor (float sensitivity) noexcept;

// Spectral-flux onset detection on one mono stream (a stereo pair is folded to mono).
// The input runs through a high-pass pre-filter into a 1024-sample ring; every 256 samples a
// Hann-windowed frame is transformed and its positive magnitude change against the previous
// frame (the flux) is compared with a slow mean of the flux. An onset fires when the flux
// clears the threshold, the detector is armed and the refractory time has run out.
//
// The first prepare builds the frame transform (with FFTW, its plan); everything else runs on the
// audio thread, and nothing is allocated or locked once prepared. Until then no frame is analysed.
class OnsetDetector
{
public:
    static constexpr int fftOrder = 10;
    static constexpr int frameSize = 1 << fftOrder;
    static constexpr int hopSize = 256;
    static constexpr int numBins = frameSize / 2 + 1;

    static constexpr float minPreFilterHz = 20.0f;
    static constexpr float maxPreFilterHz = 8000.0f;
    static constexpr float thresholdOffset = 1.0e-4f;

    // Fires kept per block. The refractory time lets one through every 4 frames at most, so this
    // holds every fire of a block up to 64 x 1024 samples; a longer block keeps its first 63 and
    // its last.
    static constexpr int maxFiresPerBlock = 64;

    OnsetDetector() = default;

    void prepare (double newSampleRate);
    void reset() noexcept;

    // Sets the pre-filter cut-off at once (20..8000 Hz).
    void setPreFilterFrequencyNow (float hz);
    // Glides the pre-filter cut-off over 20 ms, redesigning the filter once per block while it
    // moves.
    void setPreFilterFrequency (float hz);

    void setSensitivity (float sensitivity) noexcept;
    // 0..1000 ms, rounded up to whole frames and never shorter than 4 frames.
    void setRefractoryMs (float ms) noexcept;
    // Envelope times for the meters: attack 1..50 ms, release 10..2000 ms.
    void setAttackMs (float ms) noexcept;
    void setReleaseMs (float ms) noexcept;

    // One block; each returns the envelope after it.
    float processMono (const float* samples, int numSamples) noexcept;
    float processStereo (const float* left, const float* right, int numSamples) noexcept;

    // Read-outs of the latest block.
    float getEnvelope() const noexcept             { return envelope; }
    float getPeakFlux() const noexcept             { return peakFlux; }
    float getThreshold() const noexcept            { return thresholdFactor * meanFlux + thresholdOffset; }
    float getRearmLevel() const noexcept           { return armed ? 0.0f : rearmPeak * 0.5f; }
    bool hasFiredInBlock() const noexcept          { return firedInBlock; }
    // Where in the latest block each onset fired, in order: the index just after the last sample
    // of the frame that fired (1..block length), so the onset takes effect from that sample on.
    int getNumFiresInBlock() const noexcept        { return numFires; }
    const int* getFirePositions() const noexcept   { return firePositions.data(); }
    int getOnsetCount() const noexcept             { return onsetCount; }
    int getSuppressedCount() const noexcept        { return suppressedCount; }

    // Detector state, for the meters and for tests.
    bool isArmed() const noexcept                  { return armed; }
    float getRearmPeak() const noexcept            { return rearmPeak; }
    float getLastFlux() const noexcept             { return lastFlux; }
    float getMeanFlux() const noexcept             { return meanFlux; }
    float getThresholdFactor() const noexcept      { return thresholdFactor; }
    int getRefractoryFrames() const noexcept       { return refractoryFrames; }
    int getRefractoryCounter() const noexcept      { return refractoryCounter; }
    float getAttackCoefficient() const noexcept    { return attackCoefficient; }
    float getReleaseCoefficient() const noexcept   { return releaseCoefficient; }
    float getPreFilterFrequency() const noexcept   { return preFilterFrequency.getCurrentValue(); }
    float getPreFilterTarget() const noexcept      { return preFilterFrequency.getTargetValue(); }
    bool wasBlocked() const noexcept               { return blocked; }

private:
    template <typename SampleSource>
    float processBlock (int numSamples, SampleSource&& nextSample) noexcept;

    // True when the frame fired.
    bool analyseFrame() noexcept;
    void noteFire (int position) noexcept;
    void designPreFilter();
    void updateRefractoryFrames() noexcept;
    void updateEnvelopeCoefficients() noexcept;
    void clearBlockReadouts() noexcept;

    // A second-order high-pass in transposed direct form II, the same arithmetic as
    // juce::dsp::IIR::Filter, with its state kept where the block loop can hold it in registers.
    // Until the first design it passes the signal through.
    struct PreFilter
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        float s0 = 0.0f, s1 = 0.0f;
    };

    std::unique_ptr<RealFrameTransform> transform; // made by the first prepare, kept after
    std::array<float, frameSize> window {};
    std::array<float, numBins> magnitudes {};
    std::array<float, numBins> previousMagnitudes {};
    std::array<float, frameSize> ring {};
    int writeIndex = 0;
    int hopCounter = 0;

    PreFilter preFilter;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> preFilterFrequency { 1.0f };
    int glideSteps = 0;
    double sampleRate = 44100.0;

    float lastFlux = 0.0f;
    float meanFlux = 0.0f;
    float meanCoefficient = 0.99f;
    float thresholdFactor = 2.236f;
    float thresholdSensitivity = std::numeric_limits<float>::quiet_NaN(); // what thresholdFactor was made from

    bool armed = true;
    float rearmPeak = 0.0f;
    int refractoryCounter = 0;
    int refractoryFrames = 4;
    float refractoryMs = 25.0f;
    bool blocked = false;

    int onsetCount = 0;
    int suppressedCount = 0;
    float peakFlux = 0.0f;
    float envelope = 0.0f;
    bool firedThisFrame = false;
    bool firedInBlock = false;
    bool haveFirstFrame = false;
    std::array<int, maxFiresPerBlock> firePositions {};
    int numFires = 0;

    float attackMs = 5.0f;
    float releaseMs = 200.0f;
    float attackCoefficient = 0.0f;
    float releaseCoefficient = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (OnsetDetector)
};
