#include "editor/widgets/BandControlRow.h"

#include "processor/OrvoWendleProcessor.h"

BandControlRow::BandControlRow (OrvoWendleProcessor& p) : processor (p) {}

void BandControlRow::setBand (int b) { band = b; repaint(); }
void BandControlRow::setBandColour (juce::Colour, juce::Colour) { repaint(); }
void BandControlRow::applyLabelColours() { repaint(); }
void BandControlRow::tick() {}

juce::String BandControlRow::formatRateText (double value) const
{
    return formatRateText (value, 0, 0, 0);
}

juce::String BandControlRow::formatRateText (double value, int, int, int)
{
    return juce::String (0.01 * std::pow (5000.0, juce::jlimit (0.0, 1.0, value)), 2) + " Hz";
}
