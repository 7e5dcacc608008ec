#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/CurveCore.h"
#include "engine/DepthSmoother.h"
#include "engine/GainSmoother.h"

#include <array>
#include <atomic>
#include <limits>

// What the editor reads of a band after each block.
struct PlayheadSnapshot
{
    float phase = 0.0f;
    float curveValue = 1.0f;
    float minGain = 1.0f;
};

struct RateInfo
{
    float cyclesPerSecond = 1.0f;
    double cyclesPerBeat = 1.0;
    bool syncMode = false;
};

struct BlockSettings
{
    float depth = 0.0f;
    float phaseIncrement = 0.0f;
    float smoothMs = 0.0f;
    bool oneShot = false;
    bool synced = false;
    double syncedStartCycles = 0.0;
    double cyclesPerSample = 0.0;
};

constexpr int syncDivisionCount = 16;

// Curve cycles per quarter note of the Sync divisions, "4 bars" (index 0) to "1/32" (index 15);
// any other index gives 1.
float syncDivisionCyclesPerBeat (int index) noexcept;

// Seconds per curve cycle; 0 when the rate is not above 1e-6 cycles per second.
double curvePeriodSeconds (float cyclesPerSecond) noexcept;

// Turns one band's curve into a gain and applies it to the band's audio.
class BandPlayer
{
public:
    // A curvature of NaN has the exponent NaN, so the pair starts out consistent.
    BandPlayer()
    {
        exponentCurvature.fill (std::numeric_limits<float>::quiet_NaN());
        segmentExponent.fill (std::numeric_limits<float>::quiet_NaN());
    }

    void bindParameters (juce::AudioProcessorValueTreeState& state, int band);
    void prepare (double sampleRate);
    void reset();

    void setTransport (bool isPlaying, double ppq, double bpm) noexcept;
    void retrigger() noexcept;

    bool isTransientTriggered() const noexcept;
    RateInfo computeRate() const noexcept;
    double getCurvePeriodSeconds() const noexcept;
    BlockSettings computeBlockSettings() const noexcept;

    // Shapes the band in place (any channel count) and publishes the snapshot. Each restart
    // position (ascending, 0..block length) retriggers the curve from that sample on: the samples
    // before it are shaped by the curve as it was, as if the block had been split there.
    void renderBlock (juce::AudioBuffer<float>& buffer, const int* restartPositions = nullptr,
                      int numRestarts = 0) noexcept;

    PlayheadSnapshot getPlayheadSnapshot() const noexcept;
    const CurveParameterBinding& getCurveBinding() const noexcept { return curve; }

private:
    // Samples rendered per pass of the block loop: the per-sample arrays live on the stack.
    static constexpr int chunkLength = 128;

    struct Chunk;
    void renderChunk (Chunk& chunk, const BlockSettings& settings, int& segmentHint) noexcept;

    double sampleRate = 44100.0;
    CurveParameterBinding curve;

    // Raw parameter values of the band; null until bound, then read as their defaults.
    std::atomic<float>* enabledParam = nullptr;
    std::atomic<float>* depthParam = nullptr;
    std::atomic<float>* rateParam = nullptr;
    std::atomic<float>* rateModeParam = nullptr;
    std::atomic<float>* triggerParam = nullptr;
    std::atomic<float>* envModeParam = nullptr;
    std::atomic<float>* smoothParam = nullptr;

    // Audio thread only.
    float phase = 0.0f;
    bool running = false; // a one-shot cycle is under way
    bool hostPlaying = false;
    double hostPpq = 0.0;
    double hostBpm = 120.0;

    DepthSmoother depthSmoother;
    GainSmoother gainSmoother;

    // 8^-c of each segment for the c it was last computed for, so a block computes only the
    // exponents whose curvature moved.
    std::array<float, curveSegmentCount> exponentCurvature;
    std::array<float, curveSegmentCount> segmentExponent {};

    // Written at the end of each block by the audio thread, read by the editor's timer.
    std::atomic<float> publishedPhase { 0.0f };
    std::atomic<float> publishedCurveValue { 1.0f };
    std::atomic<float> publishedMinGain { 1.0f };

    JUCE_DECLARE_NON_COPYABLE (BandPlayer)
};
