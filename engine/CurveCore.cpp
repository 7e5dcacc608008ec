#include "engine/CurveCore.h"

void bindCurveParameters (CurveParameterBinding&, juce::AudioProcessorValueTreeState&, int) {}

CurveSegment getCurveSegment (const CurveParameterBinding&, int) noexcept { return {}; }

float evaluateCurve (const CurveParameterBinding&, float) noexcept { return 1.0f; }
