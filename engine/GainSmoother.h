#pragma once

// Two one-pole stages in series that take the clicks out of the band gain. The coefficient is
// chosen so that a step passed through both stages reaches 90 % after the smooth time.
class GainSmoother
{
public:
    // Ignored for a sample rate of 0 or less and when neither value changed; the smooth time is
    // taken as at least 0.01 ms.
    void setTime (double sampleRate, float ms) noexcept;

    float process (float x) noexcept;

    // process over a run of samples: values[i] = process (values[i]), in order.
    void processInPlace (float* values, int numSamples) noexcept;

    // Both stages to value: the next output starts from there.
    void reset (float value) noexcept;

    float getCoefficient() const noexcept { return coefficient; }

private:
    // Four samples at a time: a stage's next four values from its last one (decay[j] = (1 - k)^(j+1))
    // and from the four inputs (feed[m][j] = k (1 - k)^(j-m) for j >= m, else 0).
    void updateBlockCoefficients() noexcept;

    float coefficient = 1.0f;
    alignas (16) float decay[4] { 0.0f, 0.0f, 0.0f, 0.0f };
    alignas (16) float feed[4][4] { { 1.0f, 0.0f, 0.0f, 0.0f }, { 0.0f, 1.0f, 0.0f, 0.0f },
                                    { 0.0f, 0.0f, 1.0f, 0.0f }, { 0.0f, 0.0f, 0.0f, 1.0f } };
    float stage1 = 1.0f;
    float stage2 = 1.0f;
    float lastTimeMs = -1.0f;
    double lastSampleRate = 0.0;
};
