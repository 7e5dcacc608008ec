#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The cover over a band's detection controls while its trigger is not "Transient": the
// detection area shows dimmed through it, its text tells that detection is off, and a click
// anywhere on it arms the band. Message thread only.
class EnableScrim : public juce::Component,
                    public juce::SettableTooltipClient
{
public:
    EnableScrim();

    // Lines separated by "\n", drawn centred.
    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }

    void setScrimColour (juce::Colour colour);
    juce::Colour getScrimColour() const noexcept { return scrimColour; }

    std::function<void()> onClick;

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    juce::String text;
    juce::Colour scrimColour { 0xffff2d78 };
    bool hovered = false;
    bool pressed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnableScrim)
};
