#pragma once

#include <limits>

// Glides the band depth linearly over 5 ms when the depth parameter moves, so that a depth
// change does not step the gain. A new target restarts the ramp from the current value.
class DepthSmoother
{
public:
    // Ramp length floor(sampleRate * 0.005) samples; starts settled at depth.
    void prepare (double sampleRate, float depth) noexcept;

    // Takes the block's depth; a changed value starts a new ramp from where the depth stands.
    void setTarget (float depth) noexcept;

    // One sample on: the smoothed depth.
    float getNextValue() noexcept;

    float getCurrentValue() const noexcept { return smoothed; }
    bool isRamping() const noexcept { return ramping; }
    int getRampLengthSamples() const noexcept { return stepsToTarget; }

private:
    float current = 0.0f;
    float target = 0.0f;
    int countdown = 0;
    float step = 0.0f;
    int stepsToTarget = 0;

    float smoothed = 0.0f;
    float lastTarget = std::numeric_limits<float>::quiet_NaN(); // NaN until a target was set
    bool ramping = true;
};
