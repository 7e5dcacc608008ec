#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "engine/BandPlayer.h"
#include "engine/CrossoverNetwork.h"
#include "engine/SampleFifo.h"
#include "engine/ScopeHistory.h"
#include "engine/TransientDetector.h"

#include <array>
#include <atomic>

// Refractory time in ms of a band's detector for a curve period in seconds: an eighth of the
// period, held to 25..250 ms, so one cycle cannot be restarted again before it has shown its
// start; 25 ms when the band has no period (rate 0).
float refractoryFromCurvePeriod (double periodSeconds) noexcept;

// Crossover frequencies in Hz are held to this band: at least 20 Hz, at most 0.98 of Nyquist,
// where the Linkwitz-Riley pair still has a well-defined response.
float crossoverMaximumHz (double sampleRate) noexcept;
float limitCrossoverHz (float frequency, double sampleRate) noexcept;

// The crossovers the network splits at for the two parameter values: each held to the band
// above, and the low one kept at least 1 Hz below the high one (a state may hold them crossed).
struct HeardCrossovers
{
    float lowHz, highHz;
};
HeardCrossovers heardCrossovers (float lowHz, float highHz, double sampleRate) noexcept;

// The real-time core, owned by the processor. Per block it splits the main signal into one,
// two or three bands with Linkwitz-Riley crossovers, lets each band's player shape it, runs
// the detectors before or after the split and sums the bands back in place.
//
// Threading: bindParameters runs once on the message thread before any audio; prepare, reset,
// setTransport and process run on the audio thread only (the host does not overlap them).
// The editor reads the FIFOs, the scope history and the snapshots only; each of them is
// lock-free with the audio thread as its single writer.
class ProcessingEngine
{
public:
    // Per-block view of how each band detects, taken at the start of the block.
    struct DetectionSnapshot
    {
        int source[3] {};          // 0 "Audio Input", 1 "External Sidechain"
        int split[3] {};           // 0 "Pre", 1 "Post"
        bool armed[3] {};          // band active and its trigger is "Transient"
        bool useSidechain[3] {};   // armed, source 1 and a usable sidechain this block
        float refractoryMs[3] {};  // armed bands only
        bool needsSidechainSplit = false;
    };

    ProcessingEngine() = default;

    void bindParameters (juce::AudioProcessorValueTreeState& state);

    void prepare (double newSampleRate, int blockSize);
    void reset();

    // Host transport for the coming block, forwarded to the three players.
    void setTransport (bool isPlaying, double ppq, double bpm) noexcept;

    // Renders the block in place; sidechain is null when no usable sidechain bus exists. A NaN
    // or an infinity in either input is taken as silence before anything reads it (in main it
    // is overwritten with 0; the sidechain is read from a cleaned copy, never written).
    void process (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>* sidechain) noexcept;

    bool isBandActive (int band) const noexcept;

    DetectionSnapshot takeDetectionSnapshot (bool sidechainUsable) const noexcept;

    // The signal a band detects on when it uses the sidechain: the whole sidechain, or its own
    // band of it when the sidechain was split this block.
    const juce::AudioBuffer<float>* getSidechainBand (int band, const juce::AudioBuffer<float>* sidechain,
                                                      bool sidechainWasSplit) const noexcept;

    // The crossover frequencies in Hz the next block starts from (the smoothers' present values
    // under the same limits the split applies).
    float getCrossoverLowHz() const noexcept;
    float getCrossoverHighHz() const noexcept;

    // Editor-facing reads (any thread): relaxed atomics published at the end of each block.
    PlayheadSnapshot getPlayheadSnapshot (int band) const noexcept;
    DetectorMeterSnapshot getDetectorMeterSnapshot (int band) const noexcept;
    const BandPlayer& getPlayer (int band) const noexcept;

private:
    static int clampBand (int band) noexcept { return juce::jlimit (0, 2, band); }

    void runPreSplitDetection (const DetectionSnapshot& snapshot, const juce::AudioBuffer<float>& main,
                               const juce::AudioBuffer<float>* sidechain) noexcept;
    void splitShapeAndSum (const DetectionSnapshot& snapshot, juce::AudioBuffer<float>& main,
                           const juce::AudioBuffer<float>* sidechain, int channels, int n) noexcept;
    // Channel pointers of a band buffer, for the crossover network.
    static float* const* channelsOf (juce::AudioBuffer<float>& buffer) noexcept { return buffer.getArrayOfWritePointers(); }
    void splitSidechain (const juce::AudioBuffer<float>& sidechain, int channels, int n, float low,
                         float high) noexcept;
    void processBand (int band, juce::AudioBuffer<float>& buffer, const DetectionSnapshot& snapshot,
                      const juce::AudioBuffer<float>* sidechain, bool sidechainWasSplit, int n) noexcept;
    // Runs the band's detector on the block; its fires restart the curve when the band renders.
    void detect (int band, const juce::AudioBuffer<float>& signal, bool fromSidechain) noexcept;

    static void silenceNonFinite (juce::AudioBuffer<float>& main, int channels, int n) noexcept;
    // The sidechain itself when it is clean, else cleanView set up on a cleaned copy of it.
    const juce::AudioBuffer<float>* withoutNonFinite (const juce::AudioBuffer<float>& sidechain, int n,
                                                      juce::AudioBuffer<float>& cleanView) noexcept;

    static void sizeBandBuffer (juce::AudioBuffer<float>& buffer, int channels, int n) noexcept;

    BandPlayer players[3];
    TransientDetector detectors[3];

public:
    ScopeHistory scope;

    SampleFifo bandFifos[3];           // channel 0 of each band before shaping
    SampleFifo bandSidechainFifos[3];  // channel 0 of each band's detection sidechain
    SampleFifo inputFifo;              // channel 0 of the main input, before any processing
    SampleFifo sidechainFifo;          // channel 0 of the sidechain input

private:
    // Each network holds a low crossover, a high crossover and the low band's allpass.
    CrossoverNetwork mainCrossover;
    CrossoverNetwork sidechainCrossover;

    juce::AudioBuffer<float> bandBuffers[3];
    juce::AudioBuffer<float> sidechainBandBuffers[3];
    juce::AudioBuffer<float> cleanSidechain; // the sidechain of a block that held a NaN or infinity

    std::atomic<float>* crossoverLowParam = nullptr;
    std::atomic<float>* crossoverHighParam = nullptr;
    std::atomic<float>* bandLowActiveParam = nullptr;
    std::atomic<float>* bandHighActiveParam = nullptr;
    std::atomic<float>* detectSourceParams[3] {};
    std::atomic<float>* detectSplitParams[3] {};

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> crossoverLowSmoothed;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> crossoverHighSmoothed;

    double sampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE (ProcessingEngine)
};
