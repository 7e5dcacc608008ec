/*
 * Draws a round lamp that jumps to full level on a flash and fades by a fixed step per decay call,
 * repainting only when something it shows changes.
 */
#include "editor/widgets/TriggerLed.h"

#include "editor/Palette.h"

TriggerLed::TriggerLed()
{
    // The lamp itself must be hit by the mouse for its tooltip to appear.
    setInterceptsMouseClicks (true, false);
    setTooltip ("Lights at each transient this band detects");
}

void TriggerLed::setActive (bool shouldBeActive)
{
    // The level is left alone, so a flash still fading shows once the lamp is armed.
    if (active != shouldBeActive)
    {
        active = shouldBeActive;
        repaint();
    }
}

void TriggerLed::flash() { setLevel (1.0f); }
void TriggerLed::decay() { setLevel (juce::jmax (0.0f, level - decayPerTick)); }
void TriggerLed::clear() { setLevel (0.0f); }

void TriggerLed::setLevel (float newLevel)
{
    // Decay clamps to exactly zero, so further ticks at rest stop here without a repaint.
    if (level != newLevel)
    {
        level = newLevel;
        repaint();
    }
}

void TriggerLed::setLampColour (juce::Colour colour)
{
    if (lampColour != colour)
    {
        lampColour = colour;
        repaint();
    }
}

void TriggerLed::paint (juce::Graphics& g)
{
    const float side = (float) juce::jmin (getWidth(), getHeight());
    if (side <= 0.0f)
        return;

    const auto lamp = getLocalBounds().toFloat().withSizeKeepingCentre (side, side);
    // The one-pixel inset holds the outline's outer half, 0.75 pixels.
    const auto face = lamp.reduced (1.0f);

    // Off: a recessed dot. Armed: the band colour, faint at rest and full on a flash.
    g.setColour (Palette::panel);
    g.fillEllipse (face);

    if (active)
    {
        // Level 0 gives 0.22, 0.5 gives 0.61 and 1 gives full alpha.
        const float glow = 0.22f + 0.78f * level;
        g.setColour (lampColour.withMultipliedAlpha (glow));
        g.fillEllipse (face);

        if (level > 0.0f)
        {
            g.setColour (juce::Colours::white.withAlpha (0.55f * level));
            g.fillEllipse (face.reduced (face.getWidth() * 0.3f).translated (-face.getWidth() * 0.08f, -face.getHeight() * 0.08f));
        }
    }
    else
    {
        g.setColour (Palette::track.withMultipliedAlpha (0.6f));
        g.fillEllipse (face);
    }

    g.setColour (Palette::outline);
    g.drawEllipse (face, 1.5f);
}
