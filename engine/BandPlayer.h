#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/CurveCore.h"

#include <atomic>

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

// Turns one band's curve into a gain and applies it to the band's audio.
class BandPlayer
{
public:
    BandPlayer() = default;

    void bindParameters (juce::AudioProcessorValueTreeState& state, int band);
    void prepare (double sampleRate);
    void reset();

    void setTransport (bool isPlaying, double ppq, double bpm) noexcept;
    void retrigger() noexcept;

    bool isTransientTriggered() const noexcept;
    RateInfo computeRate() const noexcept;
    double getCurvePeriodSeconds() const noexcept;
    BlockSettings computeBlockSettings() const noexcept;

    // Shapes the band in place (any channel count) and publishes the snapshot.
    void renderBlock (juce::AudioBuffer<float>& buffer) noexcept;

    PlayheadSnapshot getPlayheadSnapshot() const noexcept;
    const CurveParameterBinding& getCurveBinding() const noexcept { return curve; }

private:
    CurveParameterBinding curve;

    JUCE_DECLARE_NON_COPYABLE (BandPlayer)
};
