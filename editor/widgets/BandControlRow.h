#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class OrvoWendleProcessor;

// The controls of the selected band: switch, depth, rate, smoothing, modes, grid, detection.
class BandControlRow : public juce::Component
{
public:
    explicit BandControlRow (OrvoWendleProcessor& processor);

    std::function<void()> onGridChanged;

    void setBand (int band);
    void setBandColour (juce::Colour bandColour, juce::Colour raisedColour);
    void applyLabelColours();
    void tick();

    juce::String formatRateText (double value) const;
    static juce::String formatRateText (double value, int rateModeIndex, int triggerIndex, int envModeIndex);

private:
    OrvoWendleProcessor& processor;
    int band = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandControlRow)
};
