#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class OrvoWendleProcessor;

// The selected band's curve, drawn over a grid and edited with the mouse.
class CurveEditor : public juce::Component
{
public:
    explicit CurveEditor (OrvoWendleProcessor& processor);

    void setBand (int band);
    void setPlayhead (float phase, float curveValue);

    void paint (juce::Graphics& g) override;

private:
    OrvoWendleProcessor& processor;
    int band = 1;
    float playheadPhase = 0.0f;
    float playheadValue = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveEditor)
};
