#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The band's trigger lamp: lights to full on each detected onset and fades by a fixed step on
// every editor tick without one. Drawn dim while the band is not in trigger mode.
// Message thread only.
class TriggerLed : public juce::Component,
                   public juce::SettableTooltipClient
{
public:
    // Level lost per 30 Hz tick: a flash fades out in eight ticks, about a quarter second.
    static constexpr float decayPerTick = 0.13f;

    TriggerLed();

    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active; }

    void flash();
    void decay();
    // Dark, with no flash carried over (a band change).
    void clear();
    float getLevel() const noexcept { return level; }

    void setLampColour (juce::Colour colour);
    juce::Colour getLampColour() const noexcept { return lampColour; }

    void paint (juce::Graphics& g) override;

private:
    void setLevel (float newLevel);

    bool active = false;
    float level = 0.0f;
    juce::Colour lampColour { 0xffff2d78 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TriggerLed)
};
