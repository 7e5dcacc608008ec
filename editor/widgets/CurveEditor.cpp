#include "editor/widgets/CurveEditor.h"

#include "editor/Palette.h"
#include "processor/OrvoWendleProcessor.h"

CurveEditor::CurveEditor (OrvoWendleProcessor& p) : processor (p)
{
    setOpaque (true);
}

void CurveEditor::setBand (int b)
{
    band = b;
    repaint();
}

void CurveEditor::setPlayhead (float phase, float curveValue)
{
    playheadPhase = phase;
    playheadValue = curveValue;
}

void CurveEditor::paint (juce::Graphics& g)
{
    g.fillAll (Palette::panel);
}
