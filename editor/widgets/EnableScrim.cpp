/*
 * Draws a translucent panel with centred text over the controls beneath it and acts as one large
 * button. The mouse handlers only set the hovered and pressed flags and ask for a repaint; paint
 * turns those flags into opacities and a dashed frame. A click counts once the button is released
 * inside the bounds, and what it does is left to onClick.
 */
#include "editor/widgets/EnableScrim.h"

#include "editor/Palette.h"
#include "editor/UiFont.h"

#include <utility>

EnableScrim::EnableScrim()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setTooltip ("Sets this band's trigger to Transient");
}

void EnableScrim::setText (const juce::String& newText)
{
    // Repaints only on a real change, so setting the same text again costs no redraw.
    if (text != newText)
    {
        text = newText;
        repaint();
    }
}

void EnableScrim::setScrimColour (juce::Colour colour)
{
    if (scrimColour != colour)
    {
        scrimColour = colour;
        repaint();
    }
}

void EnableScrim::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    if (bounds.isEmpty())
        return;

    // Hovering thins the cover from 0.88 to 0.80, so the controls beneath show a little more
    // clearly.
    g.setColour (Palette::panel.withAlpha (hovered ? 0.80f : 0.88f));
    g.fillRect (bounds);

    const auto ink = wendle::theme::ensureContrast (scrimColour, Palette::panel, wendle::theme::textContrast);

    // Hover: a dashed frame in the band colour says the whole area is one button.
    if (hovered)
    {
        const auto frame = bounds.reduced (4.0f);
        const float dashes[] = { 5.0f, 4.0f };
        juce::Path outline;
        outline.addRectangle (frame);
        juce::Path dashed;
        juce::PathStrokeType (1.5f).createDashedStroke (dashed, outline, dashes, 2);
        g.setColour (ink.withAlpha (pressed ? 1.0f : 0.8f));
        g.fillPath (dashed);
    }

    const auto lines = juce::StringArray::fromLines (text);
    const float lineHeight = 15.0f;
    // The block of lines is centred as a whole: two lines make a 30 pixel strip, from which the
    // loop takes 15 pixels each.
    auto area = bounds.withSizeKeepingCentre (bounds.getWidth(), lineHeight * (float) lines.size());

    for (int i = 0; i < lines.size(); ++i)
    {
        const bool first = i == 0;
        g.setFont (wendle::theme::makeUiFont (first ? 12.0f : 10.5f, true));
        g.setColour (first ? Palette::text.withAlpha (hovered ? 1.0f : 0.85f) : ink.withAlpha (hovered ? 1.0f : 0.9f));
        g.drawFittedText (lines[i], area.removeFromTop (lineHeight).toNearestInt().reduced (6, 0),
                          juce::Justification::centred, 1, 0.85f);
    }
}

void EnableScrim::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void EnableScrim::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    pressed = false;
    repaint();
}

void EnableScrim::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

void EnableScrim::mouseUp (const juce::MouseEvent& event)
{
    // The flag is cleared before onClick runs, so the callback never finds the scrim still
    // pressed.
    const bool wasPressed = std::exchange (pressed, false);
    repaint();

    // A release can arrive here after a drag off the scrim, so the position is tested and such a
    // drag cancels the click.
    if (wasPressed && getLocalBounds().contains (event.getPosition()) && onClick)
        onClick();
}
