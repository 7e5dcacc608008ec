#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/CurveCore.h"

#include <array>
#include <vector>

// One band's curve as the editor reads and writes it. The curve is nothing but the band's 96
// point parameters; every edit reads them into a list of points, changes the list and writes
// all 32 slots back. Slots past the last used point are parked at (1, 1, 0), so a used point
// never sits at (1, 1): it would read as the end of the list. Message thread only.
class CurveModel
{
public:
    using PointList = std::vector<CurvePoint>;

    static constexpr int numSlots = curvePointCount;
    static constexpr int numParameters = curvePointCount * 3;

    // x and y both at least this mark an unused slot.
    static constexpr float unusedThreshold = 0.9999f;

    // Binds the 96 parameters of band (x of slot i at [i], y at [i + 32], c at [i + 64]); a
    // parameter that does not exist stays unbound and reads as 1.
    void bind (juce::AudioProcessorValueTreeState& state, int band);

    juce::RangedAudioParameter* getParameter (int index) const noexcept;

    // Slot i in real units (x and y 0..1, c -1..1).
    CurvePoint getPoint (int slot) const;
    // Writes slot i, each value normalised and set with host notification, without gestures.
    void setPoint (int slot, CurvePoint point);

    // The used points: those before the first slot at (1, 1); all 32 when no slot is.
    int getNumPoints() const;
    PointList getPoints() const;
    // The used points into a fixed array, for code that must not allocate (painting); the count.
    int copyPoints (std::array<CurvePoint, curvePointCount>& points) const;

    // Writes a whole list to the 32 slots inside one change gesture on every parameter (slot 0
    // to 31, x, y, c of each), clamped to the parameter ranges; slots past the list (or past 32
    // entries) get (1, 1, 0). An empty list writes nothing. The list is written as given:
    // callers hand over lists sorted by x.
    void applyPoints (const PointList& points);

    // Begins or ends a change gesture on one parameter (index 0..95), when it is bound.
    void beginGesture (int index);
    void endGesture (int index);

    static bool isUnused (CurvePoint point) noexcept;

    // The value at x of a list padded to 32 points with (1, 1, 0), by the same rule as
    // evaluateCurve: shape thumbnails and step painting use it on lists that are not parameters.
    static float evaluatePoints (const PointList& points, float x);

    // The list with the grid cell under x (of divisions cells) replaced by a flat step at level,
    // joined to the curve on either side by vertical edges. Empty when divisions is not positive
    // or the result would need more than 32 points.
    static PointList paintGridStep (const PointList& points, int divisions, float x, float level);

    // One parameter (index 0..95) in real units: read (1 when unbound), or set with host
    // notification (nothing when unbound).
    float readReal (int index) const;
    void writeReal (int index, float value);

    static constexpr int xIndex (int slot) noexcept { return slot; }
    static constexpr int yIndex (int slot) noexcept { return slot + curvePointCount; }
    static constexpr int cIndex (int slot) noexcept { return slot + 2 * curvePointCount; }

private:

    std::array<juce::RangedAudioParameter*, numParameters> parameters {};
};
